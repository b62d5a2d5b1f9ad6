/*
 * Converts single registry values to and from the lines of a .reg file. FormatRegValue writes a
 * name=data line, and ParseRegValue reads one back through a Cursor over that line. Text values
 * are held as UTF-8 in RegValue::Data and become UTF-16LE only inside hex(1) and hex(2) byte
 * lists, through RegTextToUtf16Le and RegTextFromUtf16Le. Those two carry bytes that are not valid
 * UTF-8 as units 0xDC00 plus the byte. WindowsRegFile wraps finished text as a UTF-16LE file with
 * CR LF line ends.
 */
#include "winport/RegistryText.h"

#include <cctype>
#include <cstdio>

#include "winport/Codepage.h"
#include "winport/Registry.h"

namespace {

// Escapes only backslash and double quote, the two escapes Cursor::QuotedString undoes.
std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + '"';
}

// Two lowercase digits a byte, commas and no spaces: bytes 0A FF give "0a,ff", and no bytes give
// an empty string; buf holds ",ff" and its NUL.
std::string HexBytes(std::string_view bytes) {
  std::string out;
  char buf[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buf, sizeof buf, i ? ",%02x" : "%02x", static_cast<unsigned char>(bytes[i]));
    out += buf;
  }
  return out;
}

// A REG_SZ that the quoted form holds exactly: one terminating NUL, no other
// NUL, and no line break (a quoted string cannot span lines).
bool QuotableText(std::string_view data) {
  if (data.empty() || data.back() != '\0') return false;
  return data.substr(0, data.size() - 1).find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos;
}

class Cursor {
 public:
  explicit Cursor(std::string_view s) : FText(s) {}

  void SkipBlanks() {
    while (FPos < FText.size() && (FText[FPos] == ' ' || FText[FPos] == '\t')) ++FPos;
  }
  bool AtEnd() const { return FPos >= FText.size(); }
  // Matches only at the cursor; FPos never passes the end, so a short tail simply fails.
  bool Take(std::string_view word) {
    if (FText.substr(FPos, word.size()) != word) return false;
    FPos += word.size();
    return true;
  }
  // A quoted string with \\ and \" escapes; the cursor stands on the quote.
  bool QuotedString(std::string& out) {
    if (!Take("\"")) return false;
    out.clear();
    while (FPos < FText.size()) {
      char c = FText[FPos++];
      if (c == '"') return true;
      // A backslash before any other character stays literal, and reaching the end without a
      // closing quote fails.
      if (c == '\\' && FPos < FText.size() && (FText[FPos] == '\\' || FText[FPos] == '"')) c = FText[FPos++];
      out += c;
    }
    return false;
  }
  // Up to `maxDigits` hexadecimal digits, at least one.
  bool HexNumber(int maxDigits, uint32_t& value) {
    int digits = 0;
    value = 0;
    // Stops after maxDigits and leaves the rest for the caller; eight digits always fit uint32_t,
    // so "dword:123456789" reads 12345678 and then fails on the trailing 9.
    while (digits < maxDigits && FPos < FText.size() && std::isxdigit(static_cast<unsigned char>(FText[FPos]))) {
      char c = static_cast<char>(std::tolower(static_cast<unsigned char>(FText[FPos++])));
      value = value * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
      ++digits;
    }
    return digits > 0;
  }
  // Comma-separated bytes of one or two hex digits; an empty list is no bytes.
  bool ByteList(std::string& out) {
    out.clear();
    SkipBlanks();
    if (AtEnd()) return true;
    for (;;) {
      uint32_t b;
      SkipBlanks();
      // One or two digits a byte: "1,0a" gives 01 0A, "123" reads 12 and then fails for want of a
      // comma, and a trailing comma fails too.
      if (!HexNumber(2, b)) return false;
      out += static_cast<char>(b);
      SkipBlanks();
      if (AtEnd()) return true;
      if (!Take(",")) return false;
    }
  }

 private:
  std::string_view FText;
  size_t FPos = 0;
};

uint16_t UnitAt(std::string_view utf16, size_t i) {
  // Little-endian: bytes 34 12 give 0x1234; callers keep i + 1 inside the view.
  return static_cast<uint16_t>(static_cast<unsigned char>(utf16[i]) | static_cast<unsigned char>(utf16[i + 1]) << 8);
}

bool Fail(std::string& error, const char* why) {
  error = why;
  return false;
}

}  // namespace

// The types whose hex form is UTF-16LE text while their Data stays UTF-8.
bool IsRegTextType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

std::string RegTextToUtf16Le(std::string_view utf8) {
  std::string out;
  size_t run = 0;  // start of the characters not yet converted
  for (size_t i = 0; i < utf8.size();) {
    // Valid characters are only skipped here, then converted a whole run at a time when an invalid
    // byte or the end is reached.
    if (size_t n = Utf8CharAt(utf8.substr(i))) {
      i += n;
      continue;
    }
    out += Utf8ToUtf16Le(utf8.substr(run, i - run));
    // An invalid byte b becomes the unit 0xDC00 + b, low byte first: 0xE9 is written E9 DC, and
    // RegTextFromUtf16Le turns that unit back into 0xE9.
    out += utf8[i];
    out += '\xDC';
    run = ++i;
  }
  return out + Utf8ToUtf16Le(utf8.substr(run));
}

