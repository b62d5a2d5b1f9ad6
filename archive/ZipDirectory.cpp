#include "archive/ZipDirectory.h"

#include <algorithm>
#include <string>

#include "archive/QuarnZipFile.h"
#include "archive/ZipRecordIO.h"

namespace {

constexpr int kEndSize = 22;
constexpr int kMaxCommentLength = 0xFFFF;
constexpr int kCentralSize = 46;
constexpr int kZip64LocatorSize = 20;
constexpr uint32_t kZip64LocatorSignature = 0x07064B50;
constexpr uint32_t kZip64Marker = 0xFFFFFFFF;

// Puts the stream back where it stood when the scope ends.
class KeepPosition {
 public:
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
  return found != FEntries.end() && found->LocalPosition == localPosition ? &*found : nullptr;
}

int64_t TZipDirectory::Count() {
  Read();
  return FCount;
}

void TZipDirectory::Read() {
  if (FRead) return;
  FRead = true;
  KeepPosition keep(FStream);
  if (!ReadFromEnd()) {
    FEntries.clear();
    FCount = -1;
  }
}

// The last end record whose comment reaches exactly to the end of the stream:
// a signature met inside a comment does not end there.
bool TZipDirectory::ReadFromEnd() {
  const int64_t size = FStream->Size();
  const int64_t from = std::max(FStart, size - kEndSize - kMaxCommentLength);
  if (size - from < kEndSize) return false;
  FStream->SetPosition(from);
  const std::string tail = ReadRecordString(FStream, static_cast<uint32_t>(size - from));
  const auto* bytes = reinterpret_cast<const uint8_t*>(tail.data());
  for (int64_t at = static_cast<int64_t>(tail.size()) - kEndSize; at >= 0; --at) {
    const uint8_t* end = bytes + at;
    if (GetLE32(end) != kZipEndSignature || at + kEndSize + GetLE16(end + 20) != static_cast<int64_t>(tail.size()))
      continue;
    const bool locator = at >= kZip64LocatorSize && GetLE32(end - kZip64LocatorSize) == kZip64LocatorSignature;
    return ReadCentral(from + at, end, locator);
  }
  return false;
}

// Offsets in the records count from where the writer began the archive; the
// directory's own place tells how far that lies from the stream's start.
bool TZipDirectory::ReadCentral(int64_t endPosition, const uint8_t* end, bool zip64Locator) {
  const uint32_t directorySize = GetLE32(end + 12), directoryOffset = GetLE32(end + 16);
  if (zip64Locator || directorySize == kZip64Marker || directoryOffset == kZip64Marker) RaiseZipError(SZipZip64);
  const uint16_t entries = GetLE16(end + 10);
  if (GetLE16(end + 4) != 0 || GetLE16(end + 6) != 0 || GetLE16(end + 8) != entries) return false;
  const int64_t directoryStart = endPosition - directorySize;
  if (directoryStart < FStart) return false;
  const int64_t shift = directoryStart - directoryOffset;
  FStream->SetPosition(directoryStart);
  const std::string records = ReadRecordString(FStream, directorySize);
  const auto* bytes = reinterpret_cast<const uint8_t*>(records.data());
  size_t at = 0;
  for (uint16_t i = 0; i < entries; ++i) {
    const uint8_t* record = bytes + at;
    if (records.size() - at < kCentralSize || GetLE32(record) != kZipCentralSignature) return false;
    const uint32_t compressed = GetLE32(record + 20), uncompressed = GetLE32(record + 24);
    const uint32_t offset = GetLE32(record + 42);
    if (compressed == kZip64Marker || uncompressed == kZip64Marker || offset == kZip64Marker)
      RaiseZipError(SZipZip64);
    FEntries.push_back({shift + offset, GetLE32(record + 16), compressed, uncompressed});
    at += kCentralSize + GetLE16(record + 28) + GetLE16(record + 30) + GetLE16(record + 32);
    if (at > records.size()) return false;
  }
  std::sort(FEntries.begin(), FEntries.end(),
            [](const TZipCentralSizes& a, const TZipCentralSizes& b) { return a.LocalPosition < b.LocalPosition; });
  FCount = entries;
  return true;
}
