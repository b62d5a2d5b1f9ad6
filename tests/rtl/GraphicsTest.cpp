/*
 * Checks the graphics wrappers against live GDI objects. It covers how font size in points maps to
 * pixel height, how a bitmap's canvas creates, swaps and frees its GDI objects, and when the brush
 * paints behind text. It also covers handing a bitmap handle out and taking one in, and that a
 * bare canvas refuses to draw. The file then checks that component lists forget components freed
 * elsewhere and that an owning list frees its own. Last, it checks that RaiseLastOSError carries
 * the error code and the system's text. Several tests compare the live GDI object count before and
 * after, so every object a test makes must be freed by the time it ends.
 */
#include <gtest/gtest.h>

#include "rtl/Bitmap.h"
#include "rtl/ComponentList.h"
#include "rtl/Exceptions.h"
#include "tests/Ink.h"
#include "winport/Errors.h"

namespace {

TEST(Font, SizeInPointsAndHeightInPixelsAt96Dpi) {
  ObjPtr<TFont> font(New<TFont>());
  EXPECT_EQ(font->Size(), 9);
  // At 96 dpi, 9 points is 9 * 96 / 72 = 12 pixels. The height is negative because, under the
  // LOGFONT convention, a negative value means character height rather than cell height.
  EXPECT_EQ(font->Height(), -12);
  font->SetSize(5);
  // 5 * 96 / 72 = 6.67, which rounds to 7 pixels.
  EXPECT_EQ(font->Height(), -7);  // 6.67 pixels
  font->SetHeight(-16);
  // The conversion runs backwards: 16 * 72 / 96 = 12 points.
  EXPECT_EQ(font->Size(), 12);
}

TEST(Canvas, ToolsThatChangeAreDeselectedAndTheirOldHandlesDeleted) {
  const DWORD before = LiveGdiObjects();
  ObjPtr<TBitmap> bitmap(New<TBitmap>());
  bitmap->SetSize(40, 20);
  TCanvas* canvas = bitmap->Canvas();
  canvas->TextOut(0, 0, "a");
  const DWORD drawing = LiveGdiObjects();  // bitmap, context, font and brush
  // The exact count is compared only where GdiObjectsCounted reports that the platform tracks it.
  if (GdiObjectsCounted()) {
    EXPECT_EQ(drawing, before + 4);
  }
  // Each new size needs a new font handle. An unchanged count shows the old handle was deselected
  // from the context and deleted.
  for (int size : {5, 9, 20, 9}) {
    canvas->Font()->SetSize(size);
    canvas->TextOut(0, 0, "a");
    EXPECT_EQ(LiveGdiObjects(), drawing);
  }
  LOGFONTA log{};
  GetObjectA(GetCurrentObject(canvas->Handle(), OBJ_FONT), sizeof log, &log);
  // The font selected into the context is the last one set, size 9, so its height is back to -12.
  EXPECT_EQ(log.lfHeight, -12);
  canvas->Brush()->SetStyle(TBrushStyle::bsClear);
  canvas->Rectangle(0, 0, 40, 20);
  EXPECT_EQ(LiveGdiObjects(), drawing);  // a clear brush is a stock object; the pen is new
  bitmap.reset();
  // Dropping the bitmap frees the bitmap, context, font, brush and the pen made for Rectangle.
  EXPECT_EQ(LiveGdiObjects(), before);
}

TEST(Canvas, DrawsWithTheBrushBehindTheTextUnlessClear) {
  ObjPtr<TBitmap> bitmap(New<TBitmap>());
  bitmap->SetSize(60, 20);
  TCanvas* canvas = bitmap->Canvas();
  EXPECT_EQ(GetPixel(canvas->Handle(), 5, 5), RGB(255, 255, 255));  // new bitmaps are white
  canvas->Brush()->SetColor(RGB(0, 255, 0));
  canvas->TextOut(0, 0, "a");
  // The pixel at the origin is inside the text cell, which TextOut fills with the solid brush
  // colour.
  EXPECT_EQ(GetPixel(canvas->Handle(), 0, 0), RGB(0, 255, 0));
  canvas->Brush()->SetStyle(TBrushStyle::bsClear);
  canvas->TextOut(30, 0, "a");
  // With a clear brush the background is left untouched, so it stays white.
  EXPECT_EQ(GetPixel(canvas->Handle(), 30, 0), RGB(255, 255, 255));
  EXPECT_EQ(canvas->TextWidth("aa"), 2 * canvas->TextWidth("a"));
  // The cell height exceeds the 12-pixel character height by the font's internal leading.
  EXPECT_GT(canvas->TextHeight("a"), 12);
}

TEST(Bitmap, HandleTakenOutAndGivenBack) {
  const DWORD before = LiveGdiObjects();
  ObjPtr<TBitmap> bitmap(New<TBitmap>());
  bitmap->SetSize(7, 3);
  bitmap->Canvas()->Handle();  // the bitmap is selected into the canvas's context
  // The handle now belongs to the caller, while the bitmap keeps reporting its old width.
  HBITMAP handle = bitmap->ReleaseHandle();
  EXPECT_EQ(bitmap->Handle(), nullptr);
  EXPECT_EQ(bitmap->Width(), 7);
  EXPECT_TRUE(DeleteObject(handle));  // no longer selected anywhere: the caller may free it
  bitmap.reset();
  EXPECT_EQ(LiveGdiObjects(), before);

  ObjPtr<TBitmap> other(New<TBitmap>());
  HDC screen = GetDC(nullptr);
  // The bitmap adopts the handle and reads its size from it.
  other->SetHandle(CreateCompatibleBitmap(screen, 5, 4));
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(other->Width(), 5);
  EXPECT_EQ(other->Height(), 4);
  // Without a handle the bitmap reports a size of zero.
  other->SetHandle(nullptr);
  EXPECT_EQ(other->Width(), 0);
  other.reset();
  EXPECT_EQ(LiveGdiObjects(), before);
}

TEST(Canvas, WithoutADeviceContextRefusesToDraw) {
  // A plain canvas has nothing of its own to draw on.
  ObjPtr<TCanvas> canvas(New<TCanvas>());
  try {
    canvas->TextOut(0, 0, "a");
    // This is reached only if TextOut returns without raising.
    ADD_FAILURE();
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), "Canvas does not allow drawing");
  }
}

