// The replacing file stream on Windows: ReplaceFileA gives the new file the
// old one's attributes; a quick replacement leaves it those of a new file.
#include "rtl/FileStream.h"

void TReplacingFileStream::TakePermissionsOf(const std::string&, HANDLE) {}
