// The archive: its errors and entry names, the entry list, reading and writing
// the archive layout on streams, and the shortcuts the rest of the library uses.
#include "archive/QuarnZipFile.h"

#include <algorithm>
#include <cstring>

#include "archive/ZipDirectory.h"
#include "archive/ZipFormat.h"
#include "archive/ZipRecordIO.h"
#include "rtl/Assert.h"
#include "rtl/FileSearch.h"
#include "rtl/FileStream.h"
#include "rtl/LittleEndian.h"
#include "rtl/Mask.h"
#include "rtl/Paths.h"
#include "rtl/SysUtils.h"

namespace {

constexpr const char* kUnit = "QuarnZipFile";
constexpr const char* kAssertionFailure = "Assertion failure";
constexpr int kLineAddStream = 1702;
constexpr int kLineLoadFromStream = 1893;
constexpr int kLineReadEndRecord = 1958;
constexpr int kLineSaveToStream = 1985;
constexpr int kLineWriteEndRecord = 2016;
constexpr int kLineOpenZipStream = 2104;
constexpr int kLineUnzipFirstEntryInPlace = 2125;

constexpr const char* kDefaultAddMask = "*.*";
constexpr int32_t kDefaultAddAttr = 0x76;

void RequireStream(TStream* stream, int line) { Assert(stream != nullptr, kAssertionFailure, kUnit, line); }

// Removes everything up to and including the first `separator`, when present.
bool DropThrough(std::string& s, const char* separator) {
  const size_t at = s.find(separator);
  if (at == std::string::npos) return false;
  s.erase(0, at + std::strlen(separator));
  return true;
}

// Up to 4 bytes as a little-endian word; false when the stream gave nothing.
bool ReadWord(TStream* stream, uint32_t& word) {
  uint8_t bytes[kZipSignatureSize] = {};
  const bool got = stream->Read(bytes, kZipSignatureSize) > 0;
  word = GetLE<uint32_t>(bytes);
  return got;
}

IntfPtr<IZipFileEntryIO> EntryIO(IZipFileEntry* entry) {
  return IntfPtr<IZipFileEntryIO>::Query(IntfPtr<IZipFileEntry>(entry));
}

// Every "\" and "/" that is a character of its own becomes `delimiter`; the
// second byte of a double-byte character is left alone, whatever its value.
std::string WithDelimiters(const std::string& text, char delimiter) {
  std::string out = text;
  for (size_t i = 0; i < out.size(); ++i) {
    if (IsLeadByte(out[i]))
      ++i;
    else if (out[i] == '\\' || out[i] == '/')
      out[i] = delimiter;
  }
  return out;
}

// Closes a directory search when it goes out of scope.
class SearchScope {
 public:
  explicit SearchScope(TSearchRec& search) : FSearch(search) {}
  ~SearchScope() { FindClose(FSearch); }
  SearchScope(const SearchScope&) = delete;
  SearchScope& operator=(const SearchScope&) = delete;

