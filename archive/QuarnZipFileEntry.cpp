// TZipFileEntry: one entry's records, its stored bytes, and the road between
// plain and stored bytes (CRC-32, deflate, encryption and back).
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "archive/ByteViewStream.h"
#include "archive/QuarnZipEnc.h"
#include "archive/QuarnZipFile.h"
#include "archive/ZipDirectory.h"
#include "archive/ZipFormat.h"
#include "archive/ZipNameText.h"
#include "archive/ZipRecordIO.h"
#include "archive/ZlibStreams.h"
#include "rtl/Assert.h"
#include "rtl/FileStream.h"
#include "rtl/LittleEndian.h"
#include "rtl/Object.h"

namespace {

constexpr const char* kUnit = "QuarnZipFile";
constexpr const char* kAssertionFailure = "Assertion failure";
constexpr int kLineOpenDecryptStream = 795;
constexpr int kLineOpenEncryptStream = 816;
constexpr int kLineReadCentral = 1263;
constexpr int kLineReadTrailer = 1300;
constexpr int kLineLoadFromStream = 1334;
constexpr int kLineReadLocal = 1353;
constexpr int kLineWriteCentral = 1404;
constexpr int kLineWriteTrailer = 1424;
constexpr int kLineWriteLocal = 1448;
constexpr int kLineSaveToStream = 1499;

// CRC-32, compressed and uncompressed size, as the local record holds them:
// what a trailer or a data descriptor repeats.
constexpr int kSizesLength = 12;
constexpr int kTrailerSize = 16;
constexpr int kDescriptorSize = 16;
constexpr int kZip64DescriptorSize = 24;

constexpr uint16_t kVersion20 = 20;

// What an entry never given data holds: an empty deflate stream, which every
// reader takes for empty data.
const std::string kEmptyDeflateStream("\x03\x00", 2);

// zlib's level for a level code; codes above 12 take zlib's default.
int ZlibLevel(uint8_t code) {
  switch (code) {
    case 0: return Z_NO_COMPRESSION;
    case 1: return Z_BEST_SPEED;
    case 2: return Z_DEFAULT_COMPRESSION;
    case 3: return Z_BEST_COMPRESSION;
    default: return code <= 12 ? code - 3 : Z_DEFAULT_COMPRESSION;
  }
}

void RequireStream(TStream* stream, int line) { Assert(stream != nullptr, kAssertionFailure, kUnit, line); }

ObjPtr<TZipEncryptStream> OpenEncryptStream(TStream* dest, uint32_t check, const std::string& password) {
  RequireStream(dest, kLineOpenEncryptStream);
  return ObjPtr<TZipEncryptStream>(New<TZipEncryptStream>(dest, check, password));
}

// The decrypting reader with its header verified, or nothing when the header
// does not match the password.
ObjPtr<TZipDecryptStream> OpenDecryptStream(TStream* source, uint32_t check, const std::string& password) {
  RequireStream(source, kLineOpenDecryptStream);
  ObjPtr<TZipDecryptStream> reader(New<TZipDecryptStream>(source, check, password));
  if (!reader->VerifyHeader()) reader.reset();
  return reader;
}

// Plain bytes are made in a string or a memory stream, grown as they come out;
// the bytes already there stay. A memory stream grows without zeroing.
char* GrowTo(std::string& plain, size_t size) {
  plain.resize(size);
  return plain.data();
}

char* GrowTo(TMemoryStream& plain, size_t size) {
  plain.SetSize(static_cast<int64_t>(size));
  return static_cast<char*>(plain.Memory());
}

uint32_t PlainCrc32(const std::string& plain) { return StringCrc32(plain); }
uint32_t PlainCrc32(TMemoryStream& plain) { return BufferCrc32(plain.Memory(), static_cast<size_t>(plain.Size())); }

bool IsRecordSignature(uint32_t word) {
  return word == kZipLocalSignature || word == kZipCentralSignature || word == kZipEndSignature;
}

}  // namespace

