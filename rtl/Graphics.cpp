/*
 * Makes each drawing tool's GDI object lazily: Handle builds it through the subclass's
 * CreateHandle on first use, and each setter stores its property and calls Changed, which tells
 * the owner and then deletes the handle so the next Handle call rebuilds it from the new
 * properties. Font sizes convert between points and negative pixel heights at 96 pixels per inch.
 */
#include "rtl/Graphics.h"

#include <cstring>
#include <utility>

#include "winport/GlobalMemory.h"

TGraphicsObject::~TGraphicsObject() {
  if (FHandle) DeleteObject(FHandle);
}

HGDIOBJ TGraphicsObject::Handle() {
  if (!FHandle) FHandle = CreateHandle();
  return FHandle;
}

void TGraphicsObject::Changed() {
  if (OnChange) OnChange();
  if (FHandle) DeleteObject(std::exchange(FHandle, nullptr));
}

// The default height of -12 gives -MulDiv(-12, 72, 96) = 9 points.
int TFont::Size() const { return -MulDiv(FHeight, 72, kScreenPixelsPerInch); }

void TFont::SetSize(int size) { SetHeight(-MulDiv(size, kScreenPixelsPerInch, 72)); }

void TFont::SetHeight(int height) {
  FHeight = height;
  Changed();
}

void TFont::SetColor(TColor color) {
  FColor = color;
  Changed();
}

HGDIOBJ TFont::CreateHandle() {
  LOGFONTA log{};
  log.lfHeight = FHeight;
  log.lfWeight = 400;
  log.lfCharSet = 1;  // DEFAULT_CHARSET
  static constexpr char kFaceName[] = "宋体";
  static_assert(sizeof kFaceName <= sizeof log.lfFaceName);
  std::memcpy(log.lfFaceName, kFaceName, sizeof kFaceName);
  return CreateFontIndirectA(&log);
}

void TPen::SetColor(TColor color) {
  FColor = color;
  Changed();
}

HGDIOBJ TPen::CreateHandle() { return CreatePen(PS_SOLID, 1, FColor); }

void TBrush::SetColor(TColor color) {
  FColor = color;
  Changed();
}

void TBrush::SetStyle(TBrushStyle style) {
  FStyle = style;
  Changed();
}

HGDIOBJ TBrush::CreateHandle() {
  return FStyle == TBrushStyle::bsClear ? GetStockObject(NULL_BRUSH) : CreateSolidBrush(FColor);
}
