// The calls that make, remove and replace files. This program also runs
// against Windows' own calls, so that winport answers as they do.
#include "winport/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/ScratchFolder.h"
#include "winport/Errors.h"

namespace {

namespace fs = std::filesystem;

HANDLE Open(const std::string& name, DWORD share, DWORD disposition) {
  return CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

// 0 when the call succeeds, else the error it leaves.
template <class Call>
DWORD ErrorOf(Call call) {
  SetLastError(0);
  return call() ? 0 : GetLastError();
}

// What Windows keeps from removal or replacement: a read-only file, a
// folder, a file that is open. A call refused leaves the name as it was, and
// "new", where it moves that, too. (Wine moves a file over a read-only one,
// and replaces a folder by a file, where Windows refuses: those cases are
// winport's alone.)
class Refusals : public testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("locked", "locked");
    fs::permissions(dir_.Path() / "locked", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_directory(dir_.Path() / "folder");
    dir_.Write("open", "open");
    open_ = Open(dir_ / "open", FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    ASSERT_NE(open_, INVALID_HANDLE_VALUE);
  }
  void TearDown() override {
    CloseHandle(open_);
    fs::permissions(dir_.Path() / "locked", fs::perms::owner_all);  // so that the folder can go
  }

  // A file's bytes, or what else stands at the name.
  std::string What(const std::string& name) const {
    const fs::path path = dir_.Path() / name;
    return fs::is_directory(path) ? "a folder" : fs::exists(path) ? dir_.Read(name) : "nothing";
  }

  template <class Call>
  void ExpectRefused(Call call, const std::string& name, DWORD error) {
    dir_.Write("new", "new");
    const std::string before = What(name);
    EXPECT_EQ(ErrorOf([&] { return call(dir_ / name); }), error) << name;
    EXPECT_EQ(What(name), before) << name;
    EXPECT_EQ(dir_.Read("new"), "new") << name;
  }

  ScratchFolder dir_;
  HANDLE open_ = INVALID_HANDLE_VALUE;
};

TEST(CreateFileA, CreateNewTakesOnlyAFreeName) {
  ScratchFolder dir;
  dir.Write("old", "old bytes");
  EXPECT_EQ(Open(dir / "old", 0, CREATE_NEW), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_EQ(dir.Read("old"), "old bytes");
  const HANDLE made = Open(dir / "new", 0, CREATE_NEW);
  ASSERT_NE(made, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(made, "new", 3, &written, nullptr));
  EXPECT_TRUE(FlushFileBuffers(made));
  EXPECT_TRUE(CloseHandle(made));
  EXPECT_EQ(dir.Read("new"), "new");
}

TEST_F(Refusals, DeleteFileA) {
  auto remove = [](const std::string& name) { return DeleteFileA(name.c_str()); };
  ExpectRefused(remove, "locked", ERROR_ACCESS_DENIED);
  ExpectRefused(remove, "folder", ERROR_ACCESS_DENIED);
  ExpectRefused(remove, "open", ERROR_SHARING_VIOLATION);
  ExpectRefused(remove, "missing", ERROR_FILE_NOT_FOUND);
  CloseHandle(open_);
  open_ = INVALID_HANDLE_VALUE;
  EXPECT_EQ(ErrorOf([&] { return remove(dir_ / "open"); }), 0u);
  EXPECT_FALSE(fs::exists(dir_.Path() / "open"));
}

TEST_F(Refusals, MoveFileExA) {
  auto move = [&](const std::string& name) {
    return MoveFileExA((dir_ / "new").c_str(), name.c_str(), MOVEFILE_REPLACE_EXISTING);
  };
  ExpectRefused(move, "folder", ERROR_ACCESS_DENIED);
  ExpectRefused(move, "open", ERROR_ACCESS_DENIED);
  dir_.Write("old", "old");
  EXPECT_EQ(ErrorOf([&] { return move(dir_ / "old"); }), 0u);
  EXPECT_EQ(dir_.Read("old"), "new");
  dir_.Write("new", "newer");
  EXPECT_EQ(ErrorOf([&] { return move(dir_ / "free"); }), 0u);
  EXPECT_EQ(dir_.Read("free"), "newer");
  EXPECT_FALSE(fs::exists(dir_.Path() / "new"));
}

TEST_F(Refusals, ReplaceFileA) {
  auto replace = [&](const std::string& name) {
    return ReplaceFileA(name.c_str(), (dir_ / "new").c_str(), nullptr, 0, nullptr, nullptr);
  };
  ExpectRefused(replace, "locked", ERROR_ACCESS_DENIED);
  ExpectRefused(replace, "open", ERROR_SHARING_VIOLATION);
  ExpectRefused(replace, "missing", ERROR_FILE_NOT_FOUND);
  dir_.Write("old", "old");
  EXPECT_EQ(ErrorOf([&] { return replace(dir_ / "old"); }), 0u);
  EXPECT_EQ(dir_.Read("old"), "new");
  EXPECT_FALSE(fs::exists(dir_.Path() / "new"));
}

}  // namespace
