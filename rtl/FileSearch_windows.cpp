// The directory search on Windows, which gives "?" for the characters that
// the code page lacks; no name on Windows holds a "?" of its own.
#include "rtl/FileSearch.h"

#include <cstring>

bool NameNotInCodePage(const WIN32_FIND_DATAA& data) { return std::strchr(data.cFileName, '?') != nullptr; }
