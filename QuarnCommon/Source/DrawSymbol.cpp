/*
 * Draws short texts with symbols an ordinary font lacks, through two registered symbol classes.
 * The metre class turns "m2" and "m3" into two-byte codes. It breaks the text into lines that fit
 * the rectangle's width and draws each character, giving codes an "m" plus a half-size digit and
 * "#" seven tenths of the font size. The diameter class picks a bitmap resource by the text's
 * leading symbol and stretches it by Scale percent through a device-independent copy. It then
 * draws the rest of the text beside it. Text is walked by character, so double-byte characters are
 * never split. DrawSymbolInitialize creates the registry, and DrawSymbolFinalize frees it.
 */
#include "QuarnCommon/Source/DrawSymbol.h"

#include <algorithm>

#include "QuarnCommon/Source/ModuleInstance.h"
#include "rtl/Assert.h"
#include "winport/Codepage.h"
#include "winport/GlobalMemory.h"

namespace {

// Passed to AssertionFailed so that each of the two alignment checks can be told apart.
constexpr const char* kUnit = "DrawSymbol";
constexpr const char* kAssertionFailure = "Assertion failure";
constexpr int kLineLineAlignment = 870;
constexpr int kLinePictureAlignment = 969;

// The sign Φ and a grade letter, pictured by the bitmap "SDIA" and the letter.
#define DIAMETER_ROW(letter) {"\xA6\xB5" #letter, "SDIA" #letter}
// The older variant has no grades G and Y.
#ifdef TARVIK_OLDER_VARIANT
constexpr TDiameterSymbolRec kDiameterRows[] = {
    DIAMETER_ROW(A), DIAMETER_ROW(B), DIAMETER_ROW(C), DIAMETER_ROW(D), DIAMETER_ROW(L), DIAMETER_ROW(N),
};
#else
// Row order is the search order of IndexOfDiameterSymbol; every symbol is three bytes, two for the
// sign and one letter.
constexpr TDiameterSymbolRec kDiameterRows[] = {
    DIAMETER_ROW(A), DIAMETER_ROW(B), DIAMETER_ROW(C), DIAMETER_ROW(D),
    DIAMETER_ROW(G), DIAMETER_ROW(L), DIAMETER_ROW(N), DIAMETER_ROW(Y),
};
#endif
#undef DIAMETER_ROW

// The byte length of every diameter symbol; DrawToDC takes the text after it.
constexpr size_t kSymbolLength = 3;

// Each code replaces a two-byte unit, so the text keeps its length while being encoded.
constexpr std::string_view kSquareMetres = "\x8F\x70";
constexpr std::string_view kCubicMetres = "\x8F\x71";

// Centred text is drawn with kFormatLeft; only right alignment uses kFormatRight.
constexpr UINT kFormatLeft = DT_LEFT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL;    // 0x2810
constexpr UINT kFormatRight = DT_RIGHT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL;  // 0x2812

// The byte length of the character at pos: two for a lead byte with a byte after it.
size_t CharLength(const std::string& text, size_t pos) {
  // A lead byte as the last byte counts as one, so substr never reaches past the end.
  return IsDBCSLeadByte(static_cast<BYTE>(text[pos])) && pos + 1 < text.size() ? 2 : 1;
}

// The first occurrence of what at or after from that starts on a character,
// so that a match never begins inside a double-byte character.
size_t FindAtCharacter(const std::string& text, const std::string& what, size_t from) {
  // Stepping by characters means the trail byte of a double-byte character is never tested as the
  // start of a match.
  for (size_t pos = from; pos < text.size(); pos += CharLength(text, pos))
    if (text.compare(pos, what.size(), what) == 0) return pos;
  return std::string::npos;
}

// Sets the canvas font to a size for the life of the object, then back.
class TFontSizeChange {
 public:
  // The height is saved and restored rather than the size, so the exact original height comes
  // back.
  TFontSizeChange(TCanvas* canvas, int size) : FFont(canvas->Font()), FHeight(FFont->Height()) {
    FFont->SetSize(size);
  }
  ~TFontSizeChange() { FFont->SetHeight(FHeight); }

 private:
  TFont* FFont;
  int FHeight;
};

std::string TrimRight(std::string s) {
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.pop_back();
  return s;
}

}  // namespace

const std::span<const TDiameterSymbolRec> DiameterSymbols = kDiameterRows;
TDrawSymbolManager* DrawSymbolManager = nullptr;

void TCustomDrawSymbol::Draw(TCanvas*, int32_t, const std::string&, int32_t, const RECT&) const {}

void TDrawSymbolManager::RegisterSymbolClass(TDrawSymbolClass SymbolClass) {
  // Duplicates are ignored, and ClassOf returns one instance per class, so a repeated
  // DrawSymbolInitialize adds nothing.
  if (std::find(FSymbolClasses.begin(), FSymbolClasses.end(), SymbolClass) == FSymbolClasses.end())
    FSymbolClasses.push_back(SymbolClass);
}