TZipFileEntry::TZipFileEntry(TZipFile* owner) : FOwner(owner), FLevel(owner->Level()) {
  std::memset(FLocalHeader, 0, kZipLocalSize);
  PutLE<uint32_t>(FLocalHeader, kZipLocalSignature);
  PutLE<uint16_t>(FLocalHeader + kZipLocalVersion, kVersion20);
  PutLE<uint16_t>(FLocalHeader + kZipLocalMethod, kZipMethodDeflated);
  FData = kEmptyDeflateStream;
  PutLE<uint32_t>(FLocalHeader + kZipLocalCompressedSize, static_cast<uint32_t>(FData.size()));
  std::memset(FCentralRecord, 0, kZipCentralSize);
  PutLE<uint32_t>(FCentralRecord, kZipCentralSignature);
  PutLE<uint16_t>(FCentralRecord + kZipCentralMadeBy, kVersion20);
  SyncCentralWithLocal();
}

TZipFileEntry::TZipFileEntry(TZipFile* owner, const std::string& name, uint32_t attributes, TDateTime time)
    : TZipFileEntry(owner) {
  FName = ToZipName(name);
  if (std::fabs(time) < 1e-12) time = Now();
  SetDateTime(time);
  PutLE<uint16_t>(FLocalHeader + kZipLocalNameLength, static_cast<uint16_t>(FName.size()));
  SyncCentralWithLocal();
  PutLE<uint32_t>(FCentralRecord + kZipCentralAttributes, attributes);
}

uint16_t TZipFileEntry::Flags() const { return GetLE<uint16_t>(FLocalHeader + kZipLocalFlags); }
uint16_t TZipFileEntry::Method() const { return GetLE<uint16_t>(FLocalHeader + kZipLocalMethod); }
uint32_t TZipFileEntry::Attributes() { return GetLE<uint32_t>(FCentralRecord + kZipCentralAttributes); }
int32_t TZipFileEntry::CompressedSize() {
  return static_cast<int32_t>(GetLE<uint32_t>(FLocalHeader + kZipLocalCompressedSize));
}
uint32_t TZipFileEntry::CRC32() { return GetLE<uint32_t>(FLocalHeader + kZipLocalCrc); }
bool TZipFileEntry::Encrypted() { return Flags() & kZipFlagEncrypted; }

int32_t TZipFileEntry::UncompressedSize() {
  return static_cast<int32_t>(GetLE<uint32_t>(FLocalHeader + kZipLocalUncompressedSize));
}

void TZipFileEntry::SetAttributes(uint32_t value) { PutLE<uint32_t>(FCentralRecord + kZipCentralAttributes, value); }

TDateTime TZipFileEntry::DateTime() {
  return FileDateToDateTime(static_cast<uint32_t>(GetLE<uint16_t>(FLocalHeader + kZipLocalDate)) << 16 |
                            GetLE<uint16_t>(FLocalHeader + kZipLocalTime));
}

void TZipFileEntry::SetDateTime(TDateTime value) {
  const uint32_t packed = DateTimeToFileDate(value);
  PutLE<uint16_t>(FLocalHeader + kZipLocalTime, static_cast<uint16_t>(packed));
  PutLE<uint16_t>(FLocalHeader + kZipLocalDate, static_cast<uint16_t>(packed >> 16));
}

std::string TZipFileEntry::OwnerPassword() const { return FOwner ? FOwner->Password() : std::string(); }

bool TZipFileEntry::OwnerHasPassword() const { return !OwnerPassword().empty(); }

void TZipFileEntry::SyncCentralWithLocal() {
  std::memcpy(FCentralRecord + kZipCentralVersion, FLocalHeader + kZipLocalVersion, kZipLocalSize - kZipLocalVersion);
}

// Never hand out or write back bytes that may not be the entry's.
void TZipFileEntry::RequireKnownData() const {
  if (FDataUnknown) RaiseZipErrorFmt(SZipSizesUnknown, FName);
}

// Streams move at most 2 GB in one call; more would fail late, half written.
void TZipFileEntry::RequireHoldableSize(uint32_t size) const {
  if (size > INT32_MAX) RaiseZipErrorFmt(SZipEntryTooLarge, FName);
}

void TZipFileEntry::CheckExtractable() const {
  if (!FNameFaithful || !IsCodePageText(FName)) RaiseZipErrorFmt(SZipUnsafeName, FName, std::string(SZipNameNotText));
  RequireHoldableSize(GetLE<uint32_t>(FLocalHeader + kZipLocalUncompressedSize));
}

