// EZipFileException, the archive code's own failure: a damaged archive
// structure, a wrong password, a CRC or method error. Every member is inline,
// so that a host that loads the library at run time catches it by class; an
// object raised by the library thus runs the library's code and must be gone
// before the library is unloaded.
#pragma once

#include "rtl/Exceptions.h"

class EZipFileException : public Exception {
 public:
  using Exception::Exception;
};
