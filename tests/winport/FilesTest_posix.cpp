// Replacing and removing files where POSIX has more than Windows: FIFOs,
// symbolic and hard links, permission bits, and the superuser, whom file
// permissions do not stop but the read-only rule does.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/ScratchFolder.h"
#include "winport/Errors.h"
#include "winport/Files.h"

namespace {

namespace fs = std::filesystem;

mode_t Mode(const std::string& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  return st.st_mode;
}

// A FIFO is no file to open and look at: each call replaces or removes it
// at once, where opening it would wait for a writer. The calls run in a child
// that an alarm ends should one of them wait.
TEST(FilesOverAFifo, GoWithoutWaiting) {
  ScratchFolder dir;
  const std::string fifo = dir / "fifo", file = dir / "file";
  auto replaceEach = [&] {
    alarm(60);
    bool done = true;
    for (int call = 0; call < 3; ++call) {
      if (mkfifo(fifo.c_str(), 0644) != 0) _exit(2);
      dir.Write("file", "file");
      done = done && (call == 0   ? DeleteFileA(fifo.c_str())
                      : call == 1 ? MoveFileExA(file.c_str(), fifo.c_str(), MOVEFILE_REPLACE_EXISTING)
                                  : ReplaceFileA(fifo.c_str(), file.c_str(), nullptr, 0, nullptr, nullptr));
      done = done && (call == 0 ? !fs::exists(fifo) : S_ISREG(Mode(fifo)) && dir.Read("fifo") == "file");
      fs::remove(fifo);
    }
    _exit(done ? 0 : 1);
  };
  EXPECT_EXIT(replaceEach(), testing::ExitedWithCode(0), "");
}

// The link itself goes; what it leads to keeps its bytes and gives no bits.
TEST(FilesOverASymbolicLink, TheLinkIsReplaced) {
  ScratchFolder dir;
  dir.Write("target", "target");
  fs::create_directory(dir.Path() / "folder");
  for (const char* target : {"target", "folder"}) {
    const std::string link = dir / "link";
    ASSERT_EQ(symlink(target, link.c_str()), 0);
    dir.Write("new", "new");
    ASSERT_EQ(chmod((dir / "new").c_str(), 0600), 0);
    EXPECT_TRUE(ReplaceFileA(link.c_str(), (dir / "new").c_str(), nullptr, 0, nullptr, nullptr)) << target;
    EXPECT_EQ(Mode(link), S_IFREG | 0600u) << target;
    EXPECT_EQ(dir.Read("link"), "new");
    fs::remove(link);
  }
  EXPECT_EQ(dir.Read("target"), "target");
  ASSERT_EQ(symlink("target", (dir / "link").c_str()), 0);
  EXPECT_TRUE(DeleteFileA((dir / "link").c_str()));
  EXPECT_EQ(dir.Read("target"), "target");
}

// The file that takes the name has the old one's permission bits, but no
// set-user-ID bit; another name of the old file keeps the old bytes.
TEST(ReplaceFileA, KeepsPermissionBitsAndHardLinkedBytes) {
  ScratchFolder dir;
  dir.Write("old", "old");
  fs::create_hard_link(dir.Path() / "old", dir.Path() / "other-name");
  ASSERT_EQ(chmod((dir / "old").c_str(), 04750), 0);
  dir.Write("new", "new");
  EXPECT_TRUE(ReplaceFileA((dir / "old").c_str(), (dir / "new").c_str(), nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(Mode(dir / "old"), S_IFREG | 0750u);
  EXPECT_EQ(dir.Read("old"), "new");
  EXPECT_EQ(dir.Read("other-name"), "old");
  EXPECT_EQ(ReplaceFileA((dir / "old").c_str(), (dir / "other-name").c_str(), "backup", 0, nullptr, nullptr), FALSE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// One rename puts the new file in place: when it fails, the old file is
// still there. Here the replacement is a folder, which cannot move into
// itself.
TEST(ReplaceFileA, FailedRenameLeavesTheOldFile) {
  ScratchFolder dir;
  dir.Write("folder/old", "old");
  ASSERT_EQ(chmod((dir / "folder/old").c_str(), 0700), 0);
  EXPECT_EQ(ReplaceFileA((dir / "folder/old").c_str(), (dir / "folder").c_str(), nullptr, 0, nullptr, nullptr), FALSE);
  EXPECT_EQ(dir.Read("folder/old"), "old");
}

// Refused as Windows refuses them, though Wine does not.
TEST(FilesOverWhatWindowsKeeps, ReadOnlyFilesAndFolders) {
  ScratchFolder dir;
  dir.Write("locked", "locked");
  ASSERT_EQ(chmod((dir / "locked").c_str(), 0444), 0);
  fs::create_directory(dir.Path() / "folder");
  dir.Write("new", "new");
  EXPECT_EQ(MoveFileExA((dir / "new").c_str(), (dir / "locked").c_str(), MOVEFILE_REPLACE_EXISTING), FALSE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(ReplaceFileA((dir / "folder").c_str(), (dir / "new").c_str(), nullptr, 0, nullptr, nullptr), FALSE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(dir.Read("locked"), "locked");
  EXPECT_TRUE(fs::is_directory(dir.Path() / "folder"));
  EXPECT_EQ(dir.Read("new"), "new");
}

TEST(MoveFileExA, OnlyTheReplacingMove) {
  ScratchFolder dir;
  dir.Write("a", "a");
  EXPECT_EQ(MoveFileExA((dir / "a").c_str(), (dir / "b").c_str(), 0), FALSE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(dir.Read("a"), "a");
}

}  // namespace
