#include "KivEngine/LargePages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "winport/VirtualMemory.h"

namespace {

using namespace kivengine;

// The address space of the allocation that holds address.
size_t AllocationSize(const void* address) {
  MEMORY_BASIC_INFORMATION info{};
  if (!VirtualQuery(address, &info, sizeof info)) return 0;
  const void* base = info.AllocationBase;
  size_t total = 0;
  for (auto at = static_cast<const char*>(base);
       VirtualQuery(at, &info, sizeof info) && info.AllocationBase == base && info.State != MEM_FREE;
       at += info.RegionSize)
    total += info.RegionSize;
  return total;
}

// Large pages repay the alignment where they are asked for; elsewhere a
// block takes little more address space than its size (a 32-bit process
// has little of it).
TEST(LargePages, BlocksAreAlignedOnlyWhereLargePagesAreAskedFor) {
  for (size_t size : {size_t{4096}, kLargePageSize, 3 * kLargePageSize + 100}) {
    void* block = AllocateLarge(size);
    std::memset(block, 1, size);
    const bool large = size >= kLargePageSize;
    if (large && kAsksForLargePages) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kLargePageSize, 0u) << size;
    } else if (large) {
      EXPECT_LT(AllocationSize(block), size + kLargePageSize) << size;
    }
    FreeLarge(block, size);
  }
}

}  // namespace
