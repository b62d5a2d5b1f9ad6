/*
 * Serves reads at any offset by splitting them at 64 KiB page boundaries, copying from pages that
 * Page loads from the file on first use.
 */
#include "RateIntf/PagedFile.h"

#include <algorithm>
#include <cstring>

#include "rtl/Exceptions.h"
#include "rtl/Stream.h"

TPagedFile::TPagedFile(TFileStream* file) : FFile(file), FSize(file->Size()) {
  // Rounds up: 65537 bytes take two pages, the second one byte long.
  const int64_t pages = FSize / kPageSize + (FSize % kPageSize != 0);
  // A page table that memory cannot hold is refused, not cut short.
  MemoryBlockSize(pages * static_cast<int64_t>(sizeof(FPages[0])));
  FPages.resize(static_cast<size_t>(pages));
}

const char* TPagedFile::Page(int64_t index) {
  std::unique_ptr<char[]>& page = FPages[static_cast<size_t>(index)];
  if (!page) {
    const int64_t start = index * kPageSize;
    const int32_t size = static_cast<int32_t>(std::min(kPageSize, FSize - start));
    std::unique_ptr<char[]> bytes(new char[size]);
    FFile->SetPosition(start);
    FFile->ReadBuffer(bytes.get(), size);
    // Kept only after the read succeeds, so a page whose read fails stays empty and is read again
    // next time.
    page = std::move(bytes);
  }
  return page.get();
}

void TPagedFile::Read(int64_t offset, void* buffer, int32_t count) {
  // Subtracting keeps offset plus count from overflowing: with FSize 100 and count 10, offset 91
  // throws.
  if (count < 0 || offset < 0 || offset > FSize - count) throw EReadError(SReadError);
  char* out = static_cast<char*>(buffer);
  while (count > 0) {
    const int64_t index = offset / kPageSize;
    const int32_t at = static_cast<int32_t>(offset - index * kPageSize);
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(count, kPageSize - at));
    std::memcpy(out, Page(index) + at, n);
    out += n;
    offset += n;
    count -= n;
  }
}
