// Replacing and naming files on a POSIX file system: a replaced file keeps its
// permission bits, a symbolic link is replaced rather than written through,
// and a name on disk that GBK cannot hold is refused rather than stored as
// another name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "tests/archive/ZipFiles.h"

namespace {

using namespace ziptest;

mode_t Mode(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

TEST_F(ZipFiles, ReplacedFilesKeepTheirPermissionBits) {
  IntfPtr<IZipFile> zip = NewArchive();
  zip->AddFiles(Src(), "", false, "a.txt", 0);
  const std::string archive = out_ / "private.zip";
  zip->SaveToFile(archive);
  ASSERT_EQ(chmod(archive.c_str(), 0600), 0);
  zip->SaveToFile(archive);
  EXPECT_EQ(Mode(archive), 0600u);

  // A set-user-ID bit is no permission to pass on to other bytes.
  out_.Write("dest/a.txt", "old");
  ASSERT_EQ(chmod((out_ / "dest/a.txt").c_str(), 04750), 0);
  zip->ExtractFiles(out_ / "dest", "");
  EXPECT_EQ(out_.Read("dest/a.txt"), "alpha");
  EXPECT_EQ(Mode(out_ / "dest/a.txt"), 0750u);
}

// A link inside the destination to a file there is replaced, as unzip does,
// not written through.
TEST_F(ZipFiles, ExtractionReplacesASymbolicLink) {
  out_.Write("dest/real.txt", "real");
  ASSERT_EQ(symlink("real.txt", (out_ / "dest/a.txt").c_str()), 0);
  IntfPtr<IZipFile> zip = NewArchive();
  zip->AddFiles(Src(), "", false, "a.txt", 0);
  zip->ExtractFiles(out_ / "dest", "");
  EXPECT_EQ(out_.Read("dest/real.txt"), "real");
  EXPECT_FALSE(fs::is_symlink(out_.Path() / "dest/a.txt"));
  EXPECT_EQ(out_.Read("dest/a.txt"), "alpha");
}

// A FIFO of the name that an extraction or a save writes is replaced by the
// file, as unzip replaces it, without waiting for a writer; an alarm ends the
// child should it wait.
TEST_F(ZipFiles, FifosAreReplaced) {
  ASSERT_EQ(mkfifo((out_ / "a.txt").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo((out_ / "a.zip").c_str(), 0644), 0);
  IntfPtr<IZipFile> zip = NewArchive();
  zip->AddFiles(Src(), "", false, "a.txt", 0);
  auto replace = [&] {
    alarm(60);
    zip->ExtractFiles(out_.Path().string(), "");
    zip->SaveToFile(out_ / "a.zip");
    const bool files = fs::is_regular_file(out_ / "a.txt") && fs::is_regular_file(out_ / "a.zip");
    _exit(files && out_.Read("a.txt") == "alpha" ? 0 : 1);
  };
  EXPECT_EXIT(replace(), testing::ExitedWithCode(0), "");
}

// ä.txt would be stored as the GBK bytes of its UTF-8 form, which read as
// 盲.txt: two files under one name. Korean and emoji have no GBK form at all.
TEST_F(ZipFiles, AddFilesRefusesNamesTheCodePageLacks) {
  const std::pair<std::string, std::string> cases[] = {
      {Utf8(u8"ä.txt"), "?.txt"}, {Utf8(u8"한국어.txt"), "???.txt"}, {Utf8(u8"\U0001F600/x.txt"), "?"}};
  for (const auto& [name, shown] : cases) {
    ScratchFolder src;
    src.Write(Utf8(u8"盲.txt"), "blind");
    src.Write(name, "lost");
    IntfPtr<IZipFile> zip = NewArchive();
    EXPECT_EQ(ErrorText([&] { zip->AddFiles(src.Path().string(), "", true, "", 0); }),
              Format(SZipNameNotInCodePage, src.Path().string() + "/" + shown));
  }
}

// A "?" of the name's own is no character that the code page lacks.
TEST_F(ZipFiles, AddFilesTakesAQuestionMarkOfTheNamesOwn) {
  ScratchFolder src;
  src.Write("what?.txt", "real");
  IntfPtr<IZipFile> zip = NewArchive();
  EXPECT_EQ(zip->AddFiles(src.Path().string(), "", true, "", 0), 1);
  EXPECT_EQ(Names(zip), std::vector<std::string>{"what?.txt"});
  EXPECT_EQ(zip->ExtractToString("what?.txt"), "real");
}

}  // namespace
