// Entry names that other tools keep in UTF-8 (general purpose flag bit 11, or
// Info-ZIP's Unicode path extra field), turned into the system's text (GBK),
// and the test that a name is such text through and through.
#pragma once

#include <string>

// The UTF-8 name of Info-ZIP's Unicode path field (0x7075) in an extra field,
// when there is one made for recordName (it carries recordName's CRC-32: a
// field that a later tool left behind after renaming does not count).
bool UnicodePathField(const std::string& extra, const std::string& recordName, std::string& utf8);

// The system's text for a UTF-8 name. A character that GBK lacks stands as
// "#Uxxxx" (or "#Lxxxxxx" past U+FFFF), as Info-ZIP's unzip shows it, and
// faithful is then false; so it is for bytes that are no UTF-8, kept as they
// are.
std::string Utf8NameAsText(const std::string& utf8, bool& faithful);

// Whether every byte of the name belongs to a character of the code page, so
// that the name stands for one file name and no other.
bool IsCodePageText(const std::string& name);
