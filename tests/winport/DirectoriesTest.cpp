// The directory search: Windows pattern rules over UTF-8 names on disk, the
// attributes mapped from POSIX, and what the search must not report.
#include "winport/Directories.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <map>
#include <set>
#include <string>

#include "tests/ScratchFolder.h"
#include "winport/Codepage.h"
#include "winport/Errors.h"

namespace {

// name → attributes of everything the pattern finds.
std::map<std::string, DWORD> Found(const std::string& pattern) {
  // Keyed by name, so each name appears once and in sorted order. A failed first call and a search
  // with no match both give an empty map.
  std::map<std::string, DWORD> found;
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA(pattern.c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return found;
  do found[data.cFileName] = data.dwFileAttributes;
  while (FindNextFileA(search, &data));
  // After the loop the last error must be ERROR_NO_MORE_FILES. That tells a list that ran to its
  // end from one that stopped on a failure.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(FindClose(search));
  return found;
}

// Drops the attributes, for tests that only compare which names a pattern matches.
std::set<std::string> Names(const std::string& pattern) {
  std::set<std::string> names;
  for (const auto& [name, attributes] : Found(pattern)) names.insert(name);
  return names;
}

class FindFiles : public testing::Test {
 protected:
  void SetUp() override {
    // Each file holds its own name as bytes, so "x.tar.gz" is 8 bytes long, the size that
    // SizeAndLastWriteTime checks.
    for (const char* name : {"a.txt", "B.TXT", "noext", "x.tar.gz"}) dir_.Write(name, name);
    // Written under its UTF-8 name; the search must report it in the narrow code page, as the two
    // bytes in the expected sets below.
    dir_.Write(Utf8(u8"中.txt"), "gbk");
    // A folder, so that listings hold a directory beside the files.
    ASSERT_EQ(mkdir((dir_ / "sub").c_str(), 0777), 0);
  }
  std::string Pattern(const std::string& mask) const { return dir_ / mask; }

  ScratchFolder dir_;
};

TEST_F(FindFiles, WindowsPatternRules) {
  // "." and ".." are reported as Windows reports them, and the UTF-8 name comes back in code-page
  // bytes.
  const std::set<std::string> all = {".", "..", "a.txt", "B.TXT", "noext", "x.tar.gz", "\xD6\xD0.txt", "sub"};
  EXPECT_EQ(Names(Pattern("*")), all);
  EXPECT_EQ(Names(Pattern("*.*")), all);  // names without a dot too
  // With wildcards, case does not count: "B.TXT" matches "*.txt".
  EXPECT_EQ(Names(Pattern("*.txt")), (std::set<std::string>{"a.txt", "B.TXT", "\xD6\xD0.txt"}));
  EXPECT_EQ(Names(Pattern("?.TxT")), (std::set<std::string>{"a.txt", "B.TXT", "\xD6\xD0.txt"}));  // 中 is one character
  // A trailing ".*" also matches the rest of a name that has more than one dot.
  EXPECT_EQ(Names(Pattern("x*.*")), (std::set<std::string>{"x.tar.gz"}));
  // "noext" matches "n*.*" though it has no dot at all.
  EXPECT_EQ(Names(Pattern("n*.*")), (std::set<std::string>{"noext"}));
  EXPECT_EQ(Names(Pattern("\xD6\xD0*")), (std::set<std::string>{"\xD6\xD0.txt"}));  // a GBK pattern
  // Without wildcards the name must be exact: this file system tells case.
  EXPECT_EQ(Names(Pattern("a.txt")), (std::set<std::string>{"a.txt"}));
  EXPECT_TRUE(Names(Pattern("A.TXT")).empty());
}

TEST_F(FindFiles, FailuresSayWhy) {
  WIN32_FIND_DATAA data;
  // A pattern in an existing folder that matches nothing fails with ERROR_FILE_NOT_FOUND, while
  // one in a missing folder fails with ERROR_PATH_NOT_FOUND.
  EXPECT_EQ(FindFirstFileA(Pattern("*.none").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(FindFirstFileA(Pattern("missing/*").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(FindFirstFileA(Pattern("missing").c_str(), &data), INVALID_HANDLE_VALUE);
  // A name ending in a slash is refused even though "sub" exists.
  EXPECT_EQ(FindFirstFileA((dir_ / "sub/").c_str(), &data), INVALID_HANDLE_VALUE);
  // Both calls refuse the invalid handle rather than use it.
  EXPECT_FALSE(FindNextFileA(INVALID_HANDLE_VALUE, &data));
  EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
}

TEST_F(FindFiles, AttributesFromThePosixFile) {
  dir_.Write(".hidden", "h");
  dir_.Write("locked", "r");
  ASSERT_EQ(chmod((dir_ / "locked").c_str(), 0444), 0);
  // Mode 0200 leaves the file unreadable by its owner, yet only a missing owner write bit makes a
  // file read-only.
  ASSERT_EQ(chmod((dir_ / "a.txt").c_str(), 0200), 0);  // owner may write: not read-only
  ASSERT_EQ(symlink("sub", (dir_ / "to-sub").c_str()), 0);
  const std::map<std::string, DWORD> found = Found(Pattern("*"));
  // Folders carry FILE_ATTRIBUTE_DIRECTORY alone, without the archive bit that files get.
  EXPECT_EQ(found.at("sub"), FILE_ATTRIBUTE_DIRECTORY);
  // The link to "sub" is followed and reported as the folder it leads to.
  EXPECT_EQ(found.at("to-sub"), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(found.at(".."), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(found.at("noext"), FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(found.at("a.txt"), FILE_ATTRIBUTE_ARCHIVE);
  // A leading dot adds the hidden attribute to the archive bit.
  EXPECT_EQ(found.at(".hidden"), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN);
  // Mode 0444 has no owner write bit, so the file is reported read-only.
  EXPECT_EQ(found.at("locked"), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
}

// Reading a FIFO would wait for a writer forever; a dangling link is nothing.
TEST_F(FindFiles, OnlyFilesAndFoldersAreReported) {
  ASSERT_EQ(mkfifo((dir_ / "pipe").c_str(), 0666), 0);
  ASSERT_EQ(symlink("nowhere", (dir_ / "dangling").c_str()), 0);
  const std::set<std::string> names = Names(Pattern("*"));
  EXPECT_EQ(names.count("pipe"), 0u);
  EXPECT_EQ(names.count("dangling"), 0u);
  EXPECT_EQ(names.count("a.txt"), 1u);
  // Even naming the FIFO exactly finds nothing.
  EXPECT_TRUE(Names(Pattern("pipe")).empty());
  // A device node is not reported either.
  EXPECT_TRUE(Names("/dev/null").empty());
}

// "?" stands for what GBK lacks, as on Windows; a "?" of the name's own is
// told from it by the mark.
TEST_F(FindFiles, NamesTheCodePageLacksAreMarked) {
  // A question mark that really is part of the name.
  dir_.Write("what?.txt", "real");
  // A character the code page lacks; it comes back as "?.txt" with the mark set.
  dir_.Write(Utf8(u8"\u00E4.txt"), "umlaut");
  std::map<std::string, DWORD> marks;
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA(Pattern("*.txt").c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  // dwReserved1 carries the mark rather than an attribute.
  do marks[data.cFileName] = data.dwReserved1;
  while (FindNextFileA(search, &data));
  FindClose(search);
  EXPECT_EQ(marks.at("what?.txt"), 0u);
  EXPECT_EQ(marks.at("?.txt"), FIND_NAME_NOT_IN_CODE_PAGE);
  // Names that the code page can spell carry no mark.
  EXPECT_EQ(marks.at("a.txt"), 0u);
  EXPECT_EQ(marks.at("\xD6\xD0.txt"), 0u);
}

TEST_F(FindFiles, SizeAndLastWriteTime) {
  // Access time comes first, then modification time, so the last write is 1600000001.5 seconds
  // after the POSIX epoch.
  const struct timespec times[2] = {{1600000000, 0}, {1600000001, 500000000}};
  ASSERT_EQ(utimensat(AT_FDCWD, (dir_ / "x.tar.gz").c_str(), times, 0), 0);
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA(Pattern("x.tar.gz").c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  // The data that FindFirstFileA filled stays readable after the handle is closed.
  FindClose(search);
  EXPECT_EQ(data.nFileSizeLow, 8u);
  const uint64_t ticks = static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32 |
                         data.ftLastWriteTime.dwLowDateTime;
  // FILETIME counts 100-nanosecond ticks, 10000000 a second, so the half second adds 5000000 ticks
  // to the whole seconds.
  EXPECT_EQ(ticks, (1600000001ULL + 11644473600ULL) * 10000000 + 5000000);
}

TEST(FileTimes, DosDateTimeAndLocalTime) {
  const uint64_t ticks = (1600000001ULL + 11644473600ULL) * 10000000;  // 2020-09-13 12:26:41 UTC
  const FILETIME utc = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  WORD date, time;
  ASSERT_TRUE(FileTimeToDosDateTime(&utc, &date, &time));
  // DOS dates pack the day in bits 0–4, the month in bits 5–8 and the year since 1980 in bits
  // 9–15.
  EXPECT_EQ(date, 13 + (9 << 5) + (40 << 9));
  // DOS times keep halved seconds in bits 0–4, so the odd second 41 becomes 20. Minutes sit in
  // bits 5–10 and hours in bits 11–15.
  EXPECT_EQ(time, 41 / 2 + (26 << 5) + (12 << 11));

  FILETIME local;
  ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
  const time_t seconds = 1600000001;
  struct tm parts;
  localtime_r(&seconds, &parts);
  const uint64_t localTicks = static_cast<uint64_t>(local.dwHighDateTime) << 32 | local.dwLowDateTime;
  // Local time must differ from UTC by exactly the offset localtime_r gives for the same second,
  // which holds in any time zone and under daylight saving.
  EXPECT_EQ(static_cast<int64_t>(localTicks - ticks), static_cast<int64_t>(parts.tm_gmtoff) * 10000000);

  const uint64_t in1979 = (299000000ULL + 11644473600ULL) * 10000000;
  const FILETIME early = {static_cast<DWORD>(in1979), static_cast<DWORD>(in1979 >> 32)};
  // A time earlier than DOS dates can hold makes the conversion fail.
  EXPECT_FALSE(FileTimeToDosDateTime(&early, &date, &time));
}

TEST(CreateDirectory, OneLevelAtATime) {
  ScratchFolder dir;
  EXPECT_TRUE(CreateDirectoryA((dir / "new").c_str(), nullptr));
  // A second create on the same name fails with ERROR_ALREADY_EXISTS.
  EXPECT_FALSE(CreateDirectoryA((dir / "new").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // Missing parents are not made: "a" does not exist, so "a/b" fails.
  EXPECT_FALSE(CreateDirectoryA((dir / "a/b").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_TRUE(CreateDirectoryA((dir.Path().string() + "/\xD6\xD0").c_str(), nullptr));  // GBK in, UTF-8 on disk
  EXPECT_TRUE(std::filesystem::is_directory(dir / Utf8(u8"中")));
}

}  // namespace
