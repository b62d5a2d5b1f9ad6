// Archives laid out as other tools write them, made byte by byte: sizes kept
// in data descriptors, encrypted entries with and without a trailer, UTF-8
// names, wrong passwords that pass the check byte, entries past 2 GB, ZIP64.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/QuarnZipEnc.h"
#include "archive/QuarnZipFile.h"
#include "rtl/LittleEndian.h"
#include "tests/archive/ZipFiles.h"
#include "tests/archive/ZipTestSupport.h"

namespace {

using namespace ziptest;

IntfPtr<IZipFile> Load(const std::string& bytes, const std::string& password = "") {
  TStringStream stream(bytes);
  IntfPtr<IZipFile> zip;
  OpenZipStream(&stream, password, zip);
  return zip;
}

std::string Saved(const IntfPtr<IZipFile>& zip) {
  TStringStream stream;
  zip->SaveToStream(&stream);
  return stream.DataString();
}

std::string Contents(TMemoryStream& m) {
  return std::string(static_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size()));
}

// What a writer that cannot seek back puts in the local record: flags bit 3,
// CRC-32 and sizes 0 (or, in ZIP64 form, the sizes all ones).
Record Streamed(Record r, uint32_t localSizes = 0) {
  r.flags |= 8;
  r.crc = 0;
  r.usize = localSizes;
  r.csize = localSizes;
  return r;
}

Record Sized(Record r) {
  r.flags |= 8;
  return r;
}

// An encrypted record of plain (stored or deflated), its check byte from the
// CRC-32, or from the time when flags bit 3 is set.
Record Sealed(Record r, const std::string& password) {
  r.flags |= 1;
  r.data = Encrypted(r.data, password, (r.flags & 8) ? static_cast<uint32_t>(r.time) << 16 : r.crc);
  return r;
}

std::string Text(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) text += "rate line " + std::to_string(i * 37 % 101) + "\n";
  return text;
}

// ---- Sizes in data descriptors

TEST(ForeignArchive, DataDescriptorsTakeTheirSizesFromTheDirectory) {
  const Record first = Deflated("first.txt", Text(300));
  const Record empty = Stored("empty.dat", "");
  const Record unsigned12 = Deflated("unsigned.txt", Text(20));
  const Record zip64Form = Deflated("-", "from a pipe\n");
  const Record folder = Stored("sub/", "");
  const Record last = Stored("sub/last.bin", "stored after them all");
  std::string zip64Descriptor = Le32(kZipDescriptorSignature) + Le32(zip64Form.crc) +
                                Le32(static_cast<uint32_t>(zip64Form.data.size())) + Le32(0) + Le32(zip64Form.usize) +
                                Le32(0);
  const std::vector<Laid> laid = {
      {Streamed(first), Descriptor(first), Sized(first)},
      {Streamed(empty), Descriptor(empty), Sized(empty)},
      {Streamed(unsigned12), Descriptor(unsigned12, false), Sized(unsigned12)},
      {Streamed(zip64Form, kZip64Marker), zip64Descriptor, Sized(zip64Form)},
      {folder, "", folder},
      {Streamed(last), Descriptor(last), Sized(last)},
  };
  // Eight bytes of a stub before the archive, which counts its offsets from
  // its own start, as a self-extracting archive may.
  const std::string bytes = "SFX-STUB" + LaidOut(laid);
  IntfPtr<IZipFile> zip = Load(bytes);
  ASSERT_EQ(zip->Count(), 6);
  const std::vector<Record> plain = {first, empty, unsigned12, zip64Form, folder, last};
  for (int i = 0; i < 6; ++i) {
    IntfPtr<IZipFileEntry> entry = ziptest::Entry(zip, i);
    EXPECT_EQ(entry->Name(), plain[i].name);
    EXPECT_EQ(entry->CRC32(), plain[i].crc) << plain[i].name;
    EXPECT_EQ(entry->CompressedSize(), static_cast<int32_t>(plain[i].data.size())) << plain[i].name;
    EXPECT_EQ(entry->UncompressedSize(), static_cast<int32_t>(plain[i].usize)) << plain[i].name;
  }
  EXPECT_EQ(zip->ExtractToString("first.txt"), Text(300));
  EXPECT_EQ(zip->ExtractToString("unsigned.txt"), Text(20));
  EXPECT_EQ(zip->ExtractToString("-"), "from a pipe\n");
  EXPECT_EQ(zip->ExtractToString("sub/last.bin"), "stored after them all");

  // Written back with the sizes in the local records; bit 3 promised a
  // descriptor that is not written, so it goes.
  const std::string saved = Saved(zip);
  EXPECT_EQ(GetLE<uint16_t>(&saved[kZipLocalFlags]) & 8, 0);
  EXPECT_EQ(GetLE<uint32_t>(&saved[kZipLocalCompressedSize]), static_cast<uint32_t>(first.data.size()));
  IntfPtr<IZipFile> back = Load(saved);
  ASSERT_EQ(back->Count(), 6);
  EXPECT_EQ(back->ExtractToString("first.txt"), Text(300));
  EXPECT_EQ(back->ExtractToString("sub/last.bin"), "stored after them all");

  // Bytes after the end record (a transfer that padded the file) do not hide
  // the directory.
  IntfPtr<IZipFile> padded = Load(bytes + "\n");
  ASSERT_EQ(padded->Count(), 6);
  EXPECT_EQ(padded->ExtractToString("first.txt"), Text(300));

  // The CRC-32 checked is the one the directory gives.
  std::string damaged = bytes;
  damaged[8 + kZipLocalSize + first.name.size() + 5] ^= 0x20;
  EXPECT_THROW(Load(damaged)->ExtractToString("first.txt"), Exception);
}

