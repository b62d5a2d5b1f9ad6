// The class library's drawing tools: fonts, pens and brushes. Each makes its
// GDI object when first asked for its handle and deletes it when it changes
// or is freed. Owned by a canvas; for the canvas's thread.
#pragma once

#include <functional>

#include "rtl/Object.h"
#include "winport/Gdi.h"

using TColor = COLORREF;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;

// Sizes in points are taken at the screen's 96 pixels per inch.
constexpr int kScreenPixelsPerInch = 96;

class TGraphicsObject : public TObject {
 public:
  ~TGraphicsObject() override;

  // Called before the object's handle goes away, so that a canvas can
  // deselect it first.
  std::function<void()> OnChange;

  // The GDI object; the tool keeps it, and the caller must not delete it.
  HGDIOBJ Handle();

 protected:
  virtual HGDIOBJ CreateHandle() = 0;
  // Tells the owner, then drops the handle made for the old properties.
  void Changed();

 private:
  HGDIOBJ FHandle = nullptr;
};

// 宋体, starting at 9 points, black.
class TFont : public TGraphicsObject {
 public:
  // Points; the height in pixels is -Size * 96 / 72, rounded.
  int Size() const;
  void SetSize(int size);
  int Height() const { return FHeight; }
  void SetHeight(int height);
  TColor Color() const { return FColor; }
  void SetColor(TColor color);

 protected:
  HGDIOBJ CreateHandle() override;

 private:
  int FHeight = -12;
  TColor FColor = clBlack;
};

// Solid and one pixel wide, starting black.
class TPen : public TGraphicsObject {
 public:
  void SetColor(TColor color);

 protected:
  HGDIOBJ CreateHandle() override;

 private:
  TColor FColor = clBlack;
};

enum class TBrushStyle { bsSolid, bsClear };

// Starts solid white. A clear brush fills nothing and writes text without a
// background.
class TBrush : public TGraphicsObject {
 public:
  TColor Color() const { return FColor; }
  void SetColor(TColor color);
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle style);

 protected:
  HGDIOBJ CreateHandle() override;

 private:
  TColor FColor = clWhite;
  TBrushStyle FStyle = TBrushStyle::bsSolid;
};