int32_t IndexOfDiameterSymbol(const std::string& Text) {
  for (size_t i = 0; i < DiameterSymbols.size(); ++i)
    if (Text.starts_with(DiameterSymbols[i].Symbol)) return static_cast<int32_t>(i);
  return -1;
}

bool HasMeterUnit(const std::string& Text) {
  for (const char* unit : {"m2", "m3", "M2", "M3"})
    if (FindAtCharacter(Text, unit, 0) != std::string::npos) return true;
  return false;
}

bool HasHashSign(const std::string& Text) { return Text.find('#') != std::string::npos; }

std::string EncodeMeterUnits(const std::string& Text) {
  std::string text = Text;
  const std::pair<const char*, std::string_view> replacements[] = {
      {"m2", kSquareMetres}, {"M2", kSquareMetres}, {"m3", kCubicMetres}, {"M3", kCubicMetres}};
  for (auto [unit, code] : replacements) {
    // Units and codes are both two bytes, so the search resumes right after the replacement.
    // "m2m2" becomes two codes in two passes of this loop.
    for (size_t pos = FindAtCharacter(text, unit, 0); pos != std::string::npos;
         pos = FindAtCharacter(text, unit, pos + code.size()))
      text.replace(pos, 2, code);
  }
  return text;
}

bool IsMeterUnitCode(const std::string& Char) { return Char == kSquareMetres || Char == kCubicMetres; }

bool IsHashSign(const std::string& Char) { return Char == "#"; }

// In whole numbers, so that seven tenths of 10 is 7, and in 64 bits, which
// hold the product of any size.
int CeilTenths(int Size, int Tenths) {
  const int64_t product = int64_t{Size} * Tenths;
  // For size 9 and 5 tenths, 45 becomes (45+9)/10 = 5. For size -12 and 7 tenths, -84 becomes -8,
  // which is the ceiling of -8.4.
  return static_cast<int>(product >= 0 ? (product + 9) / 10 : -(-product / 10));
}

int32_t MeterUnitWidth(TCanvas* Canvas) {
  const int size = Canvas->Font()->Size();
  // "m" is measured at full size before the font shrinks; the half-size font lasts until return.
  int32_t width = Canvas->TextWidth("m");
  TFontSizeChange half(Canvas, CeilTenths(size, 5));
  // "3" stands for both digits when measuring.
  return width + Canvas->TextWidth("3");
}

void DrawMeterUnit(TCanvas* Canvas, int32_t X, int32_t Y, const std::string& Code) {
  const int size = Canvas->Font()->Size();
  const int32_t mWidth = Canvas->TextWidth("m");
  Canvas->TextOut(X, Y, "m");
  TFontSizeChange half(Canvas, CeilTenths(size, 5));
  // The digit sits just after the full-size "m", at the same Y.
  Canvas->TextOut(X + mWidth, Y, Code == kSquareMetres ? "2" : "3");
}

void DrawHashSign(TCanvas* Canvas, int32_t X, int32_t Y) {
  // DrawLine advances by the width of "#" after this font is restored, so at full size.
  TFontSizeChange smaller(Canvas, CeilTenths(Canvas->Font()->Size(), 7));
  Canvas->TextOut(X, Y, "#");
}

int32_t FitLine(TCanvas* Canvas, const std::string& Text, int32_t& Width) {
  int32_t remaining = Width, taken = 0;
  // Returns the number of bytes that fit. With width 20 and three 8-wide single-byte characters,
  // it returns 2 and sets Width to 16.
  for (size_t pos = 0; pos < Text.size();) {
    if (Text[pos] == '\r' && pos + 1 < Text.size() && Text[pos + 1] == '\n') {
      Width = taken;
      return static_cast<int32_t>(pos + 2);  // the LF's position, counting from 1
    }
    const std::string ch = Text.substr(pos, CharLength(Text, pos));
    const int32_t w = IsMeterUnitCode(ch) ? MeterUnitWidth(Canvas) : Canvas->TextWidth(ch);
    // If even the first character is too wide, 0 is returned, which ends DrawLines.
    if (w > remaining) {
      Width = taken;
      return static_cast<int32_t>(pos);
    }
    remaining -= w;
    taken += w;
    pos += ch.size();
  }
  Width = taken;
  return static_cast<int32_t>(Text.size());
}