 private:
  TSearchRec& FSearch;
};

// An empty folder name stands for the current directory.
std::string FolderOf(const std::string& dir) { return IncludeTrailingPathDelimiter(dir.empty() ? "." : dir); }

// True when the folder at path is, or holds, one of the entered folders:
// entering it would add them again, without end. A folder that cannot be
// resolved cannot be searched either, and its search says why.
bool LeadsBack(const std::string& path, const std::vector<std::string>& entered) {
  const std::string resolved = ResolveFileName(path);
  if (resolved.empty()) return false;
  const std::string prefix = IncludeTrailingPathDelimiter(resolved);
  for (const std::string& folder : entered)
    if (folder == resolved || folder.rfind(prefix, 0) == 0) return true;
  return false;
}

[[noreturn]] void RefuseName(const std::string& name, const char* reason) {
  RaiseZipErrorFmt(SZipUnsafeName, name, std::string(reason));
}

// Where the entry of that name and local name lands under dest (which ends in
// a delimiter): refused when it would climb out or cannot be named.
std::string ExtractTarget(const std::string& dest, const std::string& name, const std::string& local) {
  if (local.find('\0') != std::string::npos) RefuseName(name, SZipNameHasNul);
  const size_t start = local.find_first_not_of(PathDelim);
  const std::string relative = start == std::string::npos ? std::string() : local.substr(start);
  for (size_t from = 0; from <= relative.size();) {
    size_t end = relative.find(PathDelim, from);
    if (end == std::string::npos) end = relative.size();
    if (relative.compare(from, end - from, "..") == 0) RefuseName(name, SZipNameHasParentStep);
    from = end + 1;
  }
  std::string target = dest + relative;
  if (FileNameTooLong(target)) RefuseName(name, SZipNameTooLong);
  return target;
}

bool IsInside(const std::string& resolved, const std::string& root) {
  return !resolved.empty() && (resolved == root || resolved.rfind(IncludeTrailingPathDelimiter(root), 0) == 0);
}

void MakeFolder(const std::string& folder) {
  if (!ForceDirectories(folder)) RaiseZipErrorFmt(SZipCannotCreateFolder, folder);
}

}  // namespace

void RaiseZipError(const std::string& msg) { throw EZipFileException(msg); }

std::string ToZipName(const std::string& path) {
  std::string name = WithDelimiters(path, '/');
  DropThrough(name, ":/");
  if (DropThrough(name, "//") && DropThrough(name, "/")) DropThrough(name, "/");
  return name;
}

std::string ToLocalName(const std::string& name) { return WithDelimiters(name, PathDelim); }

TZipList::~TZipList() { Clear(); }

int32_t TZipList::Add(const IntfPtr<IZipFileEntry>& entry) {
  FItems.push_back(entry);
  return Count() - 1;
}

void TZipList::Clear() {
  std::vector<IntfPtr<IZipFileEntry>> items;
  items.swap(FItems);
  for (IntfPtr<IZipFileEntry>& item : items) {
    static_cast<TZipFileEntry*>(item.get())->ForgetOwner();
    item.Clear();
  }
}

IZipFileEntry* TZipList::Get(int32_t index) const {
  if (index < 0 || index >= Count()) RaiseZipError(SZipIndexOutOfRange);
  return FItems[index].get();
}

int32_t TZipList::IndexOf(const std::string& name) const {
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (SameText(FItems[i]->Name(), name)) return i;
  return -1;
}

IZipFileEntry* TZipList::Find(const std::string& name) const {
  const int32_t i = IndexOf(name);
  return i < 0 ? nullptr : FItems[i].get();
}

TZipFile::TZipFile() : FList(New<TZipList>()) {}

void TZipFile::Entries(int32_t index, IntfPtr<IZipFileEntry>& Result) {
  Result.Clear();
  if (index < 0 || index >= Count()) RaiseZipError(SZipIndexOutOfRange);
  Result = FList->Get(index);
}

void TZipFile::NewEntry(const std::string& name, int32_t attributes, TDateTime time, IntfPtr<IZipFileEntry>& Result) {
  IntfPtr<IZipFileEntry> entry(New<TZipFileEntry>(this, name, static_cast<uint32_t>(attributes), time));
  FList->Add(entry);
  Result = std::move(entry);
}

void TZipFile::AddEntry(const std::string& name, IntfPtr<IZipFileEntry>& Result) { NewEntry(name, 0, 0, Result); }

void TZipFile::AddBuffer(const std::string& name, const void* buffer, int32_t size, IntfPtr<IZipFileEntry>& Result) {
  AddEntry(name, Result);
  if (size != 0) Result->SetData(size > 0 ? std::string(static_cast<const char*>(buffer), size) : std::string());
}

void TZipFile::AddStream(const std::string& name, TStream* stream, IntfPtr<IZipFileEntry>& Result) {
  RequireStream(stream, kLineAddStream);
  stream->SetPosition(0);
  const std::string data = ReadRestOfStream(stream);
  AddEntry(name, Result);
  Result->SetData(data);
}

