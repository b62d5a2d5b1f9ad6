/*
 * Gives a TBitmap a canvas that draws into its handle. The canvas makes a memory device context on
 * first use and selects the bitmap into it. Before the bitmap changes or hands over its handle, it
 * drops that context through FreeContext, so the handle is never deleted or given away while
 * selected.
 */
#include "rtl/Bitmap.h"

#include <cstring>
#include <utility>

// A canvas whose device context is a memory context with its bitmap selected.
class TBitmapCanvas : public TCanvas {
 public:
  explicit TBitmapCanvas(TBitmap* bitmap) : FBitmap(bitmap) {}
  ~TBitmapCanvas() override { FreeContext(); }

  // Tools are put back first through SetHandle, while the context still exists. The bitmap is then
  // deselected, so that it can be deleted or selected elsewhere.
  void FreeContext() {
    HDC dc = FDC;
    if (!dc) return;
    SetHandle(nullptr);
    if (FOldBitmap) SelectObject(dc, FOldBitmap);
    DeleteDC(dc);
    FDC = nullptr;
  }

 protected:
  void CreateHandle() override {
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return;
    FOldBitmap = FBitmap->Handle() ? SelectObject(dc, FBitmap->Handle()) : nullptr;
    FDC = dc;
    SetHandle(dc);
  }

 private:
  TBitmap* FBitmap;
  HDC FDC = nullptr;
  HGDIOBJ FOldBitmap = nullptr;
};

TBitmap::TBitmap() = default;

TBitmap::~TBitmap() {
  FCanvas.reset();  // its context has the bitmap selected
  if (FHandle) DeleteObject(FHandle);
  if (FPalette) DeleteObject(FPalette);
}

void TBitmap::FreeContext() {
  if (FCanvas) FCanvas->FreeContext();
}

void TBitmap::SetSize(int width, int height) {
  HBITMAP handle = nullptr;
  if (width > 0 && height > 0) {
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    handle = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // DIB rows are padded to 4 bytes: width 5 gives (15 + 3) & ~3 = 16 bytes a row. 0xFF in every
    // byte makes the picture white.
    if (handle) std::memset(bits, 0xFF, static_cast<size_t>((3 * width + 3) & ~3) * height);
  }
  SetHandle(handle);
}

void TBitmap::SetHandle(HBITMAP handle) {
  FreeContext();
  // The same handle given again is kept, not freed.
  if (FHandle && FHandle != handle) DeleteObject(FHandle);
  FHandle = handle;
  BITMAP info{};
  if (!handle || !GetObjectA(handle, sizeof info, &info)) info.bmWidth = info.bmHeight = 0;
  FWidth = info.bmWidth;
  FHeight = info.bmHeight;
}

HBITMAP TBitmap::ReleaseHandle() {
  FreeContext();
  return std::exchange(FHandle, nullptr);
}

void TBitmap::SetPalette(HPALETTE palette) {
  if (FPalette && FPalette != palette) DeleteObject(FPalette);
  FPalette = palette;
}

HPALETTE TBitmap::ReleasePalette() { return std::exchange(FPalette, nullptr); }

TCanvas* TBitmap::Canvas() {
  if (!FCanvas) FCanvas.reset(New<TBitmapCanvas>(this));
  return FCanvas.get();
}
