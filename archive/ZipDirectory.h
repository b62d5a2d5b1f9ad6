// The central directory of an archive as the end record at the end of its
// stream describes it: where each entry's local record stands, with the
// CRC-32 and sizes of its central record. Loading asks it for records that do
// not tell their own sizes (data descriptors), and whether a walk that met
// something unknown has found every entry.
#pragma once

#include <cstdint>
#include <vector>

#include "rtl/Stream.h"

// What one central record says of its entry: where its local record starts
// in the stream (the record's offset moved by where the archive begins), and
// the CRC-32 and sizes that a local record kept elsewhere.
struct TZipCentralSizes {
  int64_t LocalPosition;
  uint32_t Crc32;
  uint32_t CompressedSize;
  uint32_t UncompressedSize;
};

// Read on first use. One thread at a time; the stream is borrowed, must
// outlive the directory, and stands where it stood after every call.
class TZipDirectory {
 public:
  TZipDirectory(TStream* stream, int64_t archiveStart) : FStream(stream), FStart(archiveStart) {}

  // The entry whose local record starts at that stream position, lent for
  // as long as the directory lives; nullptr when the stream holds no
  // directory that hangs together, or it lists no such record.
  // EZipFileException when the directory is in ZIP64 form.
  const TZipCentralSizes* Find(int64_t localPosition);
  // The number of entries the directory lists; -1 when there is none.
  int64_t Count();

 private:
  void Read();
  bool ReadFromEnd();
  bool ReadCentral(int64_t endPosition, const uint8_t* end, bool zip64Locator);

  TStream* FStream;
  int64_t FStart;
  bool FRead = false;
  int64_t FCount = -1;
  std::vector<TZipCentralSizes> FEntries;
};