int32_t TZipFile::AddFiles(const std::string& dir, const std::string& baseDir, bool recursive, const std::string& mask,
                           int32_t attr) {
  std::vector<std::string> entered;
  return AddTree(dir, baseDir, recursive, mask, attr, entered);
}

// Depth first: a folder's entry, then what lies below it, then the next item.
// A file's entry is in the list before its file is read.
int32_t TZipFile::AddTree(const std::string& dir, const std::string& baseDir, bool recursive, const std::string& mask,
                          int32_t attr, std::vector<std::string>& entered) {
  const std::string d = FolderOf(dir);
  const std::string base = baseDir.empty() ? d : IncludeTrailingPathDelimiter(baseDir);
  TSearchRec found;
  const int32_t searched =
      FindFirst(d + (mask.empty() ? kDefaultAddMask : mask), attr == 0 ? kDefaultAddAttr : attr, found);
  if (searched == ERROR_FILE_NOT_FOUND || searched == ERROR_PATH_NOT_FOUND || searched == ERROR_NO_MORE_FILES) return 0;
  if (searched != 0) RaiseZipErrorFmt(SZipCannotSearchFolder, d, SysErrorMessage(searched));
  SearchScope scope(found);
  entered.push_back(ResolveFileName(d));
  int32_t count = 0;
  do {
    if (found.Name == "." || found.Name == "..") continue;
    const std::string path = d + found.Name;
    if (found.NameNotInCodePage) RaiseZipErrorFmt(SZipNameNotInCodePage, path);
    IntfPtr<IZipFileEntry> entry;
    if (found.Attr & faDirectory) {
      NewEntry(ExtractRelativePath(base, path + PathDelim), found.Attr, FileDateToDateTime(found.Time), entry);
      ++count;
      if (recursive && !LeadsBack(path, entered)) count += AddTree(path, base, recursive, mask, attr, entered);
    } else {
      NewEntry(ExtractRelativePath(base, path), found.Attr, FileDateToDateTime(found.Time), entry);
      entry->LoadFromFile(path);
      ++count;
    }
  } while (FindNext(found) == 0);
  entered.pop_back();
  return count;
}

// The file is read whole before its entry is made, so a file that cannot be
// opened adds nothing.
void TZipFile::AddFile(const std::string& name, const std::string& fileName, IntfPtr<IZipFileEntry>& Result) {
  Result.Clear();
  TSearchRec found;
  if (FindFirst(fileName, faAnyFile, found) != 0) return;
  FindClose(found);
  if (found.Attr & faDirectory) return;
  std::string data;
  {
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    data = ReadRestOfStream(&file);
  }
  NewEntry(name, found.Attr, FileDateToDateTime(found.Time), Result);
  Result->SetData(data);
}

// Every matching name is checked before the first byte is written, so an
// archive with one hostile name writes nothing.
void TZipFile::ExtractFiles(const std::string& destDir, const std::string& mask) {
  const TMask matcher(mask.empty() ? "*" : mask);
  const std::string dest = FolderOf(destDir);
  const std::string root = ResolveFileName(dest);
  std::vector<std::pair<IZipFileEntry*, std::string>> targets;
  for (int32_t i = 0; i < Count(); ++i) {
    IZipFileEntry* entry = FList->Get(i);
    const std::string name = entry->Name();
    const std::string local = ToLocalName(name);
    if (!matcher.Matches(local)) continue;
    static_cast<TZipFileEntry*>(entry)->CheckExtractable();
    std::string target = ExtractTarget(dest, name, local);
    if (!IsInside(ResolveFileName(target), root)) RefuseName(name, SZipTargetOutside);
    targets.emplace_back(entry, std::move(target));
  }
  std::string madeFolder;
  for (const auto& [entry, target] : targets) {
    // A name that ends in a delimiter stands for a folder, whatever its attributes say.
    if ((entry->Attributes() & faDirectory) || target.back() == PathDelim) {
      MakeFolder(target);
      continue;
    }
    // Read whole before anything of its own is made: an entry that cannot
    // be read leaves no folder, and leaves a file it would replace as it was.
    const std::string plain = entry->GetData();
    const std::string folder = ExtractFilePath(target);
    if (folder != madeFolder && !DirectoryExists(folder)) MakeFolder(folder);
    madeFolder = folder;
    ReplaceFileWith(target, plain);
  }
}

