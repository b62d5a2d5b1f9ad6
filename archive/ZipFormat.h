// The zip records as the archive reads and writes them: signatures, the
// general purpose flags and methods it knows, and each record's size with the
// offsets of its fields, counted from the record's signature.
#pragma once

#include <cstdint>

// The general purpose flags that the archive reads and sets.
constexpr uint16_t kZipFlagEncrypted = 0x0001;
constexpr uint16_t kZipFlagDeflateOption = 0x0006;
constexpr uint16_t kZipFlagCheckFromTime = 0x0008;
// Set by other tools: the name is UTF-8. Its entry's name is the GBK text of it.
constexpr uint16_t kZipFlagUtf8Name = 0x0800;

constexpr uint32_t kZipLocalSignature = 0x04034B50;
constexpr uint32_t kZipCentralSignature = 0x02014B50;
constexpr uint32_t kZipEndSignature = 0x06054B50;
constexpr uint32_t kZipDescriptorSignature = 0x08074B50;
constexpr int kZipSignatureSize = 4;

constexpr uint16_t kZipMethodStored = 0;
constexpr uint16_t kZipMethodDeflated = 8;

// A size or offset of this value says that the real one stands in ZIP64 form.
constexpr uint32_t kZip64Marker = 0xFFFFFFFF;

// The local record; its name, extra field and stored bytes follow.
constexpr int kZipLocalSize = 30;
constexpr int kZipLocalVersion = 4;
constexpr int kZipLocalFlags = 6;
constexpr int kZipLocalMethod = 8;
constexpr int kZipLocalTime = 10;
constexpr int kZipLocalDate = 12;
constexpr int kZipLocalCrc = 14;
constexpr int kZipLocalCompressedSize = 18;
constexpr int kZipLocalUncompressedSize = 22;
constexpr int kZipLocalNameLength = 26;
constexpr int kZipLocalExtraLength = 28;

// The central record; its name, extra field and comment follow. Its bytes
// from kZipCentralVersion on repeat the local record's from kZipLocalVersion
// to its end.
constexpr int kZipCentralSize = 46;
constexpr int kZipCentralMadeBy = 4;
constexpr int kZipCentralVersion = 6;
constexpr int kZipCentralFlags = 8;
constexpr int kZipCentralMethod = 10;
constexpr int kZipCentralTime = 12;
constexpr int kZipCentralDate = 14;
constexpr int kZipCentralCrc = 16;
constexpr int kZipCentralCompressedSize = 20;
constexpr int kZipCentralUncompressedSize = 24;
constexpr int kZipCentralNameLength = 28;
constexpr int kZipCentralExtraLength = 30;
constexpr int kZipCentralCommentLength = 32;
constexpr int kZipCentralAttributes = 38;
constexpr int kZipCentralLocalOffset = 42;

// The end record; the archive's comment follows, at most kZipMaxComment bytes.
constexpr int kZipEndSize = 22;
constexpr int kZipEndDisk = 4;
constexpr int kZipEndDirectoryDisk = 6;
constexpr int kZipEndEntriesOnDisk = 8;
constexpr int kZipEndEntries = 10;
constexpr int kZipEndDirectorySize = 12;
constexpr int kZipEndDirectoryOffset = 16;
constexpr int kZipEndCommentLength = 20;
constexpr int kZipMaxComment = 0xFFFF;