// The walk met a record it does not know: what the directory lists must all
// have been found, or the load is refused and leaves the archive empty.
TEST(ForeignArchive, EntriesTheWalkMissedRefuseTheLoad) {
  const Record a = Stored("a.txt", "first"), b = Stored("b.txt", "second");
  const std::string unknown = Le32(0x08064B50) + Le32(0);  // an archive extra data record
  const std::string locals = LocalRecord(a) + unknown + LocalRecord(b);
  const std::string centrals = CentralRecord(a, 0) + CentralRecord(b, static_cast<uint32_t>(locals.size() - 41));
  const std::string bytes =
      locals + centrals + EndRecord(2, "", static_cast<uint32_t>(centrals.size()), static_cast<uint32_t>(locals.size()));
  for (const char* trailing : {"", "\n"}) {
    IntfPtr<IZipFile> zip = NewArchive();
    TStringStream stream(bytes + trailing);
    EXPECT_EQ(ErrorText([&] { zip->LoadFromStream(&stream); }), "压缩文件的目录列出 2 个文件, 只读到 1 个");
    EXPECT_EQ(zip->Count(), 0);
  }

  // Without a directory nothing tells whether entries lie past the unknown
  // bytes, unless they are too few to hold a local record: a stream cut
  // short there, or stray bytes at its end, loads what it holds.
  const std::string missed = "压缩文件在第 1 个文件之后含有无法识别的数据";
  IntfPtr<IZipFile> bare = NewArchive();
  TStringStream noDirectory(locals);
  EXPECT_EQ(ErrorText([&] { bare->LoadFromStream(&noDirectory); }), missed);
  EXPECT_EQ(bare->Count(), 0);
  EXPECT_EQ(ErrorText([&] { Load(LocalRecord(a) + std::string(kZipLocalSize, '\n')); }), missed);
  EXPECT_EQ(Load(LocalRecord(a) + std::string(kZipLocalSize - 1, '\n'))->Count(), 1);
  EXPECT_EQ(Load(LocalRecord(a) + LocalRecord(b) + Le32(kZipCentralSignature).substr(0, 3))->Count(), 2);
}

// ---- Encrypted entries and what follows their data

TEST(ForeignArchive, EncryptedEntriesWithAndWithoutTrailers) {
  const std::string pw = "S3cret";
  std::vector<Laid> laid;
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) {
    const std::string name = "entry" + std::to_string(i) + ".txt";
    const Record plain = i % 2 ? Deflated(name, Text(i * 10)) : Stored(name, Text(i * 10));
    Record sealed;
    std::string after;
    switch (i % 4) {
      case 0: sealed = Sealed(plain, pw); break;  // as 7-Zip writes, and ours after zip -d
      case 1:                                     // the trailer this system writes
        sealed = Sealed(plain, pw);
        after = Le32(sealed.crc) + Le32(static_cast<uint32_t>(sealed.data.size())) + Le32(sealed.usize) + Le32(0);
        break;
      case 2:  // zip -P: bit 3, real sizes, a descriptor
        sealed = Sealed(Sized(plain), pw);
        after = Descriptor(sealed);
        break;
      case 3:  // a descriptor without its signature
        sealed = Sealed(Sized(plain), pw);
        after = Descriptor(sealed, false);
        break;
    }
    laid.push_back({sealed, after, sealed});
    names.push_back(name);
  }
  IntfPtr<IZipFile> zip = Load(LaidOut(laid), pw);
  EXPECT_EQ(Names(zip), names);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(zip->ExtractToString(names[i]), Text(i * 10)) << names[i];

  // A one-entry block without a trailer unzips in place.
  const Record bill = Sealed(Deflated("bill", Text(50)), pw);
  TMemoryStream block;
  const std::string blockBytes = LaidOut({{bill, "", bill}});
  block.WriteBuffer(blockBytes.data(), static_cast<int32_t>(blockBytes.size()));
  ASSERT_TRUE(UnzipFirstEntryInPlace(&block, pw));
  EXPECT_EQ(Contents(block), Text(50));
}

