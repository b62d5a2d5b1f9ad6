/*
 * Turns entry names kept in UTF-8 into GBK text and tests whether a name is GBK text throughout.
 * UnicodePathField walks the extra field's blocks of tag, size and data. Utf8NameAsText converts a
 * name whole, or else one character at a time. IsCodePageText checks the name character by
 * character.
 */
#include "archive/ZipNameText.h"

#include "archive/QuarnZipEnc.h"
#include "rtl/Format.h"
#include "rtl/LittleEndian.h"
#include "rtl/SysUtils.h"
#include "winport/Codepage.h"

namespace {

constexpr uint16_t kUnicodePathTag = 0x7075;
constexpr uint8_t kUnicodePathVersion = 1;

}  // namespace

bool UnicodePathField(const std::string& extra, const std::string& recordName, std::string& utf8) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(extra.data());
  for (size_t at = 0; extra.size() - at >= 4;) {
    const uint16_t tag = GetLE<uint16_t>(bytes + at), size = GetLE<uint16_t>(bytes + at + 2);
    at += 4;
    if (size > extra.size() - at) return false;
    // The data holds a version byte, then a CRC-32 of recordName, then the name itself; size >= 5
    // guarantees the first two are present.
    if (tag == kUnicodePathTag && size >= 5 && bytes[at] == kUnicodePathVersion &&
        GetLE<uint32_t>(bytes + at + 1) == StringCrc32(recordName)) {
      utf8 = extra.substr(at + 5, size - 5);
      return true;
    }
    at += size;
  }
  return false;
}

// Most names convert whole; only a name that does not is taken character by
// character.
std::string Utf8NameAsText(const std::string& utf8, bool& faithful) {
  std::string text, converted;
  faithful = TryUtf8ToGbk(utf8, text);
  if (faithful) return text;
  text.clear();
  for (size_t at = 0; at < utf8.size();) {
    char32_t point;
    const size_t length = Utf8CharAt(std::string_view(utf8).substr(at), &point);
    // Bytes that are not UTF-8 return the input unchanged, with faithful still false.
    if (length == 0) return utf8;
    if (TryUtf8ToGbk(std::string_view(utf8).substr(at, length), converted)) {
      text += converted;
    } else {
      const auto code = static_cast<unsigned>(point);
      // A code of 0x1F600, for example, gives "#L01f600".
      text += code > 0xFFFF ? Format("#L%06x", code) : Format("#U%04x", code);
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
    // A lead byte that comes last in the name is tested on its own.
    const size_t length = IsLeadByte(name[at]) && at + 1 < name.size() ? 2 : 1;
    if (GbkCharToUtf8(std::string_view(name).substr(at, length)).empty()) return false;
    at += length;
  }
  return true;
}
