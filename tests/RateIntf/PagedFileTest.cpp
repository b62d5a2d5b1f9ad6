#include "RateIntf/PagedFile.h"

#include <gtest/gtest.h>

#include <string>

#include "rtl/Exceptions.h"
#include "tests/MemoryLimit.h"
#include "tests/ScratchFolder.h"

namespace {

class PagedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 150000; ++i) Bytes += static_cast<char>(i * 7 + i / 251);
    Folder.Write("data", Bytes);
    File.reset(New<TFileStream>(Folder / "data", fmOpenRead | fmShareDenyWrite));
  }

  std::string Read(TPagedFile& pages, int64_t offset, int32_t count) {
    std::string out(count, '\0');
    pages.Read(offset, out.data(), count);
    return out;
  }

  ScratchFolder Folder;
  std::string Bytes;
  ObjPtr<TFileStream> File;  // closed before Folder goes
};

TEST_F(PagedFileTest, BlocksComeOutAsTheFileHoldsThemAcrossPages) {
  TPagedFile pages(File.get());
  const struct {
    int64_t Offset;
    int32_t Count;
  } blocks[] = {{0, 10}, {65530, 12}, {65536, 1}, {100, 140000}, {149990, 10}, {131071, 2}, {5, 0}, {150000, 0}};
  for (const auto& b : blocks) EXPECT_EQ(Read(pages, b.Offset, b.Count), Bytes.substr(b.Offset, b.Count)) << b.Offset;
  // Pages are read once: the file's own position no longer matters.
  File->SetPosition(3);
  EXPECT_EQ(Read(pages, 65000, 2000), Bytes.substr(65000, 2000));
}

TEST_F(PagedFileTest, BlocksOutsideTheFileAreReadErrors) {
  TPagedFile pages(File.get());
  char buffer[16] = {};
  EXPECT_THROW(pages.Read(149995, buffer, 6), EReadError);
  EXPECT_THROW(pages.Read(-1, buffer, 1), EReadError);
  EXPECT_THROW(pages.Read(0, buffer, -1), EReadError);
  EXPECT_THROW(pages.Read(int64_t{1} << 40, buffer, 1), EReadError);
}

// A sparse file of 48 GiB: pages far past 4 GiB read as the file holds them,
// and a page table past the memory limit is refused before it is made.
TEST(PagedFile, PagesPastFourGigabytesAndATableMemoryCannotHold) {
  ScratchFolder folder;
  const int64_t size = (int64_t{48} << 30) + 1548;
  {
    TFileStream file(folder / "sparse", fmCreate);
    file.SetSize(size - 2);
    file.SetPosition(size - 2);
    file.WriteBuffer("end", 2);
  }
  TFileStream file(folder / "sparse", fmOpenRead | fmShareDenyWrite);
  {
    TPagedFile pages(&file);
    char buffer[4] = {'x', 'x', 'x', 'x'};
    pages.Read(size - 4, buffer, 4);
    EXPECT_EQ(std::string(buffer, 4), std::string("\0\0en", 4));
  }
  MemoryLimit limit(1 << 20);  // the table takes 786,433 pointers
  EXPECT_THROW(TPagedFile pages(&file), std::bad_alloc);
}

}  // namespace