// Passwords that are wrong but pass the header's one check byte: the first
// count of them, or fewer when they are not found.
std::vector<std::string> PassingWrongPasswords(const std::string& stored, uint32_t check, size_t count) {
  TZipHeader header;
  std::copy(stored.begin(), stored.begin() + kZipHeaderSize, header);
  std::vector<std::string> passing;
  for (int i = 0; i < 1000000 && passing.size() < count; ++i) {
    const std::string candidate = "wrong" + std::to_string(i);
    TZipDecryptEngine engine;
    if (engine.VerifyHeader(header, candidate, check)) passing.push_back(candidate);
  }
  return passing;
}

std::string PassingWrongPassword(const std::string& stored, uint32_t check) {
  const std::vector<std::string> passing = PassingWrongPasswords(stored, check, 1);
  return passing.empty() ? "" : passing.front();
}

TEST(ForeignArchive, WrongPasswordThatPassesTheCheckByteIsRefused) {
  const Record stored = Sealed(Stored("stored.bin", Text(40)), "right");
  const std::string wrong = PassingWrongPassword(stored.data, stored.crc);
  ASSERT_FALSE(wrong.empty());
  EXPECT_EQ(ErrorText([&] { Load(LocalRecord(stored), wrong)->ExtractToString("stored.bin"); }), "文件密码不正确");
  EXPECT_EQ(Load(LocalRecord(stored), "right")->ExtractToString("stored.bin"), Text(40));

  // Deflated under the wrong password the data fails to inflate, or inflates
  // to bytes its CRC-32 does not match: never handed out as the entry's.
  const Record deflated = Sealed(Deflated("bill", Text(40)), "right");
  const std::string wrongToo = PassingWrongPassword(deflated.data, deflated.crc);
  ASSERT_FALSE(wrongToo.empty());
  const std::string blockBytes = LocalRecord(deflated) + CentralRecord(deflated, 0) + EndRecord(1, "");
  TMemoryStream block;
  block.WriteBuffer(blockBytes.data(), static_cast<int32_t>(blockBytes.size()));
  EXPECT_FALSE(UnzipFirstEntryInPlace(&block, wrongToo));
  EXPECT_EQ(Contents(block), blockBytes);
  EXPECT_TRUE(UnzipFirstEntryInPlace(&block, "right"));
  // Most such passwords make bytes that the inflater refuses, or that end
  // early: that is the wrong password too, not the inflater's complaint.
  const std::vector<std::string> passing = PassingWrongPasswords(deflated.data, deflated.crc, 8);
  ASSERT_EQ(passing.size(), 8u);
  for (const std::string& password : passing)
    EXPECT_EQ(ErrorText([&] { Load(LocalRecord(deflated), password)->ExtractToString("bill"); }), "文件密码不正确")
        << password;

  // With the right password, bytes that miss their CRC-32 raise the same.
  Record damaged = Sealed(Stored("stored.bin", "abc"), "right");
  damaged.data.back() ^= 1;
  EXPECT_EQ(ErrorText([&] { Load(LocalRecord(damaged), "right")->ExtractToString("stored.bin"); }), "文件密码不正确");
}

// ---- Names