void TZipFile::ExtractToBuffer(const std::string& name, void* buffer, int32_t size) {
  IZipFileEntry* entry = FindEntry(name);
  if (!entry) return;
  const std::string data = entry->GetData();
  if (size <= 0) return;
  std::memset(buffer, 0, size);
  std::memcpy(buffer, data.data(), std::min<size_t>(size, data.size()));
}

void TZipFile::ExtractToStream(const std::string& name, TStream* stream) {
  if (IZipFileEntry* entry = FindEntry(name)) entry->SaveToStream(stream);
}

std::string TZipFile::ExtractToString(const std::string& name) {
  IZipFileEntry* entry = FindEntry(name);
  return entry ? entry->GetData() : std::string();
}

void TZipFile::LoadFromFile(const std::string& fileName) {
  TBufferedFileStream file(fileName);
  LoadFromStream(&file);
}

// A save that fails leaves the file as it was, and nothing beside it; one
// that succeeds is on the disk before it takes the name.
void TZipFile::SaveToFile(const std::string& fileName) {
  TReplacingFileStream file(fileName, TReplaceMode::Durable);
  SaveToStream(&file);
  file.Commit();
}

// Local records are looked for 4 bytes at a time from the stream's position;
// central records are matched to entries by their order, never by name or
// stored offset. The central directory that the end record at the stream's
// end points to is read only when a local record lacks its sizes, or when
// the local records end in something unknown: then it must list no more
// entries than were found, so that no list that misses some is handed out.
// A load that fails in a local or central record leaves the archive empty,
// its comment as it was.
void TZipFile::LoadFromStream(TStream* stream) {
  RequireStream(stream, kLineLoadFromStream);
  FList->Clear();
  TZipDirectory directory(stream, stream->Position());
  FDirectory = &directory;
  struct LoadEnds {
    TZipDirectory*& Directory;
    ~LoadEnds() { Directory = nullptr; }
  } loadEnds{FDirectory};
  uint32_t word;
  do {
    if (!ReadWord(stream, word)) return;
  } while (word != kZipLocalSignature);
  try {
    if (ReadRecords(stream, directory)) ReadEndRecord(stream);
  } catch (...) {
    FList->Clear();
    throw;
  }
}

// From just after the first local signature to the word after the central
// records; true when that word is the end record's signature.
bool TZipFile::ReadRecords(TStream* stream, TZipDirectory& directory) {
  uint32_t word = kZipLocalSignature;
  while (word == kZipLocalSignature) {
    IntfPtr<IZipFileEntry> entry(New<TZipFileEntry>(this));
    FList->Add(entry);
    IntfPtr<IZipFileEntryIO> io = EntryIO(entry.get());
    io->ReadLocal(stream);
    io->ReadTrailer(stream);
    if (!ReadWord(stream, word)) return false;
  }
  // Bytes too few for a local record (a stream cut short, a stray byte at its
  // end) hide no entry.
  if (word != kZipCentralSignature && word != kZipEndSignature &&
      stream->Size() - stream->Position() >= kZipLocalSize - kZipSignatureSize)
    RequireEveryEntry(directory);
  int32_t index = 0;
  do {
    if (word == kZipCentralSignature) {
      EntryIO(FList->Get(index))->ReadCentral(stream);
      ++index;
    }
    if (!ReadWord(stream, word)) return false;
  } while (word == kZipCentralSignature);
  return word == kZipEndSignature;
}

