/*
 * Gives out global-memory handles that are really pointers to heap Block records, kept in a
 * process-wide set guarded by its own mutex. Each call looks its handle up in that set first, so
 * an unknown or freed handle gets ERROR_INVALID_HANDLE and is never followed. The memory never
 * moves: GlobalLock only counts locks and answers the same pointer each time. MulDiv sits
 * alongside and does rounded 64-bit scaling.
 */
#include "winport/GlobalMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "winport/Errors.h"
#include "winport/ProcessWide.h"

namespace {

struct Block {
  void* Memory;
  int Locks;
};

struct BlockTable {
  std::mutex Lock;
  std::unordered_set<Block*> Blocks;
};

Block* BlockOf(BlockTable& table, HGLOBAL handle) {
  auto it = table.Blocks.find(static_cast<Block*>(handle));
  if (it == table.Blocks.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return *it;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T size) {
  if (flags & ~(GMEM_MOVEABLE | GMEM_ZEROINIT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A zero size still allocates one byte, so even an empty block has a real, non-null pointer
  // behind it.
  void* memory = (flags & GMEM_ZEROINIT) ? std::calloc(size ? size : 1, 1) : std::malloc(size ? size : 1);
  if (!memory) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  Block* block = new Block{memory, 0};
  BlockTable& table = ProcessWide<BlockTable>();
  std::lock_guard<std::mutex> guard(table.Lock);
  table.Blocks.insert(block);
  return block;
}

void* GlobalLock(HGLOBAL handle) {
  BlockTable& table = ProcessWide<BlockTable>();
  std::lock_guard<std::mutex> guard(table.Lock);
  Block* block = BlockOf(table, handle);
  if (!block) return nullptr;
  ++block->Locks;
  return block->Memory;
}

BOOL GlobalUnlock(HGLOBAL handle) {
  BlockTable& table = ProcessWide<BlockTable>();
  std::lock_guard<std::mutex> guard(table.Lock);
  Block* block = BlockOf(table, handle);
  if (!block) return FALSE;
  if (block->Locks == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  // While other locks remain the call answers TRUE. The last unlock answers FALSE with
  // ERROR_SUCCESS, so callers must read the last error to tell it apart from a failure.
  if (--block->Locks > 0) return TRUE;
  SetLastError(ERROR_SUCCESS);
  return FALSE;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
  BlockTable& table = ProcessWide<BlockTable>();
  std::lock_guard<std::mutex> guard(table.Lock);
  Block* block = BlockOf(table, handle);
  // A handle that could not be freed is handed back; null means success.
  if (!block) return handle;
  table.Blocks.erase(block);
  std::free(block->Memory);
  delete block;
  return nullptr;
}

int MulDiv(int number, int numerator, int denominator) {
  // Division by zero answers -1, which is the same value used for overflow.
  if (denominator == 0) return -1;
  const int64_t product = static_cast<int64_t>(number) * numerator;
  const int64_t divisor = denominator;
  // Rounds half away from zero by adding half the divisor to the magnitudes before dividing.
  // MulDiv(5, 1, 2) gives (5 + 1) / 2 = 3, and MulDiv(-5, 1, 2) gives -3.
  const int64_t magnitude = ((product < 0 ? -product : product) + (divisor < 0 ? -divisor : divisor) / 2) /
                            (divisor < 0 ? -divisor : divisor);
  const int64_t result = (product < 0) != (divisor < 0) ? -magnitude : magnitude;
  // A result that does not fit in an int answers -1.
  if (result > INT32_MAX || result < INT32_MIN) return -1;
  return static_cast<int>(result);
}
