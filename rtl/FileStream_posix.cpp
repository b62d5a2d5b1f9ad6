// The replacing file stream on POSIX: a new file beside an old one gets the
// old one's permission bits before a byte is written to it, so that what
// replaces a private file is never readable by others.
#include <sys/stat.h>

#include <cstdint>

#include "rtl/FileStream.h"

// A read-only file is refused at Commit; its bits would only keep the new
// file from being removed. A link passes on nothing of what it leads to.
void TReplacingFileStream::TakePermissionsOf(const std::string& fileName, HANDLE made) {
  struct stat st;
  if (lstat(NativeFileName(fileName.c_str()).c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222))
    fchmod(static_cast<int>(reinterpret_cast<intptr_t>(made)), st.st_mode & 0777);
}