// The walk met an unknown word after the last local record: an entry whose
// end it could not tell, or records that it does not know, may lie there.
// Only a directory that lists no more entries than were found says that none
// is missing.
void TZipFile::RequireEveryEntry(TZipDirectory& directory) {
  const int64_t listed = directory.Count();
  if (listed > Count()) RaiseZipErrorFmt(SZipEntriesMissing, static_cast<int>(listed), static_cast<int>(Count()));
  if (listed >= 0) return;
  auto* last = static_cast<TZipFileEntry*>(FList->Get(Count() - 1));
  if (last->DataUnknown()) RaiseZipErrorFmt(SZipSizesUnknown, last->Name());
  RaiseZipErrorFmt(SZipUnknownData, Count());
}

// An end record cut short counts the bytes it lacks as zero, and the comment
// is as long as what the stream still holds.
void TZipFile::ReadEndRecord(TStream* stream) {
  RequireStream(stream, kLineReadEndRecord);
  stream->Seek(-kZipSignatureSize, TSeekOrigin::soCurrent);
  uint8_t record[kZipEndSize] = {};
  stream->Read(record, kZipEndSize);
  FComment = ReadAvailable(stream, GetLE<uint16_t>(record + kZipEndCommentLength));
  std::memcpy(FEndRecord, record, kZipEndSize);
}

void TZipFile::SaveToStream(TStream* stream) {
  RequireStream(stream, kLineSaveToStream);
  CheckFieldFits(Count(), UINT16_MAX, "条目数");
  CheckFieldFits(FComment.size(), UINT16_MAX, "注释长度");
  for (int32_t i = 0; i < Count(); ++i) {
    IntfPtr<IZipFileEntryIO> io = EntryIO(FList->Get(i));
    io->WriteLocal(stream);
    io->WriteTrailer(stream);
  }
  const int64_t centralStart = stream->Position();
  for (int32_t i = 0; i < Count(); ++i) EntryIO(FList->Get(i))->WriteCentral(stream);
  WriteEndRecord(stream, centralStart);
}

void TZipFile::WriteEndRecord(TStream* stream, int64_t centralStart) {
  RequireStream(stream, kLineWriteEndRecord);
  CheckFieldFits(stream->Position(), UINT32_MAX, "位置");
  std::memset(FEndRecord, 0, kZipEndSize);
  PutLE(FEndRecord, kZipEndSignature);
  PutLE(FEndRecord + kZipEndEntriesOnDisk, static_cast<uint16_t>(Count()));
  PutLE(FEndRecord + kZipEndEntries, static_cast<uint16_t>(Count()));
  PutLE(FEndRecord + kZipEndDirectorySize, static_cast<uint32_t>(stream->Position() - centralStart));
  PutLE(FEndRecord + kZipEndDirectoryOffset, static_cast<uint32_t>(centralStart));
  PutLE(FEndRecord + kZipEndCommentLength, static_cast<uint16_t>(FComment.size()));
  stream->WriteBuffer(FEndRecord, kZipEndSize);
  stream->WriteBuffer(FComment.data(), static_cast<int32_t>(FComment.size()));
}

void CreateZipFile(const std::string& password, IntfPtr<IZipFile>& Result) {
  IntfPtr<IZipFile> archive(New<TZipFile>());
  archive->SetPassword(password);
  Result = std::move(archive);
}

void OpenZipStream(TStream* stream, const std::string& password, IntfPtr<IZipFile>& Result) {
  RequireStream(stream, kLineOpenZipStream);
  IntfPtr<IZipFile> archive;
  CreateZipFile(password, archive);
  archive->LoadFromStream(stream);
  Result = std::move(archive);
}

// The plain bytes are made in a stream of their own and then trade places
// with the block: one buffer of the plain size, written once, and the block
// stays as it was until the entry has been read whole.
bool UnzipFirstEntryInPlace(TMemoryStream* stream, const std::string& password) {
  RequireStream(stream, kLineUnzipFirstEntryInPlace);
  stream->SetPosition(0);
  IntfPtr<IZipFile> archive;
  OpenZipStream(stream, password, archive);
  try {
    IntfPtr<IZipFileEntry> entry;
    archive->Entries(0, entry);
    TMemoryStream plain;
    static_cast<TZipFileEntry*>(entry.get())->GetDataInto(plain);
    stream->Exchange(plain);
    stream->SetPosition(stream->Size());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
