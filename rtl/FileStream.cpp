// File streams over the system's handles.
#include "rtl/FileStream.h"

#include <algorithm>
#include <cstring>
#include <random>

#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Paths.h"
#include "rtl/SysUtils.h"
#include "winport/Errors.h"

namespace {

DWORD ShareOf(uint16_t mode) {
  switch (mode & 0xF0) {
    case fmShareExclusive: return 0;
    case fmShareDenyWrite: return FILE_SHARE_READ;
    case fmShareDenyRead: return FILE_SHARE_WRITE;
    default: return FILE_SHARE_READ | FILE_SHARE_WRITE;
  }
}

HANDLE Open(const std::string& fileName, DWORD access, DWORD share, DWORD disposition) {
  return CreateFileA(fileName.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

TFileStream::TFileStream(const std::string& fileName, uint16_t mode) : FFileName(fileName) {
  if (mode == fmCreate || (mode & 0xFF00) == fmCreate) {
    const DWORD share = mode == fmCreate ? 0 : ShareOf(mode);
    FHandle = Open(fileName, GENERIC_READ | GENERIC_WRITE, share, CREATE_ALWAYS);
    if (FHandle == INVALID_HANDLE_VALUE)
      throw EFCreateError(Format(SFCreateErrorEx, ExpandFileName(fileName), SysErrorMessage(GetLastError())));
    return;
  }
  DWORD access = GENERIC_READ;
  if ((mode & 3) == fmOpenWrite) access = GENERIC_WRITE;
  if ((mode & 3) == fmOpenReadWrite) access = GENERIC_READ | GENERIC_WRITE;
  FHandle = Open(fileName, access, ShareOf(mode), OPEN_EXISTING);
  if (FHandle == INVALID_HANDLE_VALUE)
    throw EFOpenError(Format(SFOpenErrorEx, ExpandFileName(fileName), SysErrorMessage(GetLastError())));
}

TFileStream::~TFileStream() {
  if (FHandle != INVALID_HANDLE_VALUE) CloseHandle(FHandle);
}

int32_t TFileStream::Read(void* buffer, int32_t count) {
  DWORD n = 0;
  if (count <= 0 || !ReadFile(FHandle, buffer, static_cast<DWORD>(count), &n, nullptr)) return 0;
  return static_cast<int32_t>(n);
}

int32_t TFileStream::Write(const void* buffer, int32_t count) {
  DWORD n = 0;
  if (count <= 0 || !WriteFile(FHandle, buffer, static_cast<DWORD>(count), &n, nullptr)) return 0;
  return static_cast<int32_t>(n);
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  const DWORD method = origin == TSeekOrigin::soBeginning ? FILE_BEGIN
                       : origin == TSeekOrigin::soCurrent ? FILE_CURRENT
                                                          : FILE_END;
  LARGE_INTEGER distance, position;
  distance.QuadPart = offset;
  return SetFilePointerEx(FHandle, distance, &position, method) ? position.QuadPart : -1;
}

void TFileStream::SetSize(int64_t size) {
  const int64_t position = Position();
  const bool ended = Seek(size, TSeekOrigin::soBeginning) == size && SetEndOfFile(FHandle);
  const DWORD error = GetLastError();
  Seek(ended && position > size ? size : position, TSeekOrigin::soBeginning);
  if (!ended) throw EStreamError(SysErrorMessage(error));
}

bool TFileStream::CloseFile() {
  const HANDLE handle = FHandle;
  FHandle = INVALID_HANDLE_VALUE;
  return handle == INVALID_HANDLE_VALUE || CloseHandle(handle);
}

namespace {

constexpr int32_t kReadBufferSize = 0x10000;

constexpr const char* SFCreateErrorKept = "Cannot create file \"%s\". %s The new file is kept as \"%s\".";

[[noreturn]] void RaiseCreateError(const std::string& fileName, DWORD error) {
  throw EFCreateError(Format(SFCreateErrorEx, ExpandFileName(fileName), SysErrorMessage(error)));
}

bool NameTaken(DWORD error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

HANDLE CreateNew(const std::string& fileName) {
  return CreateFileA(fileName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

// Characters of a name, as the system's path limit counts them.
size_t CharacterCount(const std::string& name) {
  size_t count = 0;
  for (size_t i = 0; i < name.size(); ++i, ++count)
    if (IsLeadByte(name[i]) && i + 1 < name.size()) ++i;
  return count;
}

// A name for a new file beside fileName: "~" and random hex digits, as long
// as fileName's own name when that has 5 to 9 characters, 9 when it has more
// (so it fits wherever the file's own name fits), and 5 when it has fewer:
// such a path may then pass the system's limit, and its creation fails
// naming it.
std::string NameBeside(const std::string& fileName, std::mt19937& random) {
  const size_t length = std::clamp<size_t>(CharacterCount(ExtractFileName(fileName)), 5, 9);
  return ExtractFilePath(fileName) + Format("~%.8x", static_cast<uint32_t>(random())).substr(0, length);
}

}  // namespace

TBufferedFileStream::TBufferedFileStream(const std::string& fileName)
    : TFileStream(fileName, fmOpenRead | fmShareDenyWrite), FBuffer(kReadBufferSize) {
  FSize = TFileStream::Seek(0, TSeekOrigin::soEnd);
  FFilePosition = FSize;
}

int32_t TBufferedFileStream::ReadAt(int64_t at, char* buffer, int32_t count) {
  if (at != FFilePosition && TFileStream::Seek(at, TSeekOrigin::soBeginning) != at) return 0;
  const int32_t n = TFileStream::Read(buffer, count);
  FFilePosition = at + n;
  return n;
}

// Reads that the buffer cannot hold go straight into the caller's buffer.
int32_t TBufferedFileStream::Read(void* buffer, int32_t count) {
  char* out = static_cast<char*>(buffer);
  int32_t done = 0;
  while (done < count && FPosition >= 0 && FPosition < FSize) {
    const int64_t offset = FPosition - FBufferStart;
    if (offset >= 0 && offset < FBuffered) {
      const int32_t n = static_cast<int32_t>(std::min<int64_t>(count - done, FBuffered - offset));
      std::memcpy(out + done, FBuffer.data() + offset, n);
      FPosition += n;
      done += n;
      continue;
    }
    if (count - done >= kReadBufferSize) {
      const int32_t n = ReadAt(FPosition, out + done, count - done);
      FPosition += n;
      done += n;
      break;
    }
    FBufferStart = FPosition;
    FBuffered = ReadAt(FPosition, FBuffer.data(), kReadBufferSize);
    if (FBuffered == 0) break;
  }
  return done;
}

int32_t TBufferedFileStream::Write(const void*, int32_t) { return 0; }

void TBufferedFileStream::SetSize(int64_t) { throw EStreamError(SysErrorMessage(ERROR_ACCESS_DENIED)); }

// A position before the start, or past what 64 bits hold, is refused, as the
// file's own seek refuses it.
int64_t TBufferedFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? FPosition : FSize;
  int64_t at;
  if (__builtin_add_overflow(base, offset, &at) || at < 0) return -1;
  return FPosition = at;
}

TReplacingFileStream::Made TReplacingFileStream::MakeFile(const std::string& fileName) {
  HANDLE handle = CreateNew(fileName);
  if (handle != INVALID_HANDLE_VALUE) return {handle, fileName};
  DWORD error = GetLastError();
  if (!NameTaken(error)) RaiseCreateError(fileName, error);
  thread_local std::mt19937 random{std::random_device{}()};
  std::string beside;
  for (int attempt = 0; attempt < 100 && NameTaken(error); ++attempt) {
    beside = NameBeside(fileName, random);
    handle = CreateNew(beside);
    if (handle != INVALID_HANDLE_VALUE) {
      TakePermissionsOf(fileName, handle);
      return {handle, beside};
    }
    error = GetLastError();
  }
  RaiseCreateError(beside, error);
}

TReplacingFileStream::TReplacingFileStream(const std::string& fileName, TReplaceMode mode)
    : TReplacingFileStream(fileName, mode, MakeFile(fileName)) {}

TReplacingFileStream::TReplacingFileStream(const std::string& fileName, TReplaceMode mode, Made made)
    : TFileStream(fileName, made.Handle), FMode(mode), FMade(std::move(made.Name)) {}

TReplacingFileStream::~TReplacingFileStream() {
  if (!FPending) return;
  CloseFile();
  DeleteFileA(FMade.c_str());
}

// Closes the file and gives it its name; false, with the system's error,
// when that fails. oldGone tells whether the old file has left the name: it
// may have gone meanwhile, or have been removed first, or by a replacement
// that went only half-way; the new file then simply takes the name.
bool TReplacingFileStream::PutInPlace(bool& oldGone) {
  const bool flushed = FMode != TReplaceMode::Durable || FlushFileBuffers(Handle());
  const DWORD flushError = GetLastError();
  if (!CloseFile()) return false;
  if (!flushed) {
    SetLastError(flushError);
    return false;
  }
  if (FMade == FileName()) return true;
  if (FMode == TReplaceMode::Durable) {
    if (ReplaceFileA(FileName().c_str(), FMade.c_str(), nullptr, 0, nullptr, nullptr)) return true;
    const DWORD error = GetLastError();
    oldGone = error == ERROR_FILE_NOT_FOUND || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT;
  } else {
    oldGone = DeleteFileA(FileName().c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
  }
  return oldGone && MoveFileExA(FMade.c_str(), FileName().c_str(), MOVEFILE_REPLACE_EXISTING);
}

// With the old file gone, the new one is all that is left of the file: it
// is kept, and the error says where.
void TReplacingFileStream::Commit() {
  FPending = false;
  bool oldGone = false;
  if (PutInPlace(oldGone)) return;
  const DWORD error = GetLastError();
  if (oldGone)
    throw EFCreateError(
        Format(SFCreateErrorKept, ExpandFileName(FileName()), SysErrorMessage(error), ExpandFileName(FMade)));
  DeleteFileA(FMade.c_str());
  RaiseCreateError(FileName(), error);
}

void ReplaceFileWith(const std::string& fileName, const std::string& bytes) {
  TReplacingFileStream file(fileName, TReplaceMode::Quick);
  InPieces(static_cast<int64_t>(bytes.size()), [&](int64_t at, int32_t n) { file.WriteBuffer(bytes.data() + at, n); });
  file.Commit();
}
