// Reading zip records: the variable-length parts that the stream must
// actually hold, and the fields a saved record can fit.
#pragma once

#include <cstdint>
#include <string>

#include "rtl/Stream.h"

// count bytes from stream, or EReadError when the stream holds fewer; checked
// before anything is allocated, so a damaged length cannot ask for memory
// that the stream does not back.
std::string ReadRecordString(TStream* stream, uint32_t count);

// Up to count bytes: as many as the stream still holds.
std::string ReadAvailable(TStream* stream, uint32_t count);

// Everything from the stream's position to its end; EZipFileException when
// that is more than an entry can hold.
std::string ReadRestOfStream(TStream* stream);

// Raises EZipFileException naming what, when value does not fit a record
// field whose largest value is limit.
void CheckFieldFits(uint64_t value, uint64_t limit, const char* what);
