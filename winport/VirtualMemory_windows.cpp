// The engine loader's questions about an address, answered by the system's
// own VirtualQuery.
#include "winport/VirtualMemory.h"

#include <cstdint>

namespace {

constexpr DWORD kExecutable = PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                            PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

// The region that holds address; State 0 where the system tells nothing, or
// for guard pages, which a touch would change.
MEMORY_BASIC_INFORMATION MemoryAt(const void* address) {
  MEMORY_BASIC_INFORMATION memory{};
  if (!VirtualQuery(address, &memory, sizeof memory) || (memory.Protect & PAGE_GUARD)) memory.State = 0;
  return memory;
}

}  // namespace

bool IsModuleCode(HMODULE module, const void* address) {
  const MEMORY_BASIC_INFORMATION memory = MemoryAt(address);
  return module && memory.State == MEM_COMMIT && memory.AllocationBase == module && (memory.Protect & kExecutable);
}

bool IsReadableData(const void* address, size_t size) {
  const MEMORY_BASIC_INFORMATION memory = MemoryAt(address);
  const uintptr_t at = reinterpret_cast<uintptr_t>(address);
  const uintptr_t end = reinterpret_cast<uintptr_t>(memory.BaseAddress) + memory.RegionSize;
  return size > 0 && memory.State == MEM_COMMIT && (memory.Protect & kReadable) && !(memory.Protect & kExecutable) &&
         at + size > at && at + size <= end;
}