std::string RegTextFromUtf16Le(std::string_view utf16) {
  std::string out;
  size_t run = 0;
  for (size_t i = 0; i + 1 < utf16.size(); i += 2) {
    const uint16_t unit = UnitAt(utf16, i);
    // A unit right after a high surrogate is the low half of a real pair and is left to
    // Utf16LeToUtf8; only lone units DC80 to DCFF become single bytes.
    const bool paired = i >= 2 && UnitAt(utf16, i - 2) >= 0xD800 && UnitAt(utf16, i - 2) <= 0xDBFF;
    if (unit < 0xDC80 || unit > 0xDCFF || paired) continue;
    out += Utf16LeToUtf8(utf16.substr(run, i - run));
    out += static_cast<char>(unit & 0xFF);
    run = i + 2;
  }
  return out + Utf16LeToUtf8(utf16.substr(run));
}

std::string FormatRegValue(const RegValue& value) {
  std::string line = value.Name.empty() ? "@" : Quote(value.Name);
  line += '=';
  // Quoted only when the quoted form reads back the same bytes; a REG_SZ with a line break or an
  // inner NUL falls through to hex(1).
  if (value.Type == REG_SZ && QuotableText(value.Data)) return line + Quote(value.Data.substr(0, value.Data.size() - 1));
  if (value.Type == REG_DWORD && value.Data.size() == 4) {
    uint32_t v = 0;
    // Data holds the number low byte first: 78 56 34 12 prints dword:12345678. A REG_DWORD of
    // another size falls through to hex(4).
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(value.Data[i]);
    char buf[16];
    std::snprintf(buf, sizeof buf, "dword:%08x", v);
    return line + buf;
  }
  if (value.Type == REG_BINARY) return line + "hex:" + HexBytes(value.Data);
  char prefix[24];
  std::snprintf(prefix, sizeof prefix, "hex(%x):", static_cast<unsigned>(value.Type));
  return line + prefix + HexBytes(IsRegTextType(value.Type) ? RegTextToUtf16Le(value.Data) : value.Data);
}

// Accepts @ or a quoted name, then =, then - for a deletion, which leaves Type and Data as they
// were, or quoted text, dword: or hex bytes; blanks may surround each part but nothing may follow.
bool ParseRegValue(std::string_view line, RegValue& value, bool& deletes, std::string& error, RegHexText hexText) {
  Cursor in(line);
  deletes = false;
  in.SkipBlanks();
  if (in.Take("@")) {
    value.Name.clear();
  } else if (!in.QuotedString(value.Name)) {
    return Fail(error, "a value line starts with a quoted name or @");
  }
  in.SkipBlanks();
  if (!in.Take("=")) return Fail(error, "'=' expected after the value name");
  in.SkipBlanks();
  if (in.Take("-")) {
    deletes = true;
  } else if (in.QuotedString(value.Data)) {
    value.Type = REG_SZ;
    // Adds the terminating NUL that FormatRegValue needs in order to quote the value again.
    value.Data += '\0';
  } else if (in.Take("dword:")) {
    uint32_t v;
    if (!in.HexNumber(8, v)) return Fail(error, "dword: needs up to eight hexadecimal digits");
    value.Type = REG_DWORD;
    value.Data.clear();
    for (int i = 0; i < 4; ++i, v >>= 8) value.Data += static_cast<char>(v & 0xFF);
  } else if (in.Take("hex")) {
    uint32_t type = REG_BINARY;
    // Without "(" the type stays REG_BINARY; with it, a number and ")" are both required, so
    // "hex(2:" fails.
    if (in.Take("(") && !(in.HexNumber(8, type) && in.Take(")")))
      return Fail(error, "hex(N): needs a hexadecimal type number");
    if (!in.Take(":") || !in.ByteList(value.Data)) return Fail(error, "malformed hex byte list");
    value.Type = type;
    // hexText chooses how text bytes are read: Ansi passes them to GbkToUtf8, otherwise they must
    // be whole UTF-16LE units.
    if (IsRegTextType(type) && hexText == RegHexText::Ansi) {
      value.Data = GbkToUtf8(value.Data);
    } else if (IsRegTextType(type)) {
      if (value.Data.size() % 2) return Fail(error, "text in hex(1) or hex(2) needs whole UTF-16 characters");
      value.Data = RegTextFromUtf16Le(value.Data);
    }
  } else {
    return Fail(error, "unknown value data");
  }
  in.SkipBlanks();
  if (!in.AtEnd()) return Fail(error, "unexpected text after the value");
  return true;
}

std::string WindowsRegFile(std::string_view text) {
  std::string crlf;
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  // FF FE is the UTF-16LE byte order mark; each LF has already been given a CR before it.
  return "\xFF\xFE" + RegTextToUtf16Le(crlf);
}