// A name flagged as UTF-8, or one that Info-ZIP's Unicode path field gives,
// becomes the system's text; the record keeps its own bytes to be written
// back, so that nothing of a name is lost by a load and a save.
void TZipFileEntry::TakeName(std::string recordName, uint16_t recordFlags, const std::string& extra) {
  std::string utf8;
  if (recordFlags & kZipFlagUtf8Name) {
    utf8 = recordName;
  } else if (!UnicodePathField(extra, recordName, utf8)) {
    FName = std::move(recordName);
    FRecordName.clear();
    FNameFaithful = true;
    return;
  }
  FName = Utf8NameAsText(utf8, FNameFaithful);
  FRecordName = std::move(recordName);
}

bool TZipFileEntry::SizesFromDirectory(int64_t localPosition, uint8_t* header) const {
  TZipDirectory* directory = FOwner ? FOwner->Directory() : nullptr;
  const TZipCentralSizes* sizes = directory ? directory->Find(localPosition) : nullptr;
  if (!sizes) return false;
  PutLE<uint32_t>(header + kZipLocalCrc, sizes->Crc32);
  PutLE<uint32_t>(header + kZipLocalCompressedSize, sizes->CompressedSize);
  PutLE<uint32_t>(header + kZipLocalUncompressedSize, sizes->UncompressedSize);
  return true;
}

// Writers that cannot wait for the CRC-32 (flags bit 3) check the header
// against the modification time instead.
uint32_t TZipFileEntry::CheckValue() const {
  if (Flags() & kZipFlagCheckFromTime)
    return static_cast<uint32_t>(GetLE<uint16_t>(FLocalHeader + kZipLocalTime)) << 16;
  return GetLE<uint32_t>(FLocalHeader + kZipLocalCrc);
}

void TZipFileEntry::LevelFromFlags() {
  if (Method() != kZipMethodDeflated) {
    FLevel = 4;
    return;
  }
  switch (Flags() & kZipFlagDeflateOption) {
    case 0: FLevel = 2; break;
    case 2: FLevel = 3; break;
    default: FLevel = 1; break;
  }
}

std::string TZipFileEntry::Encrypt(const std::string& bytes) const {
  TStringStream out;
  int32_t written;
  {
    auto writer = OpenEncryptStream(&out, CheckValue(), OwnerPassword());
    written = writer->Write(bytes.data(), static_cast<int32_t>(bytes.size()));
  }
  if (written != static_cast<int32_t>(bytes.size())) RaiseZipError(SZipCompressError);
  return out.DataString();
}

std::string TZipFileEntry::RawDeflate(const std::string& bytes) const {
  TStringStream out;
  TCompressionStream compressor(&out, ZlibLevel(FLevel));
  compressor.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
  compressor.Finish();
  return out.DataString();
}

// Inflates size bytes from raw into plain, with their CRC-32; false when the
// data ends short of them. The output starts at a size that the data can
// plausibly back and grows only as data really comes out, so a declared size
// far beyond the data costs no memory. Each piece is summed while it is
// still in the cache.
template <class Out>
bool TZipFileEntry::RawInflate(TStream* raw, int64_t rawSize, uint32_t size, Out& plain, uint32_t& crc) const {
  constexpr size_t kPiece = 0x40000;
  TDecompressionStream inflater(raw);
  char* out = nullptr;
  size_t have = 0, room = 0;
  crc = 0;
  const size_t initial = std::max<size_t>(rawSize * 16, 0x10000);
  while (have < size) {
    if (have == room) out = GrowTo(plain, room = std::min<size_t>(size, std::max(initial, room * 2)));
    const size_t want = std::min(room - have, kPiece);
    const int32_t n = inflater.Read(out + have, static_cast<int32_t>(want));
    if (n == 0) return false;
    crc = static_cast<uint32_t>(crc32_z(crc, reinterpret_cast<const Bytef*>(out + have), n));
    have += n;
  }
  return true;
}

