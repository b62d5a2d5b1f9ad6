/*
 * Checks the stream classes. Read returns short counts where ReadBuffer raises EReadError, and
 * CopyFrom with a count of 0 copies the whole source from its start. File sharing modes must block
 * conflicting opens, and a failed open must name the file and the system's reason. Memory and
 * string streams are checked for seeking before the start, SetSize, writes past the end, Exchange,
 * and refusing sizes past a memory limit or the position range while keeping their contents.
 * FileStreamTest gives each test a folder named after the process id and removes it afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <type_traits>

#include "rtl/Assert.h"
#include "rtl/FileStream.h"
#include "rtl/Stream.h"
#include "tests/MemoryLimit.h"

namespace {

TEST(Assert, MessageNamesUnitAndLine) {
  try {
    Assert(false, "", "QuarnZipEnc", 120);
    FAIL();
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message(), "Assertion failed (QuarnZipEnc, line 120)");
  }
}

TEST(MemoryStream, ReadBufferPastEndRaises) {
  TMemoryStream m;
  m.WriteBuffer("abc", 3);
  m.SetPosition(1);
  char buf[4] = {};
  // Read returns what it could get: 2 bytes from position 1 of a 3-byte stream.
  EXPECT_EQ(m.Read(buf, 4), 2);
  m.SetPosition(1);
  // ReadBuffer needs all 3 bytes but only 2 remain, so it raises.
  EXPECT_THROW(m.ReadBuffer(buf, 3), EReadError);
}

TEST(MemoryStream, CopyFromZeroCopiesWholeSource) {
  TStringStream src("hello");
  src.SetPosition(3);
  TMemoryStream dst;
  // A count of 0 rewinds the source and copies all 5 bytes, even though its position was 3.
  EXPECT_EQ(dst.CopyFrom(&src, 0), 5);
  EXPECT_EQ(std::string(static_cast<char*>(dst.Memory()), 5), "hello");
}

class FileStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("rtl-fs-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    name = (dir / "f.bin").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
  std::string name;
};

TEST_F(FileStreamTest, DenyWriteReaderBlocksCreateAndWriterBlocksReader) {
  { TFileStream(name, fmCreate).WriteBuffer("x", 1); }
  {
    TFileStream reader(name, fmOpenRead | fmShareDenyWrite);
    TFileStream second(name, fmOpenRead | fmShareDenyWrite);
    // Creating needs write access, which the deny-write readers refuse. The create fails with
    // EFCreateError and the read-write open with EFOpenError.
    EXPECT_THROW(TFileStream(name, fmCreate), EFCreateError);
    EXPECT_THROW(TFileStream(name, fmOpenReadWrite | fmShareDenyNone), EFOpenError);
  }
  TFileStream writer(name, fmOpenReadWrite | fmShareExclusive);
  // An exclusive writer blocks even readers.
  EXPECT_THROW(TFileStream(name, fmOpenRead | fmShareDenyWrite), EFOpenError);
}

TEST_F(FileStreamTest, OpenMissingFileNamesFileAndReason) {
  try {
    TFileStream f(name + ".missing", fmOpenRead | fmShareDenyWrite);
    FAIL();
  } catch (const EFOpenError& e) {
    // The system's reason, in the system's language.
    EXPECT_EQ(e.Message(), "Cannot open file \"" + name + ".missing\". " + SysErrorMessage(ERROR_FILE_NOT_FOUND));
  }
}

static_assert(!std::is_copy_constructible_v<TMemoryStream>, "a copy would free the memory twice");

TEST(MemoryStream, ReadBeforeStartGivesNothing) {
  const ObjPtr<TStream> streams[] = {ObjPtr<TStream>(New<TMemoryStream>()), ObjPtr<TStream>(New<TStringStream>())};
  for (const ObjPtr<TStream>& s : streams) {
    s->WriteBuffer("abcdef", 6);
    // Seek lets the position go negative, and reading from there gives nothing.
    EXPECT_EQ(s->Seek(-4, TSeekOrigin::soBeginning), -4);
    char buf[8];
    EXPECT_EQ(s->Read(buf, 8), 0);
    EXPECT_THROW(s->ReadBuffer(buf, 1), EReadError);
  }
}

TEST(MemoryStream, SeekSetSizeAndWritePastEnd) {
  TMemoryStream m;
  m.WriteBuffer("abcdef", 6);
  // From the end: 6 - 2 = 4. From the current position: 4 - 1 = 3.
  EXPECT_EQ(m.Seek(-2, TSeekOrigin::soEnd), 4);
  EXPECT_EQ(m.Seek(-1, TSeekOrigin::soCurrent), 3);
  // Shrinking below the position pulls the position back to the new size.
  m.SetSize(2);
  EXPECT_EQ(m.Position(), 2);
  // Writing at position 2 overwrites "cd" and sets the size to 4.
  m.WriteBuffer("XY", 2);
  EXPECT_EQ(m.Size(), 4);
  EXPECT_EQ(std::string(static_cast<char*>(m.Memory()), 4), "abXY");
}

TEST(MemoryStream, ExchangeTradesBytesSizeAndPosition) {
  TMemoryStream a, b;
  a.WriteBuffer("abcdef", 6);
  a.SetPosition(2);
  b.WriteBuffer("xy", 2);
  const void* bytesOfA = a.Memory();
  // Exchange trades the buffer and size without copying the bytes.
  a.Exchange(b);
  EXPECT_EQ(std::string(static_cast<const char*>(a.Memory()), a.Size()), "xy");
  EXPECT_EQ(a.Position(), 2);
  EXPECT_EQ(b.Memory(), bytesOfA);  // no copy
  EXPECT_EQ(b.Size(), 6);
  EXPECT_EQ(b.Position(), 2);
  // Each goes on with what it was given: growing, reading, freeing it.
  b.Seek(0, TSeekOrigin::soEnd);
  // Growing b must reallocate the buffer it received from a, which shows ownership moved along
  // with it.
  b.WriteBuffer(std::string(100000, 'g').data(), 100000);
  char head[3] = {};
  b.SetPosition(0);
  b.ReadBuffer(head, 2);
  EXPECT_EQ(std::string(head), "ab");
  // Clearing a frees only what a now holds; b keeps 6 + 100000 = 100006 bytes.
  a.Clear();
  EXPECT_EQ(b.Size(), 100006);
}

// Sizes a 32-bit size_t would cut short are refused before anything is
// allocated, and the stream keeps what it held.
TEST(MemoryStream, SizesPastTheMemoryLimitAreRefused) {
  // Allocations are capped at 1 MiB for this test.
  MemoryLimit limit(1 << 20);
  // 48 GiB is a whole multiple of 4 GiB, so a 32-bit size_t would cut this size down to 1548 and
  // the request would seem to succeed.
  const int64_t tooLarge = (int64_t{48} << 30) + 1548;
  TMemoryStream m;
  TStringStream s;
  for (TStream* stream : std::initializer_list<TStream*>{&m, &s}) {
    stream->WriteBuffer("abc", 3);
    EXPECT_THROW(stream->SetSize(tooLarge), std::bad_alloc);
    EXPECT_EQ(stream->Size(), 3);
    // Position 1048575 plus one byte reaches the limit exactly; one more byte would need 1048577.
    stream->SetPosition((1 << 20) - 1);
    stream->WriteBuffer("x", 1);  // up to the limit
    EXPECT_THROW(stream->Write("y", 1), std::bad_alloc);
    EXPECT_EQ(stream->Size(), 1 << 20);
    stream->SetPosition(0);
    char head[3];
    stream->ReadBuffer(head, 3);
    EXPECT_EQ(std::string(head, 3), "abc");
  }
}

// No position sum overflows: a write far past the end is refused.
TEST(MemoryStream, WritingAtTheEndOfTheRangeIsRefused) {
  TMemoryStream m;
  TStringStream s;
  for (TStream* stream : std::initializer_list<TStream*>{&m, &s}) {
    // INT64_MAX - 1 + 2 would overflow the position, so the write is refused and the size stays 0.
    stream->SetPosition(INT64_MAX - 1);
    EXPECT_THROW(stream->Write("ab", 2), std::bad_alloc);
    EXPECT_EQ(stream->Size(), 0);
  }
}

// A sparse index file of 48 GiB is refused, not read into a cut-short buffer.
TEST_F(FileStreamTest, LoadingAFileMemoryCannotHoldIsRefused) {
  { TFileStream(name, fmCreate).SetSize((int64_t{48} << 30) + 1548); }
  TFileStream file(name, fmOpenRead | fmShareDenyWrite);
  MemoryLimit limit(1 << 30);
  TMemoryStream m;
  // The load is refused before reading, and m stays empty.
  EXPECT_THROW(m.LoadFromStream(&file), std::bad_alloc);
  EXPECT_EQ(m.Size(), 0);
}

TEST(StringStream, CopyFromTakesCountFromSourcePosition) {
  TStringStream src("0123456789");
  src.SetPosition(4);
  TStringStream dst("ab");
  dst.Seek(0, TSeekOrigin::soEnd);
  // Three bytes from source position 4, "456", are appended after "ab".
  EXPECT_EQ(dst.CopyFrom(&src, 3), 3);
  EXPECT_EQ(dst.DataString(), "ab456");
  EXPECT_EQ(src.Position(), 7);
  // Only 3 bytes remain from position 7, so asking for 4 raises.
  EXPECT_THROW(dst.CopyFrom(&src, 4), EReadError);
}

}  // namespace