void DrawLines(TCanvas* Canvas, std::string Text, int32_t Alignment, int32_t Left, int32_t Top, int32_t MaxWidth,
               int32_t& TotalHeight) {
  int32_t y = Top, lineHeight = 0;
  TotalHeight = 0;
  int32_t w = MaxWidth;
  // The loop ends when FitLine returns 0: the text is used up or its next character is wider than
  // MaxWidth, leaving the rest undrawn.
  for (int32_t n = FitLine(Canvas, Text, w); n != 0; n = FitLine(Canvas, Text, w)) {
    int32_t x;
    switch (Alignment) {
      case kAlignLeft: x = Left; break;
      // w is the fitted width, including any trailing blanks that TrimRight removes before
      // drawing.
      case kAlignRight: x = Left + MaxWidth - w; break;
      case kAlignCenter: x = Left + (MaxWidth - w) / 2; break;
      default: AssertionFailed(kAssertionFailure, kUnit, kLineLineAlignment);
    }
    // Each line moves down by the previous line's height, so the first one sits at Top.
    y += lineHeight;
    int32_t lineWidth;
    DrawLine(Canvas, TrimRight(Text.substr(0, n)), x, y, lineWidth, lineHeight);
    TotalHeight += lineHeight;
    // The erased bytes include a CR LF that ended the line.
    Text.erase(0, n);
    // FitLine overwrote w with the fitted width, so it must be reset.
    w = MaxWidth;
  }
}

void DrawLine(TCanvas* Canvas, const std::string& Line, int32_t X, int32_t Y, int32_t& LineWidth,
              int32_t& LineHeight) {
  LineWidth = 0;
  LineHeight = 0;
  for (size_t pos = 0; pos < Line.size();) {
    const std::string ch = Line.substr(pos, CharLength(Line, pos));
    int32_t advance;
    if (IsMeterUnitCode(ch)) {
      DrawMeterUnit(Canvas, X, Y, ch);
      advance = MeterUnitWidth(Canvas);
    } else if (IsHashSign(ch)) {
      DrawHashSign(Canvas, X, Y);
      advance = Canvas->TextWidth("#");
    } else {
      Canvas->TextOut(X, Y, ch);
      advance = Canvas->TextWidth(ch);
    }
    X += advance;
    LineWidth += advance;
    // An empty line gives height 0, so the next line is drawn at the same Y.
    LineHeight = std::max(LineHeight, Canvas->TextHeight(ch));
    pos += ch.size();
  }
}

void TMeterDrawSymbol::Draw(TCanvas* Canvas, int32_t, const std::string& Text, int32_t Alignment,
                            const RECT& Rect) const {
  int32_t totalHeight;
  // The total height is not used, and lines past the rectangle's bottom are still drawn.
  DrawLines(Canvas, EncodeMeterUnits(Text), Alignment, Rect.left, Rect.top, Rect.right - Rect.left, totalHeight);
}

bool TMeterDrawSymbol::CanDraw(const std::string& Text) const { return HasMeterUnit(Text) || HasHashSign(Text); }

void TDiaDrawSymbol::Draw(TCanvas* Canvas, int32_t Scale, const std::string& Text, int32_t Alignment,
                          const RECT& Rect) const {
  // Makes the handle and the canvas's font, pen and brush valid before drawing on the raw DC.
  Canvas->RequiredState(TCanvas::csHandleValid | TCanvas::csFontValid | TCanvas::csPenValid |
                        TCanvas::csBrushValid);
  DrawToDC(Canvas->Handle(), Scale, Text, Alignment, Rect);
}

bool TDiaDrawSymbol::CanDraw(const std::string& Text) const { return IndexOfDiameterSymbol(Text) >= 0; }

void TDiaDrawSymbol::DrawToDC(HDC DC, int32_t Scale, const std::string& Text, int32_t Alignment,
                              const RECT& Rect) const {
  const int32_t row = IndexOfDiameterSymbol(Text);
  if (row < 0) return;
  RECT picture = Rect;
  {
    // The picture is loaded, converted and freed on every draw, also when drawing fails.
    ObjPtr<TBitmap> bitmap(New<TBitmap>());
    HBITMAP handle = LoadBitmapA(HInstance(), std::string(DiameterSymbols[row].BitmapName).c_str());
    // A missing resource draws neither the picture nor the text.
    if (!handle) return;
    bitmap->SetHandle(handle);
    switch (Alignment) {
      case kAlignLeft: break;
      case kAlignRight: picture.left = Rect.right - bitmap->Width(); break;
      case kAlignCenter: picture.left = (Rect.left + Rect.right - bitmap->Width()) / 2; break;
      default: AssertionFailed(kAssertionFailure, kUnit, kLinePictureAlignment);
    }
    // Placed by the picture's own width; only the drawn size is scaled.
    picture.right = picture.left + MulDiv(bitmap->Width(), Scale, 100);
    // A 13-pixel bitmap at Scale 150 gives MulDiv(13, 150, 100), which rounds 19.5 to 20.
    picture.bottom = picture.top + MulDiv(bitmap->Height(), Scale, 100);
    StretchDrawBitmapRect(DC, picture, bitmap.get());
  }
  // The match guarantees at least kSymbolLength bytes, so substr cannot throw.
  const std::string rest = Text.substr(kSymbolLength);
  if (rest.empty()) return;
  RECT text = Rect;
  // With left or centre alignment, the text starts at the picture's right edge and is drawn
  // left-aligned from there.
  if (Alignment == kAlignRight) {
    text.right = picture.left;
  } else {
    text.left = picture.right;
  }
  DrawTextA(DC, rest.data(), static_cast<int>(rest.size()), &text,
            Alignment == kAlignRight ? kFormatRight : kFormatLeft);
}