// The encrypted flag follows what is stored, so that the entry reads its own
// data back before and after a save, whatever the password is by then.
void TZipFileEntry::SetData(const std::string& plain) {
  // Streams move at most 2 GB in one call; more would be cut short unseen.
  CheckFieldFits(plain.size(), INT32_MAX, "数据长度");
  PutLE<uint32_t>(FLocalHeader + kZipLocalCrc, StringCrc32(plain));
  PutLE<uint32_t>(FLocalHeader + kZipLocalUncompressedSize, static_cast<uint32_t>(plain.size()));
  const bool encrypt = OwnerHasPassword();
  switch (Method()) {
    case kZipMethodStored: FData = encrypt ? Encrypt(plain) : plain; break;
    case kZipMethodDeflated: {
      std::string deflated = RawDeflate(plain);
      FData = encrypt ? Encrypt(deflated) : std::move(deflated);
      break;
    }
    default: RaiseZipErrorFmt(SZipUnknownMethod, static_cast<int>(Method()));
  }
  PutLE<uint16_t>(FLocalHeader + kZipLocalFlags, encrypt ? Flags() | kZipFlagEncrypted : Flags() & ~kZipFlagEncrypted);
  PutLE<uint32_t>(FLocalHeader + kZipLocalCompressedSize, static_cast<uint32_t>(FData.size()));
  FDataUnknown = false;
  SyncCentralWithLocal();
}

// Encrypted bytes are decrypted on their way into the inflater, in the
// inflater's own buffer, so no decrypted copy of the whole entry is made.
// The header's check byte lets one wrong password in 256 through; its bytes
// then most often fail to inflate, or miss the CRC-32 that encrypted entries
// are tested against too, and a wrong password is what most likely did that.
template <class Out>
void TZipFileEntry::ReadPlain(Out& plain) {
  RequireKnownData();
  const uint16_t method = Method();
  if (method != kZipMethodStored && method != kZipMethodDeflated) RaiseZipErrorFmt(SZipUnknownMethod, method);
  RequireHoldableSize(GetLE<uint32_t>(FLocalHeader + kZipLocalUncompressedSize));
  const bool encrypted = Encrypted();
  TByteViewStream stored(FData);
  TStream* source = &stored;
  int64_t count = static_cast<int64_t>(FData.size());
  ObjPtr<TZipDecryptStream> reader;
  if (encrypted) {
    reader = OpenDecryptStream(&stored, CheckValue(), OwnerPassword());
    if (!reader) RaiseZipError(SZipBadPassword);
    source = reader.get();
    count -= kZipHeaderSize;
  }
  uint32_t crc;
  if (method == kZipMethodDeflated) {
    bool whole;
    try {
      whole = RawInflate(source, count, GetLE<uint32_t>(FLocalHeader + kZipLocalUncompressedSize), plain, crc);
    } catch (const EDecompressionError&) {
      if (!encrypted) throw;
      whole = false;
    }
    if (!whole) RaiseZipError(encrypted ? SZipBadPassword : SZipCompressError);
  } else {
    if (encrypted) {
      source->ReadBuffer(GrowTo(plain, count), static_cast<int32_t>(count));
    } else if (count > 0) {
      std::memcpy(GrowTo(plain, count), FData.data(), count);
    }
    crc = PlainCrc32(plain);
  }
  if (crc != CRC32()) {
    if (encrypted) RaiseZipError(SZipBadPassword);
    RaiseZipErrorFmt(SZipCrcError, FName);
  }
}

std::string TZipFileEntry::GetData() {
  std::string plain;
  ReadPlain(plain);
  return plain;
}

void TZipFileEntry::GetDataInto(TMemoryStream& plain) { ReadPlain(plain); }

void TZipFileEntry::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&file);
}

// Read whole before the file is touched, so that data that cannot be read
// leaves it as it was.
void TZipFileEntry::SaveToFile(const std::string& fileName) { ReplaceFileWith(fileName, GetData()); }

void TZipFileEntry::LoadFromStream(TStream* stream) {
  RequireStream(stream, kLineLoadFromStream);
  SetData(ReadRestOfStream(stream));
}

void TZipFileEntry::SaveToStream(TStream* stream) {
  RequireStream(stream, kLineSaveToStream);
  const std::string plain = GetData();
  stream->WriteBuffer(plain.data(), static_cast<int32_t>(plain.size()));
}

