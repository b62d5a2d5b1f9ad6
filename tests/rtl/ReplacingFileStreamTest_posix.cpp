// The replacing file stream on POSIX: the new file has its final permission
// bits before its first byte; and what Commit does when the system fails
// half-way. For that, this program defines the calls that put the file in
// place under their own names and exports them, so that the class library's
// calls reach them; each goes on to winport's own unless a test makes it fail
// as Windows' may.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "rtl/Exceptions.h"
#include "rtl/FileStream.h"
#include "rtl/Format.h"
#include "tests/ScratchFolder.h"
#include "winport/Errors.h"

namespace {

namespace fs = std::filesystem;

template <class F>
F Next(F self) {
  Dl_info info{};
  dladdr(reinterpret_cast<void*>(self), &info);
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, info.dli_sname));
}

// ReplaceFileA fails after removing the old file; MoveFileExA fails.
bool replaceHalfWay = false, moveFails = false;

mode_t Mode(const std::string& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  return st.st_mode;
}

std::set<std::string> Files(const ScratchFolder& dir) {
  std::set<std::string> names;
  for (const auto& item : fs::directory_iterator(dir.Path())) names.insert(item.path().filename().string());
  return names;
}

class Faults : public testing::Test {
 protected:
  void TearDown() override { replaceHalfWay = moveFails = false; }
};

}  // namespace

BOOL ReplaceFileA(LPCSTR replaced, LPCSTR replacement, LPCSTR backup, DWORD flags, void* exclude, void* reserved) {
  if (replaceHalfWay) {
    unlink(replaced);
    SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
    return FALSE;
  }
  static const auto next = Next(&::ReplaceFileA);
  return next(replaced, replacement, backup, flags, exclude, reserved);
}

BOOL MoveFileExA(LPCSTR existing, LPCSTR newName, DWORD flags) {
  if (moveFails) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  static const auto next = Next(&::MoveFileExA);
  return next(existing, newName, flags);
}

namespace {

// What replaces a private file is private while it is written; what replaces
// a link gets the bits of a new file, not those of what the link leads to.
TEST(ReplacingFileStream, NewFileHasItsBitsFromTheStart) {
  const mode_t mask = umask(0);
  umask(mask);
  ScratchFolder dir;
  dir.Write("private", "secret");
  ASSERT_EQ(chmod((dir / "private").c_str(), 0600), 0);
  fs::create_directory(dir.Path() / "folder");
  ASSERT_EQ(symlink("folder", (dir / "link").c_str()), 0);
  for (const auto& [name, bits] : {std::pair<std::string, mode_t>{"private", 0600}, {"link", 0666 & ~mask}}) {
    TReplacingFileStream file(dir / name);
    for (const std::string& made : Files(dir)) {
      if (made[0] == '~') {
        EXPECT_EQ(Mode(dir / made), S_IFREG | bits) << name;
      }
    }
    file.WriteBuffer("new", 3);
    file.Commit();
    EXPECT_EQ(Mode(dir / name), S_IFREG | bits) << name;
  }
  EXPECT_TRUE(fs::is_directory(dir.Path() / "folder"));
}

// Windows may fail having removed the old file: the new one then takes the
// name by a plain move.
TEST_F(Faults, ReplacementThatFailsHalfWayStillPlacesTheFile) {
  ScratchFolder dir;
  dir.Write("old", "old");
  replaceHalfWay = true;
  TReplacingFileStream file(dir / "old");
  file.WriteBuffer("new", 3);
  file.Commit();
  EXPECT_EQ(dir.Read("old"), "new");
  EXPECT_EQ(Files(dir), std::set<std::string>{"old"});
}

// Once the old file has left its name, the new one is all there is of the
// file: should it not take the name, it is kept, and the error says where.
TEST_F(Faults, NewFileThatCannotTakeTheNameIsKeptAndNamed) {
  for (const TReplaceMode mode : {TReplaceMode::Durable, TReplaceMode::Quick}) {
    ScratchFolder dir;
    dir.Write("old", "old");
    replaceHalfWay = moveFails = true;
    TReplacingFileStream file(dir / "old", mode);
    file.WriteBuffer("new", 3);
    std::string message;
    try {
      file.Commit();
    } catch (const EFCreateError& e) {
      message = e.Message();
    }
    const std::set<std::string> left = Files(dir);
    ASSERT_EQ(left.size(), 1u);
    const std::string kept = *left.begin();
    EXPECT_EQ(dir.Read(kept), "new");
    EXPECT_EQ(message, "Cannot create file \"" + dir / "old" + "\". Access is denied. The new file is kept as \"" +
                           dir / kept + "\".");
  }
}

}  // namespace
