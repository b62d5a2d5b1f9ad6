// The class library's file streams, with Delphi's open and share modes; a
// buffered reader, and a writer that replaces a file whole or not at all.
#pragma once

#include <string>
#include <vector>

#include "rtl/Stream.h"
#include "winport/Files.h"

constexpr uint16_t fmOpenRead = 0x0000;
constexpr uint16_t fmOpenWrite = 0x0001;
constexpr uint16_t fmOpenReadWrite = 0x0002;
constexpr uint16_t fmShareCompat = 0x0000;
constexpr uint16_t fmShareExclusive = 0x0010;
constexpr uint16_t fmShareDenyWrite = 0x0020;
constexpr uint16_t fmShareDenyRead = 0x0030;
constexpr uint16_t fmShareDenyNone = 0x0040;
// Creates or empties the file, shared with nobody.
constexpr uint16_t fmCreate = 0xFF00;

// A file opened through the system's handles. One thread at a time; the
// stream owns its handle and closes it when destroyed.
class TFileStream : public TStream {
 public:
  // EFOpenError or EFCreateError, naming the file and the system's reason.
  TFileStream(const std::string& fileName, uint16_t mode);
  ~TFileStream() override;

  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t size) override;

  const std::string& FileName() const { return FFileName; }

 protected:
  // Takes over a handle opened by the caller.
  TFileStream(const std::string& fileName, HANDLE handle) : FFileName(fileName), FHandle(handle) {}
  HANDLE Handle() const { return FHandle; }
  // Closes the handle now; false (with the system's error) when that fails.
  bool CloseFile();

 private:
  std::string FFileName;
  HANDLE FHandle = INVALID_HANDLE_VALUE;
};

// A file opened for reading with writes denied to others, read through a
// buffer, so that many small reads cost few system calls. Nobody may write
// the file while it is open, so its size is taken once. One thread at a time.
class TBufferedFileStream : public TFileStream {
 public:
  // EFOpenError naming the file and the system's reason.
  explicit TBufferedFileStream(const std::string& fileName);

  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return FSize; }
  void SetSize(int64_t size) override;

 private:
  // Reads at the position of the file itself, which may differ from FPosition.
  int32_t ReadAt(int64_t at, char* buffer, int32_t count);

  std::vector<char> FBuffer;
  int64_t FBufferStart = 0;  // where in the file FBuffer's bytes begin
  int32_t FBuffered = 0;     // how many FBuffer holds
  int64_t FPosition = 0;
  int64_t FFilePosition = 0;
  int64_t FSize = 0;
};

// How a new file takes the name of the file it replaces.
enum class TReplaceMode {
  // Flushed to the disk, then renamed over the old file in one step: after a
  // crash the name holds the old file or the new one, whole. (Where no file
  // had the name, the new one is written under it, and flushed at Commit.)
  // For files that exist nowhere else, such as an archive.
  Durable,
  // The old name is removed, then the new file renamed to it, as unzip
  // replaces files: much faster on file systems that write a file renamed
  // over another back at once, but a crash between the two steps leaves
  // neither under the name. For copies, such as extracted files.
  Quick,
};

// A file written whole or not at all. The bytes go to a file of their own: a
// new file of that name when there is none, else a new file beside it that
// has the old one's permission bits from the start (where the platform has
// them) and takes its place at Commit. Until then the old file is as it was; a link to it under another
// name keeps its bytes, and a symbolic link of that name is replaced, not
// followed. Destroyed without Commit, the stream removes the file it made.
// Shared with nobody while it is written. One thread at a time.
class TReplacingFileStream : public TFileStream {
 public:
  // EFCreateError naming the file, or the new file beside it, and the
  // system's reason.
  explicit TReplacingFileStream(const std::string& fileName, TReplaceMode mode = TReplaceMode::Durable);
  ~TReplacingFileStream() override;

  // Puts the file in place; EFCreateError naming it when that fails (the
  // old file is open, read-only or a folder), and the file made is removed. Should the old file be gone by then and the
  // new one not take its name, the new one is kept, and the error says
  // under which name.
  void Commit();

 private:
  struct Made {
    HANDLE Handle;
    std::string Name;
  };
  static Made MakeFile(const std::string& fileName);
  // Gives the new file beside fileName the permission bits of what it
  // replaces, where the platform has them.
  static void TakePermissionsOf(const std::string& fileName, HANDLE made);
  TReplacingFileStream(const std::string& fileName, TReplaceMode mode, Made made);
  bool PutInPlace(bool& oldGone);

  TReplaceMode FMode;
  std::string FMade;  // the file name itself, or the one beside it
  bool FPending = true;
};

// Writes bytes as the whole of the file, or leaves it as it was (see
// TReplacingFileStream; the replacement is quick).
void ReplaceFileWith(const std::string& fileName, const std::string& bytes);