// A central record cut short by the end of the stream is passed over to that
// end: the entry keeps what its local record gave.
void TZipFileEntry::ReadCentral(TStream* stream) {
  RequireStream(stream, kLineReadCentral);
  stream->Seek(-kZipSignatureSize, TSeekOrigin::soCurrent);
  uint8_t record[kZipCentralSize];
  const bool whole = stream->Read(record, kZipCentralSize) == kZipCentralSize &&
                     stream->Size() - stream->Position() >= int64_t{GetLE<uint16_t>(record + kZipCentralNameLength)} +
                                                                GetLE<uint16_t>(record + kZipCentralExtraLength) +
                                                                GetLE<uint16_t>(record + kZipCentralCommentLength);
  if (!whole) {
    stream->Seek(0, TSeekOrigin::soEnd);
    return;
  }
  const uint32_t compressed = GetLE<uint32_t>(record + kZipCentralCompressedSize);
  const uint32_t uncompressed = GetLE<uint32_t>(record + kZipCentralUncompressedSize);
  if (compressed == kZip64Marker || uncompressed == kZip64Marker) RaiseZipError(SZipZip64);
  std::string name = ReadRecordString(stream, GetLE<uint16_t>(record + kZipCentralNameLength));
  FExtra = ReadRecordString(stream, GetLE<uint16_t>(record + kZipCentralExtraLength));
  FComment = ReadRecordString(stream, GetLE<uint16_t>(record + kZipCentralCommentLength));
  const uint16_t flags = GetLE<uint16_t>(record + kZipCentralFlags);
  TakeName(std::move(name), flags, FExtra);
  // The name written back is the central one: so is its flag.
  PutLE<uint16_t>(FLocalHeader + kZipLocalFlags,
                  static_cast<uint16_t>((Flags() & ~kZipFlagUtf8Name) | (flags & kZipFlagUtf8Name)));
  std::memcpy(FCentralRecord, record, kZipCentralSize);
  FDataUnknown = compressed != GetLE<uint32_t>(FLocalHeader + kZipLocalCompressedSize) ||
                 uncompressed != GetLE<uint32_t>(FLocalHeader + kZipLocalUncompressedSize);
}

// After the stored bytes of an entry that is encrypted or flagged for a data
// descriptor may stand: a descriptor with its signature (in ZIP64 form too),
// one without, the 16-byte trailer that this system writes after an
// encrypted entry (a descriptor without signature and 4 reserved bytes), or
// nothing at all (7-Zip's encrypted entries; ours once another tool rewrote
// the archive). Each repeats the entry's CRC-32 and sizes, which tells it
// from the next record; a block that ends inside it is no error.
int32_t TZipFileEntry::TrailerLength(const uint8_t* next, int32_t count) const {
  const uint8_t* sizes = FLocalHeader + kZipLocalCrc;
  if (count >= kDescriptorSize && GetLE<uint32_t>(next) == kZipDescriptorSignature) {
    if (std::memcmp(next + 4, sizes, kSizesLength) == 0) return kDescriptorSize;
    if (count >= kZip64DescriptorSize && std::memcmp(next + 4, sizes, 8) == 0 && GetLE<uint32_t>(next + 12) == 0 &&
        std::memcmp(next + 16, sizes + 8, 4) == 0 && GetLE<uint32_t>(next + 20) == 0)
      return kZip64DescriptorSize;
  }
  if (count < kSizesLength || std::memcmp(next, sizes, kSizesLength) != 0) return 0;
  if (count >= kTrailerSize && IsRecordSignature(GetLE<uint32_t>(next + kSizesLength))) return kSizesLength;
  return std::min(count, kTrailerSize);
}

void TZipFileEntry::ReadTrailer(TStream* stream) {
  RequireStream(stream, kLineReadTrailer);
  if (!(Flags() & (kZipFlagEncrypted | kZipFlagCheckFromTime))) return;
  uint8_t next[kZip64DescriptorSize];
  const int32_t count = stream->Read(next, kZip64DescriptorSize);
  stream->Seek(TrailerLength(next, count) - count, TSeekOrigin::soCurrent);
}

