/*
 * Loads the end record and central directory of a zip archive on first use, so that the CRC-32 and
 * sizes of each entry can be found by where its local record starts. Find and Count both go
 * through Read, which loads once and restores the stream's position afterwards. ReadFromEnd finds
 * the end record in the stream's tail and hands it to ReadCentral. ReadCentral fills FEntries and
 * sorts them by position, so that Find can binary-search them.
 */
#include "archive/ZipDirectory.h"

#include <algorithm>
#include <string>

#include "archive/QuarnZipFile.h"
#include "archive/ZipFormat.h"
#include "archive/ZipRecordIO.h"
#include "rtl/LittleEndian.h"

namespace {

constexpr int kZip64LocatorSize = 20;
constexpr uint32_t kZip64LocatorSignature = 0x07064B50;

// Puts the stream back where it stood when the scope ends.
class KeepPosition {
 public:
  // The position is restored in the destructor, so it comes back even when a read raises partway.
  explicit KeepPosition(TStream* stream) : FStream(stream), FPosition(stream->Position()) {}
  ~KeepPosition() { FStream->SetPosition(FPosition); }
  KeepPosition(const KeepPosition&) = delete;
  KeepPosition& operator=(const KeepPosition&) = delete;

 private:
  TStream* FStream;
  int64_t FPosition;
};

}  // namespace

const TZipCentralSizes* TZipDirectory::Find(int64_t localPosition) {
  Read();
  const auto found = std::lower_bound(
      FEntries.begin(), FEntries.end(), localPosition,
      [](const TZipCentralSizes& entry, int64_t position) { return entry.LocalPosition < position; });
  // lower_bound yields the first entry not below the position, so equality must still be checked.
  // Among entries sharing a position, which one is returned is unspecified, because the sort is
  // not stable.
  return found != FEntries.end() && found->LocalPosition == localPosition ? &*found : nullptr;
}

int64_t TZipDirectory::Count() {
  Read();
  return FCount;
}

void TZipDirectory::Read() {
  if (FRead) return;
  // Set before loading, so a directory that failed or raised is never read again.
  FRead = true;
  KeepPosition keep(FStream);
  if (!ReadFromEnd()) {
    // ReadCentral may already have pushed some entries before failing. They are dropped so that
    // Find answers nullptr.
    FEntries.clear();
    FCount = -1;
  }
}

// The last end record whose comment reaches exactly to the end of the stream,
// so that a signature met inside a comment does not count; failing that, as
// unzip and Python take it, the last one whose comment fits in the stream
// (bytes added after the archive).
bool TZipDirectory::ReadFromEnd() {
  const int64_t size = FStream->Size();
  // An end record with the longest comment starts kZipEndSize + kZipMaxComment bytes before the
  // end, and the search never reaches back before FStart. For a 100-byte stream with FStart 0,
  // from = max(0, 100 - 22 - 65535) = 0.
  const int64_t from = std::max(FStart, size - kZipEndSize - kZipMaxComment);
  if (size - from < kZipEndSize) return false;
  FStream->SetPosition(from);
  const std::string tail = ReadRecordString(FStream, static_cast<uint32_t>(size - from));
  const auto* bytes = reinterpret_cast<const uint8_t*>(tail.data());
  const auto tailSize = static_cast<int64_t>(tail.size());
  int64_t found = -1;
  // The scan runs backwards from the last place where a whole end record fits.
  for (int64_t at = tailSize - kZipEndSize; at >= 0; --at) {
    if (GetLE<uint32_t>(bytes + at) != kZipEndSignature) continue;
    const int64_t reach = at + kZipEndSize + GetLE<uint16_t>(bytes + at + kZipEndCommentLength);
    if (reach == tailSize) {
      found = at;
      break;
    }
    // Only the first fitting record met, which is the latest in the stream, is kept as the
    // fallback. For example, with tailSize 40 and 10 bytes appended, a record at 8 with no comment
    // reaches 30, which is short of 40.
    if (reach < tailSize && found < 0) found = at;
  }
  if (found < 0) return false;
  // A ZIP64 locator would sit directly before the end record.
  const bool locator =
      found >= kZip64LocatorSize && GetLE<uint32_t>(bytes + found - kZip64LocatorSize) == kZip64LocatorSignature;
  return ReadCentral(from + found, bytes + found, locator);
}

// Offsets in the records count from where the writer began the archive; the
// directory's own place tells how far that lies from the stream's start.
bool TZipDirectory::ReadCentral(int64_t endPosition, const uint8_t* end, bool zip64Locator) {
  const uint32_t directorySize = GetLE<uint32_t>(end + kZipEndDirectorySize);
  const uint32_t directoryOffset = GetLE<uint32_t>(end + kZipEndDirectoryOffset);
  // ZIP64 raises rather than returning false, so Find and Count throw instead of reporting no
  // directory.
  if (zip64Locator || directorySize == kZip64Marker || directoryOffset == kZip64Marker) RaiseZipError(SZipZip64);
  const uint16_t entries = GetLE<uint16_t>(end + kZipEndEntries);
  // Archives spread over several disks are treated as having no directory.
  if (GetLE<uint16_t>(end + kZipEndDisk) != 0 || GetLE<uint16_t>(end + kZipEndDirectoryDisk) != 0 ||
      GetLE<uint16_t>(end + kZipEndEntriesOnDisk) != entries)
    return false;
  // The directory is taken to end exactly where the end record begins. With the end record at
  // 1000, a size of 200 and a stored offset of 700, the start is 800 and the shift is 100.
  const int64_t directoryStart = endPosition - directorySize;
  if (directoryStart < FStart) return false;
  const int64_t shift = directoryStart - directoryOffset;
  FStream->SetPosition(directoryStart);
  const std::string records = ReadRecordString(FStream, directorySize);
  const auto* bytes = reinterpret_cast<const uint8_t*>(records.data());
  size_t at = 0;
  for (uint16_t i = 0; i < entries; ++i) {
    const uint8_t* record = bytes + at;
    if (records.size() - at < kZipCentralSize || GetLE<uint32_t>(record) != kZipCentralSignature) return false;
    const uint32_t compressed = GetLE<uint32_t>(record + kZipCentralCompressedSize);
    const uint32_t uncompressed = GetLE<uint32_t>(record + kZipCentralUncompressedSize);
    const uint32_t offset = GetLE<uint32_t>(record + kZipCentralLocalOffset);
    if (compressed == kZip64Marker || uncompressed == kZip64Marker || offset == kZip64Marker)
      RaiseZipError(SZipZip64);
    FEntries.push_back({shift + offset, GetLE<uint32_t>(record + kZipCentralCrc), compressed, uncompressed});
    at += kZipCentralSize + GetLE<uint16_t>(record + kZipCentralNameLength) +
          GetLE<uint16_t>(record + kZipCentralExtraLength) + GetLE<uint16_t>(record + kZipCentralCommentLength);
    // A record whose name, extra field or comment runs past the directory fails the whole read.
    if (at > records.size()) return false;
  }
  // Find's binary search needs the entries in position order.
  std::sort(FEntries.begin(), FEntries.end(),
            [](const TZipCentralSizes& a, const TZipCentralSizes& b) { return a.LocalPosition < b.LocalPosition; });
  FCount = entries;
  return true;
}
