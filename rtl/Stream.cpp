/*
 * Implements the streams declared in rtl/Stream.h. TStream's size, exact-buffer and copy helpers
 * are built on the virtual Read, Write and Seek. The two memory streams share ReadMemory,
 * SeekMemory and EndInMemory: TMemoryStream keeps its bytes in one malloc'd block, and
 * TStringStream keeps them in a std::string. Block sizes are checked against the process-wide
 * MemoryBlockLimit, so an oversized request raises std::bad_alloc before anything is allocated.
 */
#include "rtl/Stream.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "rtl/Exceptions.h"
#include "rtl/FileStream.h"

namespace {

std::atomic<int64_t> memoryBlockLimit{PTRDIFF_MAX};

// Where count bytes written at position into a block of memory end.
int64_t EndInMemory(int64_t position, int32_t count) {
  // Comparing against limit minus count keeps the sum itself from overflowing. Callers return
  // earlier on a count of 0 or less. With limit 100: position 95 and count 10 raise, while
  // position 90 and count 10 give 100.
  if (position > MemoryBlockLimit() - count) throw std::bad_alloc();
  return position + count;
}

}  // namespace

int64_t MemoryBlockLimit() { return memoryBlockLimit.load(std::memory_order_relaxed); }

int64_t SetMemoryBlockLimit(int64_t limit) { return memoryBlockLimit.exchange(limit, std::memory_order_relaxed); }

size_t MemoryBlockSize(int64_t size) {
  if (size < 0 || size > MemoryBlockLimit()) throw std::bad_alloc();
  return static_cast<size_t>(size);
}

// This finds the size with three seeks and puts the position back; the memory streams override it
// with their stored size.
int64_t TStream::Size() {
  int64_t position = Seek(0, TSeekOrigin::soCurrent);
  int64_t size = Seek(0, TSeekOrigin::soEnd);
  Seek(position, TSeekOrigin::soBeginning);
  return size;
}

void TStream::SetSize(int64_t) {}

void TStream::ReadBuffer(void* buffer, int32_t count) {
  if (count != 0 && Read(buffer, count) != count) throw EReadError(SReadError);
}

void TStream::WriteBuffer(const void* buffer, int32_t count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError(SWriteError);
}

int64_t TStream::CopyFrom(TStream* source, int64_t count) {
  constexpr int32_t kBufferSize = 0xF000;
  // A count of 0 rewinds source and copies all of it; any other count starts at source's current
  // position.
  if (count == 0) {
    source->SetPosition(0);
    count = source->Size();
  }
  int64_t copied = count;
  char buffer[kBufferSize];
  while (count > 0) {
    // A count of 100000 moves 61440 bytes, then 38560, and n always fits int32_t.
    int32_t n = static_cast<int32_t>(std::min<int64_t>(count, kBufferSize));
    source->ReadBuffer(buffer, n);
    WriteBuffer(buffer, n);
    count -= n;
  }
  return copied;
}

int32_t ReadMemory(const char* data, int64_t size, int64_t& position, void* buffer, int32_t count) {
  // A position made negative or past the end by Seek reads nothing and returns 0, with no error.
  if (count <= 0 || position < 0 || position >= size) return 0;
  const int32_t n = static_cast<int32_t>(std::min<int64_t>(count, size - position));
  std::memcpy(buffer, data + position, n);
  position += n;
  return n;
}

int64_t SeekMemory(int64_t size, int64_t& position, int64_t offset, TSeekOrigin origin) {
  switch (origin) {
    case TSeekOrigin::soBeginning: position = offset; break;
    case TSeekOrigin::soCurrent: position += offset; break;
    case TSeekOrigin::soEnd: position = size + offset; break;
  }
  return position;
}

TMemoryStream::~TMemoryStream() { std::free(FMemory); }

int32_t TMemoryStream::Read(void* buffer, int32_t count) {
  return ReadMemory(FMemory, FSize, FPosition, buffer, count);
}

int32_t TMemoryStream::Write(const void* buffer, int32_t count) {
  if (count <= 0 || FPosition < 0) return 0;
  const int64_t end = EndInMemory(FPosition, count);
  if (end > FSize) {
    // Capacity grows to end, or to a quarter more than before (capped at the limit) when that is
    // larger. Capacity 1000 with end 1001 gives 1250; capacity 0 with end 5 gives 5.
    if (end > FCapacity) SetCapacity(std::max(end, std::min(FCapacity + FCapacity / 4, MemoryBlockLimit())));
    FSize = end;
  }
  std::memcpy(FMemory + FPosition, buffer, count);
  FPosition = end;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  return SeekMemory(FSize, FPosition, offset, origin);
}

void TMemoryStream::SetSize(int64_t size) {
  if (size < 0) size = 0;
  SetCapacity(size);
  FSize = size;
  if (FPosition > size) FPosition = size;
}

void TMemoryStream::SetCapacity(int64_t capacity) {
  // A capacity of 0 frees the block rather than passing 0 to realloc.
  if (capacity == FCapacity) return;
  if (capacity == 0) {
    std::free(FMemory);
    FMemory = nullptr;
  } else {
    char* grown = static_cast<char*>(std::realloc(FMemory, MemoryBlockSize(capacity)));
    if (!grown) throw std::bad_alloc();
    FMemory = grown;
  }
  FCapacity = capacity;
}

void TMemoryStream::Clear() {
  SetCapacity(0);
  FSize = 0;
  FPosition = 0;
}

void TMemoryStream::Exchange(TMemoryStream& other) {
  std::swap(FMemory, other.FMemory);
  std::swap(FSize, other.FSize);
  std::swap(FPosition, other.FPosition);
  std::swap(FCapacity, other.FCapacity);
}

void TMemoryStream::LoadFromStream(TStream* stream) {
  stream->SetPosition(0);
  int64_t size = stream->Size();
  SetSize(size);
  InPieces(size, [&](int64_t at, int32_t n) { stream->ReadBuffer(FMemory + at, n); });
  // Leaves the position at 0, ready to read the loaded bytes; SaveToStream neither uses nor moves
  // FPosition.
  FPosition = 0;
}

void TMemoryStream::SaveToStream(TStream* stream) {
  InPieces(FSize, [&](int64_t at, int32_t n) { stream->WriteBuffer(FMemory + at, n); });
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&file);
}

void TMemoryStream::SaveToFile(const std::string& fileName) {
  TFileStream file(fileName, fmCreate);
  SaveToStream(&file);
}

int32_t TStringStream::Read(void* buffer, int32_t count) {
  return ReadMemory(FData.data(), Size(), FPosition, buffer, count);
}

int32_t TStringStream::Write(const void* buffer, int32_t count) {
  if (count <= 0 || FPosition < 0) return 0;
  const int64_t end = EndInMemory(FPosition, count);
  // The string only grows here; resize fills any gap before FPosition with zero bytes.
  if (end > Size()) FData.resize(static_cast<size_t>(end));
  std::memcpy(FData.data() + FPosition, buffer, count);
  FPosition = end;
  return count;
}

int64_t TStringStream::Seek(int64_t offset, TSeekOrigin origin) {
  return SeekMemory(Size(), FPosition, offset, origin);
}

void TStringStream::SetSize(int64_t size) {
  FData.resize(MemoryBlockSize(std::max<int64_t>(size, 0)));
  if (FPosition > Size()) FPosition = Size();
}
