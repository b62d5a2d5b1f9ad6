// File streams over the system's handles.
#include "rtl/FileStream.h"

#include <algorithm>
#include <cstring>
#include <random>

#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Paths.h"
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

[[noreturn]] void RaiseCreateError(const std::string& fileName, DWORD error) {
  throw EFCreateError(Format(SFCreateErrorEx, ExpandFileName(fileName), SysErrorMessage(error)));
}

bool NameTaken(DWORD error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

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

// A position before the start is refused, as the file's own seek refuses it.
int64_t TBufferedFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? FPosition : FSize;
  if (base + offset < 0) return -1;
  return FPosition = base + offset;
}

TReplacingFileStream::Made TReplacingFileStream::MakeFile(const std::string& fileName) {
  const DWORD access = GENERIC_READ | GENERIC_WRITE;
  HANDLE handle = CreateFileA(fileName.c_str(), access, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE) return {handle, fileName};
  DWORD error = GetLastError();
  if (!NameTaken(error)) RaiseCreateError(fileName, error);
  // Beside the file, so that it can be renamed into place; a short name, so
  // that it fits wherever the file's own name fits.
  thread_local std::mt19937 random{std::random_device{}()};
  const std::string folder = ExtractFilePath(fileName);
  for (int attempt = 0; attempt < 100 && NameTaken(error); ++attempt) {
    const std::string temporary = folder + Format("~%.8x.tmp", static_cast<uint32_t>(random()));
    handle = CreateFileA(temporary.c_str(), access, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return {handle, temporary};
    error = GetLastError();
  }
  RaiseCreateError(fileName, error);
}

TReplacingFileStream::TReplacingFileStream(const std::string& fileName) : TReplacingFileStream(fileName, MakeFile(fileName)) {}

TReplacingFileStream::TReplacingFileStream(const std::string& fileName, Made made)
    : TFileStream(fileName, made.Handle), FMade(std::move(made.Name)) {}

TReplacingFileStream::~TReplacingFileStream() {
  if (!FPending) return;
  CloseFile();
  DeleteFileA(FMade.c_str());
}

// The old file may have gone meanwhile, or been removed by a replacement that
// went only half-way; the new one then simply takes the name. When even that
// fails, a new file that is all that is left of the file is kept.
void TReplacingFileStream::Commit() {
  bool placed = CloseFile(), oldGone = false;
  if (placed && FMade != FileName() &&
      !ReplaceFileA(FileName().c_str(), FMade.c_str(), nullptr, 0, nullptr, nullptr)) {
    const DWORD error = GetLastError();
    oldGone = error == ERROR_UNABLE_TO_MOVE_REPLACEMENT;
    placed = (error == ERROR_FILE_NOT_FOUND || oldGone) &&
             MoveFileExA(FMade.c_str(), FileName().c_str(), MOVEFILE_REPLACE_EXISTING);
  }
  FPending = false;
  if (placed) return;
  const DWORD error = GetLastError();
  if (!oldGone) DeleteFileA(FMade.c_str());
  RaiseCreateError(FileName(), error);
}

void ReplaceFileWith(const std::string& fileName, const std::string& bytes) {
  constexpr size_t kPiece = size_t{1} << 30;
  TReplacingFileStream file(fileName);
  for (size_t done = 0; done < bytes.size(); done += kPiece)
    file.WriteBuffer(bytes.data() + done, static_cast<int32_t>(std::min(bytes.size() - done, kPiece)));
  file.Commit();
}
