// The directory search on POSIX, whose names may hold a "?" of their own:
// winport marks the items whose names GBK cannot hold.
#include "rtl/FileSearch.h"

bool NameNotInCodePage(const WIN32_FIND_DATAA& data) { return data.dwReserved1 & FIND_NAME_NOT_IN_CODE_PAGE; }
