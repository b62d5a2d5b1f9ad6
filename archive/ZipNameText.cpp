#include "archive/ZipNameText.h"

#include "archive/QuarnZipEnc.h"
#include "rtl/Format.h"
#include "rtl/LittleEndian.h"
#include "rtl/SysUtils.h"
#include "winport/Codepage.h"

namespace {

constexpr uint16_t kUnicodePathTag = 0x7075;
constexpr uint8_t kUnicodePathVersion = 1;

// The length of the well-formed UTF-8 character at s[at], with its code
// point; 0 when no such character starts there.
size_t Utf8Char(const std::string& s, size_t at, char32_t& point) {
  const auto b = static_cast<unsigned char>(s[at]);
  size_t length;
  char32_t least;
  if (b < 0x80) {
    point = b;
    return 1;
  } else if (b >= 0xC2 && b < 0xE0) {
    length = 2, least = 0x80, point = b & 0x1F;
  } else if (b >= 0xE0 && b < 0xF0) {
    length = 3, least = 0x800, point = b & 0x0F;
  } else if (b >= 0xF0 && b < 0xF5) {
    length = 4, least = 0x10000, point = b & 0x07;
  } else {
    return 0;
  }
  if (s.size() - at < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const auto c = static_cast<unsigned char>(s[at + i]);
    if ((c & 0xC0) != 0x80) return 0;
    point = point << 6 | (c & 0x3F);
  }
  const bool surrogate = point >= 0xD800 && point < 0xE000;
  return point < least || point > 0x10FFFF || surrogate ? 0 : length;
}

}  // namespace

bool UnicodePathField(const std::string& extra, const std::string& recordName, std::string& utf8) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(extra.data());
  for (size_t at = 0; extra.size() - at >= 4;) {
    const uint16_t tag = GetLE<uint16_t>(bytes + at), size = GetLE<uint16_t>(bytes + at + 2);
    at += 4;
    if (size > extra.size() - at) return false;
    if (tag == kUnicodePathTag && size >= 5 && bytes[at] == kUnicodePathVersion &&
        GetLE<uint32_t>(bytes + at + 1) == StringCrc32(recordName)) {
      utf8 = extra.substr(at + 5, size - 5);
      return true;
    }
    at += size;
  }
  return false;
}

// Most names convert whole; only a name that does not comes back as other
// text, and is then taken character by character.
std::string Utf8NameAsText(const std::string& utf8, bool& faithful) {
  std::string text = Utf8ToGbk(utf8);
  faithful = true;
  if (GbkToUtf8(text) == utf8) return text;
  text.clear();
  for (size_t at = 0; at < utf8.size();) {
    char32_t point;
    const size_t length = Utf8Char(utf8, at, point);
    if (length == 0) {
      faithful = false;
      return utf8;
    }
    const std::string character = utf8.substr(at, length);
    const std::string converted = Utf8ToGbk(character);
    if (GbkToUtf8(converted) == character) {
      text += converted;
    } else {
      const auto code = static_cast<unsigned>(point);
      text += code > 0xFFFF ? Format("#L%06x", code) : Format("#U%04x", code);
      faithful = false;
    }
    at += length;
  }
  return text;
}

bool IsCodePageText(const std::string& name) {
  for (size_t at = 0; at < name.size();) {
    if (static_cast<unsigned char>(name[at]) < 0x80) {
      ++at;
      continue;
    }
    const size_t length = IsLeadByte(name[at]) && at + 1 < name.size() ? 2 : 1;
    if (GbkCharToUtf8(std::string_view(name).substr(at, length)).empty()) return false;
    at += length;
  }
  return true;
}
