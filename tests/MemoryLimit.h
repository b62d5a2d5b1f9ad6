// Test support: a lower limit on one block of memory for the life of the
// object, so that a size a 32-bit build cannot hold is refused on every build.
#pragma once

#include <cstdint>

#include "rtl/Stream.h"

class MemoryLimit {
 public:
  explicit MemoryLimit(int64_t limit) : FPrevious(SetMemoryBlockLimit(limit)) {}
  ~MemoryLimit() { SetMemoryBlockLimit(FPrevious); }
  MemoryLimit(const MemoryLimit&) = delete;
  MemoryLimit& operator=(const MemoryLimit&) = delete;

 private:
  int64_t FPrevious;
};
