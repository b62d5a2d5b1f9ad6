// Conversion between the system's ANSI code page (GBK, code page 936) and UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "winport/WinTypes.h"

// Bytes that do not convert are kept as they are, so that no text is lost.
std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);
// False when the text is no UTF-8 or has a character that GBK lacks: text
// that must name one thing, and no other, in GBK.
bool TryUtf8ToGbk(std::string_view utf8, std::string& gbk);

// The UTF-8 form of one GBK character (a single byte, or a lead and a trail
// byte); empty when the bytes are not exactly one character of the code page.
std::string GbkCharToUtf8(std::string_view gbkChar);

// The bytes of the whole UTF-8 character at the start of s; 0 when s starts
// with none: a byte that leads no character, or a character cut short.
inline size_t Utf8CharAt(std::string_view s) {
  if (s.empty()) return 0;
  const auto lead = static_cast<unsigned char>(s[0]);
  const size_t n = lead < 0x80 ? 1 : lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
  if (n == 0 || n > s.size()) return 0;
  for (size_t i = 1; i < n; ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0;
  return n;
}

// UTF-16LE, the text of hex(1) and hex(2) values in .reg files.
std::string Utf8ToUtf16Le(std::string_view utf8);
std::string Utf16LeToUtf8(std::string_view utf16);

// The program's arguments (without the program name) as UTF-8 text: as given
// on POSIX, taken from the wide command line on Windows, whose narrow
// arguments are in the ANSI code page.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

#ifndef _WIN32
// As the system's A-calls give names: each character that GBK lacks, and
// each byte that starts no UTF-8 character, becomes "?". `whole`, when given,
// tells whether none did.
std::string Utf8ToGbkWithDefaultChar(std::string_view utf8, bool* whole = nullptr);

// Code points of GBK text; a byte that starts no character becomes U+FFFD.
std::u32string GbkToUtf32(std::string_view gbk);

// Whether the byte starts a double-byte character of the ANSI code page (GBK:
// 0x81 to 0xFE).
BOOL IsDBCSLeadByte(BYTE c);
#endif