void StretchDrawBitmapRect(HDC DC, const RECT& Rect, TBitmap* Bitmap) {
  StretchDrawBitmap(DC, static_cast<uint16_t>(Rect.left), static_cast<uint16_t>(Rect.top),
                    static_cast<uint16_t>(Rect.right - Rect.left), static_cast<uint16_t>(Rect.bottom - Rect.top),
                    Bitmap);
}

void StretchDrawBitmap(HDC DC, uint16_t X, uint16_t Y, uint16_t Width, uint16_t Height, TBitmap* Bitmap) {
  // Room for the header and a colour table of 256 entries.
  std::vector<uint8_t> header(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  HDC screen = GetDC(nullptr);
  // Palette screens get an 8-bit copy with 256 colours; other screens get 24 bits with no colour
  // table.
  const bool paletteScreen = GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE;
  const int colours = paletteScreen ? 256 : 0;
  auto* info = reinterpret_cast<BITMAPINFO*>(header.data());
  info->bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), Bitmap->Width(), Bitmap->Height(), 1,
                                     static_cast<WORD>(paletteScreen ? 8 : 24), BI_RGB, 0, 0, 0,
                                     static_cast<DWORD>(colours), static_cast<DWORD>(colours)};
  const int width = Bitmap->Width(), height = Bitmap->Height();
  // The bitmap gives up its handle and palette while they are in use here.
  HBITMAP handle = Bitmap->ReleaseHandle();
  HPALETTE palette = Bitmap->ReleasePalette();

  HPALETTE oldPalette = nullptr;
  if (paletteScreen) {
    oldPalette = SelectPalette(screen, palette, TRUE);
    RealizePalette(screen);
  }
  // This first call passes no buffer and fills the header, including biSizeImage, which sizes the
  // block.
  GetDIBits(screen, handle, 0, height, nullptr, info, DIB_RGB_COLORS);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, info->bmiHeader.biSizeImage);
  void* bits = block ? GlobalLock(block) : nullptr;
  // If allocation or locking fails, nothing is drawn, but the block is still freed and the handle
  // still returned.
  if (bits) GetDIBits(screen, handle, 0, height, bits, info, DIB_RGB_COLORS);
  if (paletteScreen) {
    PALETTEENTRY entries[256];
    // The colour table is replaced by the system palette as it was realized with the bitmap's
    // palette.
    GetSystemPaletteEntries(screen, 0, 256, entries);
    for (int i = 0; i < 256; ++i)
      info->bmiColors[i] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
    SelectPalette(screen, oldPalette, TRUE);
    RealizePalette(screen);
  }
  ReleaseDC(nullptr, screen);

  if (bits) {
    const bool paletteDevice = GetDeviceCaps(DC, RASTERCAPS) & RC_PALETTE;
    HPALETTE oldDCPalette = nullptr;
    if (paletteDevice) {
      oldDCPalette = SelectPalette(DC, palette, TRUE);
      RealizePalette(DC);
    }
    // The whole bitmap is the source, stretched to the given area.
    StretchDIBits(DC, X, Y, Width, Height, 0, 0, width, height, bits, info, DIB_RGB_COLORS, SRCCOPY);
    if (paletteDevice) {
      SelectPalette(DC, oldDCPalette, TRUE);
      RealizePalette(DC);
    }
  }
  if (block) {
    GlobalUnlock(block);
    GlobalFree(block);
  }
  Bitmap->SetHandle(handle);
  Bitmap->SetPalette(palette);
}

void DrawSymbolInitialize() {
  // Created only once; later calls reuse it and add no duplicates.
  if (!DrawSymbolManager) DrawSymbolManager = New<TDrawSymbolManager>();
  DrawSymbolManager->RegisterSymbolClass(ClassOf<TMeterDrawSymbol>());
  DrawSymbolManager->RegisterSymbolClass(ClassOf<TDiaDrawSymbol>());
}

// The pointer is left null, so a later DrawSymbolInitialize creates the registry anew.
void DrawSymbolFinalize() { FreeAndNil(DrawSymbolManager); }