// Counts its own destruction in the caller's counter, so the test can see which frees actually
// happened.
struct Probe : TComponent {
  explicit Probe(int* freed) : Freed(freed) {}
  ~Probe() override { ++*Freed; }
  int* Freed;
};

TEST(ComponentList, OwningListFreesAndEveryListForgetsFreedComponents) {
  int freed = 0;
  TComponentList* owning = New<TComponentList>(true);
  TComponentList* referring = New<TComponentList>(false);
  Probe* a = New<Probe>(&freed);
  Probe* b = New<Probe>(&freed);
  owning->Add(a);
  owning->Add(b);
  referring->Add(b);
  referring->Add(a);

  // Freeing a component notifies every list that holds it, owning or not, and each one removes it.
  a->Free();  // freed elsewhere: both lists let go of it
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(owning->Count(), 1);
  EXPECT_EQ(referring->Count(), 1);
  EXPECT_EQ(referring->Items(0), b);
  // Any index at or past Count raises EListError.
  EXPECT_THROW(referring->Items(1), EListError);

  owning->Free();  // frees b, which leaves the other list
  EXPECT_EQ(freed, 2);
  EXPECT_EQ(referring->Count(), 0);
  referring->Free();

  Probe* c = New<Probe>(&freed);
  TComponentList* list = New<TComponentList>(false);
  list->Add(c);
  // A non-owning list only drops its references when freed.
  list->Free();  // lets go without freeing
  EXPECT_EQ(freed, 2);
  c->Free();
  EXPECT_EQ(freed, 3);
}

TEST(OSError, RaisedWithTheCodeAndTheSystemsReason) {
  SetLastError(5);
  try {
    RaiseLastOSError();
  } catch (const EOSError& e) {
    EXPECT_EQ(e.ErrorCode, 5u);
    EXPECT_EQ(e.Message(), "System Error.  Code: 5.\r\n" + SysErrorMessage(5));
  }
  // Even a last error of zero still raises EOSError.
  SetLastError(0);
  EXPECT_THROW(RaiseLastOSError(), EOSError);
}

}  // namespace
