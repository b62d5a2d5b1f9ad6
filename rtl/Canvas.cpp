/*
 * Gives the canvas its font, pen and brush and selects them into its device context only when
 * needed. FState records which of the context and tools are in place. Each drawing call asks
 * RequiredState for what it uses, and a tool's OnChange clears its bit so that the next call
 * selects it again.
 */
#include "rtl/Canvas.h"

#include "rtl/Exceptions.h"

TCanvas::TCanvas() : FFont(New<TFont>()), FPen(New<TPen>()), FBrush(New<TBrush>()) {
  FFont->OnChange = [this] { FontChanged(); };
  FPen->OnChange = [this] { PenChanged(); };
  FBrush->OnChange = [this] { BrushChanged(); };
}

TCanvas::~TCanvas() { SetHandle(nullptr); }

HDC TCanvas::Handle() {
  RequiredState(csHandleValid);
  return FHandle;
}

void TCanvas::SetHandle(HDC dc) {
  if (FHandle == dc) return;
  // Tools still selected into the old context are swapped for stock objects, which needs FHandle
  // to name the old context yet, so this comes before the assignment.
  if (FHandle) {
    FontChanged();
    PenChanged();
    BrushChanged();
  }
  FHandle = dc;
  FState = dc ? unsigned{csHandleValid} : 0u;
}

void TCanvas::RequiredState(unsigned required) {
  // Only the missing bits are handled: with FState 1 (context only), TextOut asks for 1 | 2 | 8,
  // so needed is 10, just the font and brush are selected, and FState becomes 11.
  const unsigned needed = required & ~FState;
  if (!needed) return;
  // The context comes first, as selecting a tool needs it; a CreateHandle that makes none ends in
  // the exception.
  if (needed & csHandleValid) {
    CreateHandle();
    if (!FHandle) throw EInvalidOperation(SNoCanvasHandle);
  }
  if (needed & csFontValid) {
    SelectObject(FHandle, FFont->Handle());
    SetTextColor(FHandle, FFont->Color());
  }
  if (needed & csPenValid) SelectObject(FHandle, FPen->Handle());
  if (needed & csBrushValid) {
    SelectObject(FHandle, FBrush->Handle());
    SetBkColor(FHandle, FBrush->Color());
    SetBkMode(FHandle, FBrush->Style() == TBrushStyle::bsSolid ? OPAQUE : TRANSPARENT);
  }
  FState |= needed;
}

// A tool that changes is deselected first, so that its old handle can go.
void TCanvas::FontChanged() {
  if (FState & csFontValid) SelectObject(FHandle, GetStockObject(SYSTEM_FONT));
  FState &= ~csFontValid;
}

void TCanvas::PenChanged() {
  if (FState & csPenValid) SelectObject(FHandle, GetStockObject(BLACK_PEN));
  FState &= ~csPenValid;
}

void TCanvas::BrushChanged() {
  if (FState & csBrushValid) SelectObject(FHandle, GetStockObject(WHITE_BRUSH));
  FState &= ~csBrushValid;
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
  RequiredState(csHandleValid | csFontValid | csBrushValid);
  ::TextOutA(FHandle, x, y, text.data(), static_cast<int>(text.size()));
}

SIZE TCanvas::TextExtent(const std::string& text) {
  RequiredState(csHandleValid | csFontValid);
  SIZE size{0, 0};
  GetTextExtentPoint32A(FHandle, text.data(), static_cast<int>(text.size()), &size);
  return size;
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
  RequiredState(csHandleValid | csPenValid | csBrushValid);
  ::Rectangle(FHandle, left, top, right, bottom);
}

void TCanvas::FillRect(const RECT& rect) {
  RequiredState(csHandleValid | csBrushValid);
  ::FillRect(FHandle, &rect, static_cast<HBRUSH>(FBrush->Handle()));
}
