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
// folder, a file that is open. Each case is a name that `call` must leave as
// it was, refused with the error given.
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

  template <class Call>
  void ExpectEachRefused(Call call) {
    EXPECT_EQ(ErrorOf([&] { return call(dir_ / "locked"); }), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(dir_.Read("locked"), "locked");
    EXPECT_EQ(ErrorOf([&] { return call(dir_ / "folder"); }), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(fs::is_directory(dir_.Path() / "folder"));
    EXPECT_EQ(ErrorOf([&] { return call(dir_ / "open"); }), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(dir_.Read("open"), "open");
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
  ExpectEachRefused([](const std::string& name) { return DeleteFileA(name.c_str()); });
  EXPECT_EQ(ErrorOf([&] { return DeleteFileA((dir_ / "missing").c_str()); }), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  CloseHandle(open_);
  open_ = INVALID_HANDLE_VALUE;
  EXPECT_EQ(ErrorOf([&] { return DeleteFileA((dir_ / "open").c_str()); }), 0u);
  EXPECT_FALSE(fs::exists(dir_.Path() / "open"));
}

TEST_F(Refusals, MoveFileExAOverAName) {
  dir_.Write("new", "new");
  ExpectEachRefused([&](const std::string& name) {
    return MoveFileExA((dir_ / "new").c_str(), name.c_str(), MOVEFILE_REPLACE_EXISTING);
  });
  EXPECT_EQ(dir_.Read("new"), "new");
  dir_.Write("old", "old");
  EXPECT_EQ(ErrorOf([&] { return MoveFileExA((dir_ / "new").c_str(), (dir_ / "old").c_str(), MOVEFILE_REPLACE_EXISTING); }),
            0u);
  EXPECT_EQ(dir_.Read("old"), "new");
  EXPECT_EQ(ErrorOf([&] { return MoveFileExA((dir_ / "old").c_str(), (dir_ / "free").c_str(), MOVEFILE_REPLACE_EXISTING); }),
            0u);
  EXPECT_EQ(dir_.Read("free"), "new");
  EXPECT_FALSE(fs::exists(dir_.Path() / "old"));
}

TEST_F(Refusals, ReplaceFileA) {
  dir_.Write("new", "new");
  ExpectEachRefused([&](const std::string& name) {
    return ReplaceFileA(name.c_str(), (dir_ / "new").c_str(), nullptr, 0, nullptr, nullptr);
  });
  EXPECT_EQ(dir_.Read("new"), "new");
  EXPECT_EQ(ErrorOf([&] { return ReplaceFileA((dir_ / "missing").c_str(), (dir_ / "new").c_str(), nullptr, 0, nullptr, nullptr); }),
            static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(dir_.Read("new"), "new");
  dir_.Write("old", "old");
  EXPECT_EQ(ErrorOf([&] { return ReplaceFileA((dir_ / "old").c_str(), (dir_ / "new").c_str(), nullptr, 0, nullptr, nullptr); }),
            0u);
  EXPECT_EQ(dir_.Read("old"), "new");
  EXPECT_FALSE(fs::exists(dir_.Path() / "new"));
}

}  // namespace
