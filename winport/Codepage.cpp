// What the text conversions of both platforms share: telling one UTF-8
// character from bytes that are none.
#include "winport/Codepage.h"

size_t Utf8CharAt(std::string_view s, char32_t* point) {
  if (s.empty()) return 0;
  const auto lead = static_cast<unsigned char>(s[0]);
  if (lead < 0x80) {
    if (point) *point = lead;
    return 1;
  }
  size_t length;
  char32_t least, value;
  // 0xC0 and 0xC1 are refused because they only start overlong two-byte forms of ASCII; leads of
  // 0xF5 and above would pass U+10FFFF.
  if (lead >= 0xC2 && lead < 0xE0) {
    length = 2, least = 0x80, value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    length = 3, least = 0x800, value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead < 0xF5) {
    length = 4, least = 0x10000, value = lead & 0x07;
  } else {
    return 0;
  }
  if (s.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if ((c & 0xC0) != 0x80) return 0;
    value = value << 6 | (c & 0x3F);
  }
  // least rejects overlong forms: E0 80 80 decodes to 0, below 0x800. Surrogates D800 to DFFF are
  // refused as well.
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000)) return 0;
  if (point) *point = value;
  return length;
}
