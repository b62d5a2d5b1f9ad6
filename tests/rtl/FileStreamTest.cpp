// The buffered file reader reads and seeks as a stream over the same bytes in
// memory does; the replacing writer puts a file in place whole or not at all.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <set>
#include <string>

#include "rtl/Exceptions.h"
#include "rtl/FileStream.h"
#include "tests/ScratchFolder.h"

namespace {

std::set<std::string> Files(const ScratchFolder& dir) {
  std::set<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(dir.Path())) names.insert(item.path().filename().string());
  return names;
}

// Reads of every size from one byte to past the buffer, and seeks of every
// kind, across buffer boundaries and past both ends.
TEST(BufferedFileStream, ReadsAndSeeksAsAStreamInMemory) {
  ScratchFolder dir;
  std::mt19937 random(5);
  std::string bytes(200000, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  dir.Write("data.bin", bytes);
  TBufferedFileStream file(dir / "data.bin");
  TStringStream memory(bytes);
  EXPECT_EQ(file.Size(), memory.Size());
  std::string got(150000, '\0'), want(150000, '\0');
  const int32_t sizes[] = {1, 4, 26, 4096, 65535, 65536, 70000, 150000};
  for (int step = 0; step < 400; ++step) {
    const int32_t size = sizes[random() % std::size(sizes)];
    const int32_t n = file.Read(got.data(), size);
    ASSERT_EQ(n, memory.Read(want.data(), size)) << step;
    ASSERT_EQ(got.compare(0, n, want, 0, n), 0) << step;
    const int64_t offset = static_cast<int64_t>(random() % 240000) - 20000;
    const auto origin = static_cast<TSeekOrigin>(random() % 3);
    const int64_t at = file.Seek(origin == TSeekOrigin::soBeginning ? offset : offset / 8, origin);
    const int64_t expected = memory.Seek(origin == TSeekOrigin::soBeginning ? offset : offset / 8, origin);
    // The file, like the file system, refuses a position before the start.
    if (expected < 0) {
      EXPECT_EQ(at, -1) << step;
      memory.SetPosition(file.Position());
    } else {
      ASSERT_EQ(at, expected) << step;
    }
  }
  EXPECT_EQ(file.Write("x", 1), 0);
  EXPECT_THROW(file.SetSize(1), EStreamError);
}

// A seek past what 64 bits hold is refused, as the file's own seek refuses it.
TEST(BufferedFileStream, SeekPastSixtyFourBitsIsRefused) {
  ScratchFolder dir;
  dir.Write("data.bin", "0123456789");
  TBufferedFileStream buffered(dir / "data.bin");
  TFileStream plain(dir / "data.bin", fmOpenRead | fmShareDenyNone);
  for (TStream* stream : {static_cast<TStream*>(&buffered), static_cast<TStream*>(&plain)}) {
    EXPECT_EQ(stream->Seek(5, TSeekOrigin::soBeginning), 5);
    EXPECT_EQ(stream->Seek(INT64_MAX, TSeekOrigin::soCurrent), -1);
    EXPECT_EQ(stream->Seek(INT64_MAX, TSeekOrigin::soEnd), -1);
    EXPECT_EQ(stream->Position(), 5);
  }
}

TEST(ReplacingFileStream, NewFileIsMadeOnlyWhenCommitted) {
  ScratchFolder dir;
  {
    TReplacingFileStream file(dir / "new.bin");
    file.WriteBuffer("half", 4);
  }
  EXPECT_TRUE(Files(dir).empty());
  TReplacingFileStream file(dir / "new.bin");
  file.WriteBuffer("whole", 5);
  file.Commit();
  EXPECT_EQ(dir.Read("new.bin"), "whole");
  EXPECT_EQ(Files(dir), std::set<std::string>{"new.bin"});
}

TEST(ReplacingFileStream, OldFileStaysUntilCommitted) {
  ScratchFolder dir;
  dir.Write("old.bin", "old bytes");
  {
    TReplacingFileStream file(dir / "old.bin");
    file.WriteBuffer("new", 3);
    EXPECT_EQ(dir.Read("old.bin"), "old bytes");
  }
  EXPECT_EQ(dir.Read("old.bin"), "old bytes");
  EXPECT_EQ(Files(dir), std::set<std::string>{"old.bin"});
  {
    TReplacingFileStream file(dir / "old.bin");
    file.WriteBuffer("new", 3);
    file.Commit();
  }
  EXPECT_EQ(dir.Read("old.bin"), "new");
  EXPECT_EQ(Files(dir), std::set<std::string>{"old.bin"});
  ReplaceFileWith(dir / "old.bin", "");
  EXPECT_EQ(dir.Read("old.bin"), "");
  EXPECT_THROW(ReplaceFileWith(dir / "missing/x.bin", "x"), EFCreateError);
  EXPECT_EQ(Files(dir), std::set<std::string>{"old.bin"});
}

// Both ways of replacing: the new file stays beside the old one until Commit,
// and takes the name also when the old file went meanwhile.
TEST(ReplacingFileStream, ReplacesQuicklyOrDurably) {
  for (const TReplaceMode mode : {TReplaceMode::Durable, TReplaceMode::Quick}) {
    ScratchFolder dir;
    dir.Write("old.bin", "old bytes");
    {
      TReplacingFileStream file(dir / "old.bin", mode);
      file.WriteBuffer("new", 3);
      EXPECT_EQ(Files(dir).size(), 2u);
      EXPECT_EQ(dir.Read("old.bin"), "old bytes");
      file.Commit();
    }
    EXPECT_EQ(dir.Read("old.bin"), "new");
    {
      TReplacingFileStream file(dir / "old.bin", mode);
      file.WriteBuffer("newer", 5);
      std::filesystem::remove(dir / "old.bin");
      file.Commit();
    }
    EXPECT_EQ(dir.Read("old.bin"), "newer");
    EXPECT_EQ(Files(dir), std::set<std::string>{"old.bin"});
  }
}

// The new file beside the old one has a name no longer than the old one's
// (counted in characters, a GBK character as one), unless that is shorter
// than five characters, so that it fits within the path limit wherever the
// old one does.
TEST(ReplacingFileStream, NewFileBesideHasANameNoLongerThanTheOld) {
  const std::pair<std::string, size_t> cases[] = {
      {"x", 5}, {"a.txt", 5}, {"archive", 7}, {"\xD6\xD0\xCE\xC4.zip", 6}, {"a-rather-long-name.zip", 9}};
  for (const auto& [name, length] : cases) {
    ScratchFolder dir;
    TFileStream(dir.Path().string() + "/" + name, fmCreate).WriteBuffer("old", 3);
    const std::set<std::string> before = Files(dir);
    TReplacingFileStream file(dir.Path().string() + "/" + name);
    std::set<std::string> beside = Files(dir);
    for (const std::string& old : before) beside.erase(old);
    ASSERT_EQ(beside.size(), 1u) << name;
    EXPECT_EQ(beside.begin()->size(), length) << name;
    EXPECT_EQ(beside.begin()->front(), '~') << name;
  }
}

}  // namespace
