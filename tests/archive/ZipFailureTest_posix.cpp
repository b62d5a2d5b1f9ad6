// Replacing files on a POSIX file system: a replaced file keeps its
// permission bits.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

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

}  // namespace