TEST(ForeignArchive, Utf8NamesBecomeTheSystemsText) {
  Record flagged = Stored(Utf8(u8"目录/说明.txt"), "x");
  flagged.flags = 0x800;
  Record lacking = Stored("\xC3\xA4\xF0\x9F\x98\x80.txt", "y");
  lacking.flags = 0x800;
  // Info-ZIP's Unicode path field, made for the name in the header, and one
  // that a later tool left behind when it renamed the entry.
  Record field = Stored("d\x82j\x85.txt", "z");
  field.extra = Le16(0x7075) + Le16(5 + 6) + "\x01" + Le32(StringCrc32(field.name)) + Utf8(u8"é.txt");
  Record stale = field;
  stale.name = "renamed.txt";
  IntfPtr<IZipFile> zip = Load(LaidOut({{flagged, "", flagged}, {lacking, "", lacking}, {field, "", field},
                                        {stale, "", stale}}));
  const std::vector<std::string> expected = {"目录/说明.txt", "#U00e4#L01f600.txt", "é.txt", "renamed.txt"};
  EXPECT_EQ(Names(zip), expected);
  EXPECT_EQ(zip->ExtractToString("目录/说明.txt"), "x");
  EXPECT_EQ(zip->ExtractToString("#U00e4#L01f600.txt"), "y");

  // Written back as they were read: nothing of a name is lost.
  const std::string saved = Saved(zip);
  EXPECT_NE(saved.find("\xC3\xA4\xF0\x9F\x98\x80.txt"), std::string::npos);
  EXPECT_EQ(GetLE<uint16_t>(&saved[kZipLocalFlags]), 0x800);
  EXPECT_EQ(Names(Load(saved)), expected);
}

class ForeignNames : public ZipFiles {};

// A name that is no GBK text cannot name its file without loss: nothing is
// extracted while one matches the mask.
TEST_F(ForeignNames, NamesThatAreNoGbkTextAreNotExtracted) {
  Record lacking = Stored("\xC3\xA4.txt", "y");
  lacking.flags = 0x800;
  const Record raw = Stored("bad\x81\x20.txt", "z");
  // Flagged, but no UTF-8: an overlong form, a surrogate, a cut character.
  Record broken = Stored("\xC0\xAF\xED\xA0\x80\xE4\xB8", "w");
  broken.flags = 0x800;
  const Record good = Stored("good.txt", "g");
  int tried = 0;
  for (const Record& named : {lacking, raw, broken}) {
    IntfPtr<IZipFile> zip = Load(LaidOut({{good, "", good}, {named, "", named}}));
    const std::string shown = Entry(zip, 1)->Name();
    if (named.name == broken.name) {
      EXPECT_EQ(shown, broken.name);  // kept as it is
    }
    const fs::path dest = out_.Path() / std::to_string(++tried);
    EXPECT_EQ(ErrorText([&] { zip->ExtractFiles(dest.string(), ""); }),
              "文件 " + shown + " 不能解压: 名称含有GBK以外的字符");
    EXPECT_FALSE(fs::exists(dest));
    zip->ExtractFiles(dest.string(), "good*");
    EXPECT_EQ(Tree(dest), std::set<std::string>{"good.txt"});
  }
}

// ---- Sizes the system cannot hold, ZIP64

TEST_F(ForeignNames, EntriesPast2GBAreRefusedBeforeAnythingIsWritten) {
  const std::string tooLarge = "文件 big.bin 大于2GB, 无法读取";
  Record big = Deflated("big.bin", "small stand-in");
  big.usize = 0x80000000;
  const Record good = Stored("good.txt", "g");
  const std::string bytes = LaidOut({{good, "", good}, {big, "", big}});
  IntfPtr<IZipFile> zip = Load(bytes);
  EXPECT_EQ(ErrorText([&] { zip->ExtractToString("big.bin"); }), tooLarge);
  EXPECT_EQ(ErrorText([&] { zip->ExtractFiles(out_.Path().string(), ""); }), tooLarge);
  EXPECT_TRUE(Tree(out_.Path()).empty());

  // Stored bytes past 2 GB cannot be loaded at all.
  Record stored = Stored("big.bin", "abc");
  stored.csize = 0x80000000;
  EXPECT_EQ(ErrorText([&] { Load(LocalRecord(stored)); }), tooLarge);
}

TEST(ForeignArchive, Zip64IsRefusedByName) {
  const std::string refused = "不支持ZIP64格式的压缩文件";
  Record local = Stored("a.txt", "abc");
  local.csize = 0xFFFFFFFF;
  EXPECT_EQ(ErrorText([&] { Load(LocalRecord(local)); }), refused);

  Record central = Stored("a.txt", "abc");
  Record central64 = central;
  central64.csize = 0xFFFFFFFF;
  EXPECT_EQ(ErrorText([&] { Load(LaidOut({{central, "", central64}})); }), refused);

  // A directory that only ZIP64 records locate.
  const Record streamed = Deflated("s.txt", "streamed");
  std::string bytes = LaidOut({{Streamed(streamed), Descriptor(streamed), Sized(streamed)}});
  bytes.insert(bytes.size() - 22, Le32(0x07064B50) + std::string(16, '\0'));
  EXPECT_EQ(ErrorText([&] { Load(bytes); }), refused);
}

}  // namespace
