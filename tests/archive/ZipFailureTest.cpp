// Archive operations that fail half-way destroy nothing: a save that fails
// leaves the archive's file as it was, and an entry that cannot be read
// leaves the file it would replace as it was and makes nothing new.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/archive/ZipFiles.h"

namespace {

using namespace ziptest;

TEST_F(ZipFiles, FailedSaveLeavesTheFileAsItWas) {
  IntfPtr<IZipFile> zip = NewArchive("pw");
  zip->AddFiles(Src(), "", true, "", 0);
  const std::string path = out_ / "a.zip";
  zip->SaveToFile(path);
  const std::string before = out_.Read("a.zip");

  // No local record holds a name this long: the save fails after the
  // entries before it have been written.
  IntfPtr<IZipFileEntry> e;
  zip->AddEntry(std::string(70000, 'n'), e);
  const std::string tooLong = Format(SZipFormatLimit, "名称长度");
  EXPECT_EQ(ErrorText([&] { zip->SaveToFile(path); }), tooLong);
  EXPECT_EQ(out_.Read("a.zip"), before);
  EXPECT_EQ(ErrorText([&] { zip->SaveToFile(out_ / "new.zip"); }), tooLong);
  EXPECT_EQ(Tree(out_.Path()), std::set<std::string>{"a.zip"});  // nothing beside it, nothing new

  IntfPtr<IZipFile> other = NewArchive();
  other->AddBuffer("c.txt", "c", 1, e);
  other->SaveToFile(path);
  IntfPtr<IZipFile> back = NewArchive();
  back->LoadFromFile(path);
  EXPECT_EQ(Names(back), std::vector<std::string>{"c.txt"});
  EXPECT_EQ(Tree(out_.Path()), std::set<std::string>{"a.zip"});
}

// A wrong or missing password, a method nobody knows, a CRC-32 that does not
// match: the file that the entry would replace keeps its bytes, and neither a
// file nor a folder is made for it.
TEST_F(ZipFiles, EntryThatCannotBeReadLeavesItsFileAsItWas) {
  IntfPtr<IZipFile> zip = NewArchive("pw");
  zip->AddFiles(Src(), "", true, "", 0);
  TStringStream saved;
  zip->SaveToStream(&saved);
  out_.Write("a.txt", "precious");
  const std::set<std::string> before = Tree(out_.Path());

  for (const std::string password : {"wrong", ""}) {
    saved.SetPosition(0);
    IntfPtr<IZipFile> back;
    OpenZipStream(&saved, password, back);
    EXPECT_THROW(back->ExtractFiles(out_.Path().string(), "a.txt"), Exception) << password;
    EXPECT_THROW(back->ExtractFiles(out_.Path().string(), "*b.txt"), Exception) << password;
    EXPECT_THROW(Named(back, "a.txt")->SaveToFile(out_ / "a.txt"), Exception) << password;
    EXPECT_THROW(Named(back, "sub/b.txt")->SaveToFile(out_ / "b.txt"), Exception) << password;
  }
  Record unknown = Stored("a.txt", "x");
  unknown.method = 14;
  Record badCrc = Stored("a.txt", "x");
  badCrc.crc ^= 1;
  EXPECT_EQ(ErrorText([&] { Hostile({unknown})->ExtractFiles(out_.Path().string(), ""); }), "未知的压缩方法 14");
  EXPECT_EQ(ErrorText([&] { Hostile({badCrc})->ExtractFiles(out_.Path().string(), ""); }),
            "文件 a.txt CRC32 检验出错");
  EXPECT_EQ(Tree(out_.Path()), before);
  EXPECT_EQ(out_.Read("a.txt"), "precious");
}

// Extraction gives a name a new file: another name of the old file (a hard
// link, here outside the destination) keeps its bytes, as with unzip.
TEST_F(ZipFiles, ExtractionReplacesAHardLinkedName) {
  out_.Write("outside.txt", "keep me");
  fs::create_directories(out_.Path() / "dest");
  fs::create_hard_link(out_.Path() / "outside.txt", out_.Path() / "dest" / "a.txt");
  IntfPtr<IZipFile> zip = NewArchive();
  zip->AddFiles(Src(), "", false, "a.txt", 0);
  zip->ExtractFiles(out_ / "dest", "");
  EXPECT_EQ(out_.Read("dest/a.txt"), "alpha");
  EXPECT_EQ(out_.Read("outside.txt"), "keep me");
  EXPECT_EQ(Tree(out_.Path()), (std::set<std::string>{"outside.txt", "dest/", "dest/a.txt"}));
}

// A read-only file is not replaced, by an extraction or a save, here as on
// Windows: it keeps its bytes, and nothing is left beside it.
TEST_F(ZipFiles, ReadOnlyFilesAreNotReplaced) {
  IntfPtr<IZipFile> zip = NewArchive();
  zip->AddFiles(Src(), "", false, "a.txt", 0);
  out_.Write("a.txt", "kept");
  out_.Write("a.zip", "kept");
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  fs::permissions(out_.Path() / "a.txt", readOnly);
  fs::permissions(out_.Path() / "a.zip", readOnly);
  const std::string denied = SysErrorMessage(ERROR_ACCESS_DENIED);
  EXPECT_EQ(ErrorText([&] { zip->ExtractFiles(out_.Path().string(), ""); }),
            Format(SFCreateErrorEx, out_ / "a.txt", denied));
  EXPECT_EQ(ErrorText([&] { zip->SaveToFile(out_ / "a.zip"); }), Format(SFCreateErrorEx, out_ / "a.zip", denied));
  EXPECT_EQ(out_.Read("a.txt"), "kept");
  EXPECT_EQ(out_.Read("a.zip"), "kept");
  EXPECT_EQ(Tree(out_.Path()), (std::set<std::string>{"a.txt", "a.zip"}));
  fs::permissions(out_.Path() / "a.txt", fs::perms::owner_all);  // so that the folder can go
  fs::permissions(out_.Path() / "a.zip", fs::perms::owner_all);
}

}  // namespace