// A writer that could not seek back keeps the sizes in a data descriptor
// after the data and leaves the local ones 0 (all ones in ZIP64 form); the
// central directory gives them. Without one the record reads no stored bytes,
// and its data stays unknown unless its central record confirms the sizes.
void TZipFileEntry::ReadLocal(TStream* stream) {
  RequireStream(stream, kLineReadLocal);
  const int64_t position = stream->Position() - kZipSignatureSize;
  uint8_t header[kZipLocalSize];
  PutLE<uint32_t>(header, kZipLocalSignature);
  stream->ReadBuffer(header + kZipSignatureSize, kZipLocalSize - kZipSignatureSize);
  std::string name = ReadRecordString(stream, GetLE<uint16_t>(header + kZipLocalNameLength));
  std::string extra = ReadRecordString(stream, GetLE<uint16_t>(header + kZipLocalExtraLength));
  TakeName(std::move(name), GetLE<uint16_t>(header + kZipLocalFlags), extra);
  const uint32_t compressed = GetLE<uint32_t>(header + kZipLocalCompressedSize);
  const bool sizesElsewhere = (GetLE<uint16_t>(header + kZipLocalFlags) & kZipFlagCheckFromTime) &&
                              (compressed == 0 || compressed == kZip64Marker) &&
                              !SizesFromDirectory(position, header);
  if (sizesElsewhere) {
    PutLE<uint32_t>(header + kZipLocalCompressedSize, 0);
  } else if (GetLE<uint32_t>(header + kZipLocalCompressedSize) == kZip64Marker ||
             GetLE<uint32_t>(header + kZipLocalUncompressedSize) == kZip64Marker) {
    RaiseZipError(SZipZip64);
  }
  RequireHoldableSize(GetLE<uint32_t>(header + kZipLocalCompressedSize));
  std::string data = ReadRecordString(stream, GetLE<uint32_t>(header + kZipLocalCompressedSize));
  std::memcpy(FLocalHeader, header, kZipLocalSize);
  FExtra = std::move(extra);
  FData = std::move(data);
  FDataUnknown = sizesElsewhere;
  LevelFromFlags();
}

void TZipFileEntry::WriteLocal(TStream* stream) {
  RequireStream(stream, kLineWriteLocal);
  RequireKnownData();
  const std::string& name = RecordName();
  CheckFieldFits(name.size(), UINT16_MAX, "名称长度");
  CheckFieldFits(FExtra.size(), UINT16_MAX, "扩展字段长度");
  CheckFieldFits(stream->Position(), UINT32_MAX, "位置");
  // The central name and extra field of another tool's archive may differ in
  // length from the local ones: write the record that the entry now holds.
  // Bit 3 of an entry that is not encrypted only promises a data descriptor,
  // and none is written: readers would look for it.
  if (!Encrypted()) PutLE<uint16_t>(FLocalHeader + kZipLocalFlags, Flags() & ~kZipFlagCheckFromTime);
  PutLE<uint16_t>(FLocalHeader + kZipLocalNameLength, static_cast<uint16_t>(name.size()));
  PutLE<uint16_t>(FLocalHeader + kZipLocalExtraLength, static_cast<uint16_t>(FExtra.size()));
  SyncCentralWithLocal();
  PutLE<uint32_t>(FCentralRecord + kZipCentralLocalOffset, static_cast<uint32_t>(stream->Position()));
  stream->WriteBuffer(FLocalHeader, kZipLocalSize);
  stream->WriteBuffer(name.data(), static_cast<int32_t>(name.size()));
  stream->WriteBuffer(FExtra.data(), static_cast<int32_t>(FExtra.size()));
  stream->WriteBuffer(FData.data(), static_cast<int32_t>(FData.size()));
}

void TZipFileEntry::WriteTrailer(TStream* stream) {
  RequireStream(stream, kLineWriteTrailer);
  if (!Encrypted()) return;
  // CRC-32 and both sizes; the last 4 bytes are reserved and written as zero.
  uint8_t trailer[kTrailerSize] = {};
  std::memcpy(trailer, FLocalHeader + kZipLocalCrc, kSizesLength);
  stream->WriteBuffer(trailer, kTrailerSize);
}

void TZipFileEntry::WriteCentral(TStream* stream) {
  RequireStream(stream, kLineWriteCentral);
  stream->WriteBuffer(FCentralRecord, kZipCentralSize);
  const std::string& name = RecordName();
  stream->WriteBuffer(name.data(), static_cast<int32_t>(name.size()));
  stream->WriteBuffer(FExtra.data(), static_cast<int32_t>(FExtra.size()));
  stream->WriteBuffer(FComment.data(), static_cast<int32_t>(FComment.size()));
}
