/*
 * Exercises the zip archive code end to end through small helpers that create, load, save and
 * query archives held in string streams. Tests build records either through the archive interface
 * or by hand with the ziptest record builders, then check the saved bytes field by field or read
 * them back. They cover name conversion, error texts, per-entry compression, CRC and encryption
 * checks, archive loading and saving, damaged input, and the in-place unzip of a memory stream.
 * Each test makes its own archives and streams, so no state is shared and the tests run in any
 * order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "archive/QuarnZipEnc.h"
#include "archive/QuarnZipFile.h"
#include "archive/ZlibStreams.h"
#include "rtl/Assert.h"
#include "rtl/LittleEndian.h"
#include "rtl/Paths.h"
#include "tests/archive/ZipTestSupport.h"

namespace {

using namespace ziptest;
using namespace std::string_literals;

// An empty password gives an archive that writes its entries unencrypted; the result of
// CreateZipFile is handed back as is.
IntfPtr<IZipFile> NewArchive(const std::string& password = "") {
  IntfPtr<IZipFile> zip;
  CreateZipFile(password, zip);
  return zip;
}

// The archive is read from a stream local to this call, so each test can load raw bytes in one
// expression.
IntfPtr<IZipFile> Load(const std::string& bytes, const std::string& password = "") {
  TStringStream stream(bytes);
  IntfPtr<IZipFile> zip;
  OpenZipStream(&stream, password, zip);
  return zip;
}

// Seeking to the end before saving puts the archive after the prefix, so offsets in the saved
// records count from the stream's start and include the prefix length.
std::string Saved(const IntfPtr<IZipFile>& zip, const std::string& prefix = "") {
  TStringStream stream(prefix);
  stream.Seek(0, TSeekOrigin::soEnd);
  zip->SaveToStream(&stream);
  return stream.DataString();
}

// Index checks are left to Entries, so an index out of range raises EZipFileException here too.
IntfPtr<IZipFileEntry> Entry(const IntfPtr<IZipFile>& zip, int32_t index) {
  IntfPtr<IZipFileEntry> entry;
  zip->Entries(index, entry);
  return entry;
}

// Passes the string's bytes and length to AddBuffer; an empty string gives a length of 0.
IntfPtr<IZipFileEntry> Add(const IntfPtr<IZipFile>& zip, const std::string& name, const std::string& data) {
  IntfPtr<IZipFileEntry> entry;
  zip->AddBuffer(name, data.data(), static_cast<int32_t>(data.size()), entry);
  return entry;
}

// Copies exactly Size bytes from the stream's memory, whatever the current position is.
std::string Unzipped(TMemoryStream& m) {
  return std::string(static_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size()));
}

// Clearing first makes the stream hold only these bytes; after the write the position is at the
// end.
void Fill(TMemoryStream& m, const std::string& bytes) {
  m.Clear();
  m.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
}

// ---- Errors and names

TEST(ZipNames, ToZipNameDropsDriveHostAndShare) {
  // A drive letter with its backslash is dropped and backslashes become forward slashes.
  EXPECT_EQ(ToZipName("C:\\Data\\a.txt"), "Data/a.txt");
  // For a UNC path both the host and the share are dropped, leaving the directory and file.
  EXPECT_EQ(ToZipName("\\\\host\\share\\dir\\a.txt"), "dir/a.txt");
  EXPECT_EQ(ToZipName("dir\\a.txt"), "dir/a.txt");
  EXPECT_EQ(ToZipName("\\dir\\a.txt"), "/dir/a.txt");
  // A drive letter with no delimiter after it is not taken as a drive and stays in the name.
  EXPECT_EQ(ToZipName("C:a.txt"), "C:a.txt");
  // A doubled forward slash inside a name leaves only its last part.
  EXPECT_EQ(ToZipName("a//b/c/d"), "d");
  EXPECT_EQ(ToZipName("\\\\host"), "host");
  EXPECT_EQ(ToZipName("\\\\host\\share"), "share");
  // A drive followed by a doubled backslash drops only the drive, so the name keeps its leading
  // slash and the host and share.
  EXPECT_EQ(ToZipName("C:\\\\host\\share\\x"), "/host/share/x");
  // No relative parts are resolved and a trailing slash is kept.
  EXPECT_EQ(ToZipName("Dir/../X.TXT/"), "Dir/../X.TXT/");
  EXPECT_EQ(ToZipName(""), "");
  const std::string d(1, PathDelim);
  // ToLocalName swaps forward slashes for the platform's PathDelim, built here as a one-character
  // string.
  EXPECT_EQ(ToLocalName("dir/sub/a.txt"), "dir" + d + "sub" + d + "a.txt");
  EXPECT_EQ(ToLocalName(ToZipName("dir\\a.txt")), "dir" + d + "a.txt");
  // Backslashes are also taken as delimiters by ToLocalName, so mixed names turn out uniform.
  EXPECT_EQ(ToLocalName("win\\dir/a.txt"), "win" + d + "dir" + d + "a.txt");
}

// 0x5C ends many double-byte GBK characters; there it is no backslash.
TEST(ZipNames, TrailBytesAreNoDelimiters) {
  const std::string trail = "\x81\x5C";
  // The 0x5C following the lead byte 0x81 belongs to that character, so nothing is split or
  // swapped.
  EXPECT_EQ(ToZipName(trail + ".txt"), trail + ".txt");
  // Real backslashes around the two-byte characters are still converted and the drive is dropped.
  EXPECT_EQ(ToZipName("C:\\" + trail + "\\a\\" + trail), trail + "/a/" + trail);
  EXPECT_EQ(ToLocalName(trail + "\\" + trail), trail + PathDelim + trail);
  EXPECT_EQ(ToLocalName("\x81"), "\x81");  // a lead byte at the end stands alone
}

TEST(ZipErrors, MessagesAreGbkAndRaisedAsZipErrors) {
  // The bad-password message is compared byte for byte with its GBK encoding.
  EXPECT_EQ(std::string(SZipBadPassword), "\xCE\xC4\xBC\xFE\xC3\xDC\xC2\xEB\xB2\xBB\xD5\xFD\xC8\xB7");
  EXPECT_THROW(RaiseZipError(SZipIndexOutOfRange), EZipFileException);
  // RaiseZipErrorFmt fills the method number into the message, and ErrorText gives back the text
  // of what was thrown.
  EXPECT_EQ(ErrorText([] { RaiseZipErrorFmt(SZipUnknownMethod, 14); }), "未知的压缩方法 14");
  EXPECT_EQ(ErrorText([] { RaiseZipErrorFmt(SZipCrcError, std::string("d/a.txt")); }), "文件 d/a.txt CRC32 检验出错");
  EXPECT_EQ(std::string(SZipCompressError), "压缩数据出错");
}

// ---- Entry

// An entry never given data holds an empty deflate stream, which Info-ZIP and
// Python read as empty data (no stored bytes at all they take for damage).
TEST(ZipEntry, NewEntryWithoutDataWritesAnEmptyDeflateStream) {
  IntfPtr<IZipFile> zip = NewArchive();
  IntfPtr<IZipFileEntry> entry;
  // NewEntry takes a backslash name, attributes 0x20 and a date whose seconds are even, so the DOS
  // time holds them exactly.
  static_cast<TZipFile*>(zip.get())->NewEntry("d\\e.txt", 0x20, EncodeDate(2020, 5, 6) + EncodeTime(7, 8, 10, 0),
                                              entry);
  const std::string bytes = Saved(zip, "pre");
  // Local record at 3, its name and 2 data bytes, the central record and the end record.
  ASSERT_EQ(bytes.size(), 3u + kZipLocalSize + 7 + 2 + kZipCentralSize + 7 + kZipEndSize);
  EXPECT_EQ(bytes.substr(3 + kZipLocalSize, 7), "d/e.txt");
  EXPECT_EQ(bytes.substr(3 + kZipLocalSize + 7, 2), "\x03\x00"s);
  const char* c = bytes.data() + 3 + kZipLocalSize + 7 + 2;
  EXPECT_EQ(GetLE<uint32_t>(c), kZipCentralSignature);
  // Both the made-by and the needed version are 20.
  EXPECT_EQ(GetLE<uint16_t>(c + kZipCentralMadeBy), 20);
  EXPECT_EQ(GetLE<uint16_t>(c + kZipCentralVersion), 20);
  EXPECT_EQ(GetLE<uint16_t>(c + kZipCentralFlags), 0);
  EXPECT_EQ(GetLE<uint16_t>(c + kZipCentralMethod), kZipMethodDeflated);
  // DOS time packs hours, minutes and seconds halved: 7 << 11 + 8 << 5 + 10 / 2 = 14336 + 256 + 5
  // = 14597.
  EXPECT_EQ(GetLE<uint16_t>(c + kZipCentralTime), (7 << 11) + (8 << 5) + 5);
  // DOS date packs day, month and years since 1980: 6 + (5 << 5) + ((2020 - 1980) << 9).
  EXPECT_EQ(GetLE<uint16_t>(c + kZipCentralDate), 6 + (5 << 5) + (40 << 9));
  EXPECT_EQ(GetLE<uint32_t>(c + kZipCentralCrc), 0u);
  EXPECT_EQ(GetLE<uint32_t>(c + kZipCentralCompressedSize), 2u);
  EXPECT_EQ(GetLE<uint32_t>(c + kZipCentralUncompressedSize), 0u);
  EXPECT_EQ(GetLE<uint32_t>(c + kZipCentralAttributes), 0x20u);
  // The local offset is 3 because the archive was saved after the three-byte prefix.
  EXPECT_EQ(GetLE<uint32_t>(c + kZipCentralLocalOffset), 3u);
  // From its version field on, the local record holds the same fields as the central record from
  // its own version field, so the two byte runs must match.
  const int copied = kZipLocalSize - kZipLocalVersion;
  EXPECT_EQ(bytes.substr(3 + kZipLocalVersion, copied), std::string(c + kZipCentralVersion, copied));
}

TEST(ZipEntry, SetDataComputesCrcSizesAndRawDeflate) {
  IntfPtr<IZipFile> plainZip = NewArchive();
  IntfPtr<IZipFileEntry> empty = Add(plainZip, "e", "");
  // Adding a zero-byte buffer leaves the entry as a new entry, which already holds the two-byte
  // empty deflate stream.
  EXPECT_EQ(empty->CompressedSize(), 2);  // AddBuffer of 0 bytes never sets data
  EXPECT_EQ(empty->GetData(), "");
  empty->SetData("");
  EXPECT_EQ(empty->CRC32(), 0u);
  EXPECT_EQ(empty->UncompressedSize(), 0);
  EXPECT_EQ(empty->CompressedSize(), 2);
  // The stored data begins right after the local record and the one-byte name "e", so these two
  // bytes are the empty deflate stream.
  EXPECT_EQ(Saved(plainZip).substr(31, 2), "\x03\x00"s);

  IntfPtr<IZipFileEntry> abc = Add(plainZip, "abc", "abc");
  // The CRC-32 of "abc" checks the sum against a known value.
  EXPECT_EQ(abc->CRC32(), 0x352441C2u);
  EXPECT_EQ(abc->UncompressedSize(), 3);
  EXPECT_EQ(abc->GetData(), "abc");

  IntfPtr<IZipFile> secret = NewArchive("pw");
  IntfPtr<IZipFileEntry> e2 = Add(secret, "e", "x");
  e2->SetData("");
  // Under a password the empty data grows by the 12-byte encryption header: 12 + 2 = 14.
  EXPECT_EQ(e2->CompressedSize(), 14);
}

TEST(ZipEntry, LevelCodesSelectTheZlibLevel) {
  const std::string text = [] {
    std::string s;
    // Numbered lines repeat with a fixed text, so the levels compress to clearly different sizes.
    for (int i = 0; i < 4000; ++i) s += "line " + std::to_string(i * 7919 % 1000) + " of the rate library\n";
    return s;
  }();
  IntfPtr<IZipFile> zip = NewArchive();
  int32_t sizes[16];
  for (uint8_t code = 0; code < 16; ++code) {
    // Each of the sixteen codes is set in turn and a new entry is added under it, so sizes[code]
    // holds that code's compressed size.
    zip->SetLevel(code);
    IntfPtr<IZipFileEntry> e = Add(zip, "t", text);
    EXPECT_EQ(static_cast<TZipFileEntry*>(e.get())->LevelCode(), code);
    EXPECT_EQ(e->GetData(), text);
    sizes[code] = e->CompressedSize();
  }
  EXPECT_GT(sizes[0], static_cast<int32_t>(text.size()));  // stored blocks
  EXPECT_EQ(sizes[1], sizes[4]);                           // fastest is zlib 1
  EXPECT_EQ(sizes[3], sizes[12]);                          // best is zlib 9
  EXPECT_EQ(sizes[2], sizes[9]);                           // default is zlib 6
  EXPECT_EQ(sizes[13], sizes[2]);                          // above 12: the default
  EXPECT_LT(sizes[3], sizes[1]);
}

TEST(ZipEntry, DeflateOptionChoosesHeaderAndLevelCode) {
  const std::string plain = "deflate option bits";
  // Flag bits 1 and 2 hold the deflate option: none gives code 2, bit 1 gives code 3, and bit 2
  // with or without bit 1 gives code 1.
  for (auto [flags, code] : {std::pair{0, 2}, {2, 3}, {4, 1}, {6, 1}}) {
    Record r = Deflated("d", plain);
    r.flags = static_cast<uint16_t>(flags);
    IntfPtr<IZipFile> zip = Load(LocalRecord(r));
    IntfPtr<IZipFileEntry> e = Entry(zip, 0);
    EXPECT_EQ(static_cast<TZipFileEntry*>(e.get())->LevelCode(), code);
    EXPECT_EQ(e->GetData(), plain);
  }
  Record stored = Stored("s", "x");
  // A stored entry reports code 4.
  EXPECT_EQ(static_cast<TZipFileEntry*>(Entry(Load(LocalRecord(stored)), 0).get())->LevelCode(), 4);
}

TEST(ZipEntry, StoredEntryIsCheckedAgainstItsCrc) {
  Record r = Stored("dir/a.txt", "stored bytes");
  EXPECT_EQ(Entry(Load(LocalRecord(r)), 0)->GetData(), "stored bytes");
  // Flipping the lowest CRC bit leaves the data whole but makes the check fail when the data is
  // read.
  r.crc ^= 1;
  EXPECT_EQ(ErrorText([&] { Entry(Load(LocalRecord(r)), 0)->GetData(); }), "文件 dir/a.txt CRC32 检验出错");
}

// The CRC-32 is summed as the inflater hands out each piece, into a string or
// a memory stream: data of many pieces (incompressible, and compressible
// enough that its buffer grows several times) must sum to the whole's.
TEST(ZipEntry, CrcCarriesAcrossInflatedPieces) {
  const std::string random = [] {
    std::mt19937 gen(9);
    // Random bytes from a fixed seed barely compress, so the inflated output arrives in many
    // pieces.
    std::string bytes(700000, '\0');
    for (char& c : bytes) c = static_cast<char>(gen());
    return bytes;
  }();
  // Three million zeros compress so far that the output buffer has to grow several times while
  // inflating.
  const std::string zeros(3000000, '\0');
  for (const std::string* plain : {&random, &zeros}) {
    Record r = Deflated("big", *plain);
    EXPECT_TRUE(Entry(Load(LocalRecord(r)), 0)->GetData() == *plain);
    TMemoryStream m;
    Fill(m, LocalRecord(r));
    // The same record is unzipped in place, so the CRC is also checked on the memory-stream path.
    ASSERT_TRUE(UnzipFirstEntryInPlace(&m, ""));
    EXPECT_TRUE(Unzipped(m) == *plain);
    // Flipping the top CRC bit checks that the sum over all pieces is compared, not only the first
    // piece.
    r.crc ^= 0x80000000;
    EXPECT_EQ(ErrorText([&] { Entry(Load(LocalRecord(r)), 0)->GetData(); }), "文件 big CRC32 检验出错");
  }
}

TEST(ZipEntry, UnknownMethodsAreRefused) {
  // Neither method number is handled, so reading or setting data raises the unknown-method message
  // with the number.
  for (uint16_t method : {14, 12}) {
    Record r = Stored("m", "abc");
    r.method = method;
    IntfPtr<IZipFileEntry> e = Entry(Load(LocalRecord(r)), 0);
    const std::string message = Format("未知的压缩方法 %d", method);
    EXPECT_EQ(ErrorText([&] { e->GetData(); }), message);
    EXPECT_EQ(ErrorText([&] { e->SetData("new"); }), message);
    // CRC and size already hold the new values; the stored bytes do not.
    EXPECT_EQ(e->CRC32(), StringCrc32("new"));
    EXPECT_EQ(e->CompressedSize(), 3);
  }
}

TEST(ZipEntry, EncryptedEntriesNeedTheRightPassword) {
  Record r = Deflated("p", "payload under a password");
  r.flags = 1;
  // The encryption header takes its check byte from the CRC, as flags bit 3 is not set.
  r.data = Encrypted(r.data, "right", r.crc);
  const std::string bytes = LocalRecord(r);
  EXPECT_EQ(Entry(Load(bytes, "right"), 0)->GetData(), "payload under a password");
  // A wrong password fails the header check with the bad-password message, while no password at
  // all fails inside the decrypt engine.
  EXPECT_EQ(ErrorText([&] { Entry(Load(bytes, "wrong"), 0)->GetData(); }), "文件密码不正确");
  EXPECT_EQ(ErrorText([&] { Entry(Load(bytes), 0)->GetData(); }),
            "TZipDecryptEngine.VerifyHeader: need a passphrase (QuarnZipEnc, line 196)");

  Record tiny = Stored("t", "");
  tiny.flags = 1;
  // Eleven bytes are fewer than the 12-byte encryption header, so the read fails before any check.
  tiny.data = "0123456789A";
  EXPECT_EQ(ErrorText([&] { Entry(Load(LocalRecord(tiny), "pw"), 0)->GetData(); }), "Stream read error");
}

TEST(ZipEntry, CheckFromTimeWhenFlagsBit3) {
  Record r = Stored("t", "checked by time");
  // With bit 3 set beside the encryption bit, the header's check byte is taken from the DOS time
  // rather than the CRC.
  r.flags = 1 | 8;
  r.time = 0xA5C3;
  ASSERT_NE(r.crc >> 24, 0xA5u);  // the CRC's top byte is unlike the time's
  // Passing the time shifted up 16 bits as the CRC argument puts the time's high byte, 0xA5, into
  // the check byte.
  r.data = Encrypted("checked by time", "pw", static_cast<uint32_t>(r.time) << 16);
  // Sixteen filler bytes stand where the trailer after an encrypted entry would be.
  EXPECT_EQ(Entry(Load(LocalRecord(r) + std::string(16, 'T'), "pw"), 0)->GetData(), "checked by time");
  // Without bit 3 the check byte is compared with the CRC's top byte, which differs, so the
  // password is judged wrong.
  r.flags = 1;
  EXPECT_EQ(ErrorText([&] { Entry(Load(LocalRecord(r) + std::string(16, 'T'), "pw"), 0)->GetData(); }),
            "文件密码不正确");
}

// Encrypted, the short data most likely comes of a wrong password.
TEST(ZipEntry, InflateThatComesUpShortIsAnError) {
  for (uint16_t flags : {0, 1}) {
    Record r = Deflated("s", "short data");
    r.usize = 1000;  // more than the data inflates to
    r.flags = flags;
    if (flags) r.data = Encrypted(r.data, "pw", r.crc);
    // The same short output is reported as a bad password when encrypted and as a compression
    // error when plain.
    const std::string error = flags ? "文件密码不正确" : "压缩数据出错";
    EXPECT_EQ(ErrorText([&] { Entry(Load(LocalRecord(r), "pw"), 0)->GetData(); }), error);
    // A declared size far beyond the data costs no memory up front.
    r.usize = 0x7FFFFFF0;
    EXPECT_EQ(ErrorText([&] { Entry(Load(LocalRecord(r), "pw"), 0)->GetData(); }), error);
  }
  Record garbage = Stored("g", "");
  // Method 8 is deflate; the four 0xFF bytes are not a valid deflate stream, so zlib's own error
  // comes out.
  garbage.method = 8;
  garbage.usize = 10;
  garbage.data = "\xFF\xFF\xFF\xFF";
  EXPECT_THROW(Entry(Load(LocalRecord(garbage)), 0)->GetData(), EZlibError);
}

TEST(ZipEntry, DateTimeAndItsConversionErrors) {
  IntfPtr<IZipFile> zip = NewArchive();
  IntfPtr<IZipFileEntry> now;
  zip->AddEntry("now", now);
  // The new entry's time must lie within three seconds of now, given as a fraction of a day.
  EXPECT_NEAR(now->DateTime(), Now(), 3.0 / 86400);

  IntfPtr<IZipFileEntry> old;
  // 1979 lies before the 1980 start of DOS dates, so the stored date cannot be converted back.
  static_cast<TZipFile*>(zip.get())->NewEntry("old", 0, EncodeDate(1979, 6, 1), old);
  EXPECT_EQ(ErrorText([&] { old->DateTime(); }), "Invalid argument to date encode");
  // DOS dates reach 1980 + 127 = 2107, so a date in 2108 also fails the conversion.
  old->SetDateTime(EncodeDate(2108, 1, 1));
  EXPECT_THROW(old->DateTime(), EConvertError);

  const TDateTime t = EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 58, 0);
  old->SetDateTime(t);
  EXPECT_DOUBLE_EQ(old->DateTime(), t);
  // The central copy follows only when the local record is written.
  IntfPtr<IZipFileEntryIO> io = IntfPtr<IZipFileEntryIO>::Query(old);
  TStringStream central;
  // The central record is written before any local one, so its time field is still 0.
  io->WriteCentral(&central);
  EXPECT_EQ(GetLE<uint16_t>(central.DataString().data() + kZipCentralTime), 0);
  TStringStream local;
  io->WriteLocal(&local);
  central.SetSize(0);
  // After WriteLocal the central record takes the local record's packed time.
  io->WriteCentral(&central);
  EXPECT_EQ(GetLE<uint16_t>(central.DataString().data() + kZipCentralTime),
            GetLE<uint16_t>(local.DataString().data() + kZipLocalTime));
}

TEST(ZipEntry, MissingStreamsAreAssertionFailures) {
  IntfPtr<IZipFileEntry> e;
  IntfPtr<IZipFile> zip = NewArchive();
  zip->AddEntry("x", e);
  IntfPtr<IZipFileEntryIO> io = IntfPtr<IZipFileEntryIO>::Query(e);
  // Each null stream fails a distinct assertion, so the expected text tells which check fired.
  auto text = [](int line) { return Format("Assertion failure (QuarnZipFile, line %d)", line); };
  EXPECT_EQ(ErrorText([&] { io->ReadCentral(nullptr); }), text(1263));
  EXPECT_EQ(ErrorText([&] { io->ReadTrailer(nullptr); }), text(1300));
  EXPECT_EQ(ErrorText([&] { e->LoadFromStream(nullptr); }), text(1334));
  EXPECT_EQ(ErrorText([&] { io->ReadLocal(nullptr); }), text(1353));
  EXPECT_EQ(ErrorText([&] { io->WriteCentral(nullptr); }), text(1404));
  EXPECT_EQ(ErrorText([&] { io->WriteTrailer(nullptr); }), text(1424));
  EXPECT_EQ(ErrorText([&] { io->WriteLocal(nullptr); }), text(1448));
  EXPECT_EQ(ErrorText([&] { e->SaveToStream(nullptr); }), text(1499));
  // The archive-level calls and OpenZipStream also refuse a null stream with EAssertionFailed.
  EXPECT_THROW(zip->LoadFromStream(nullptr), EAssertionFailed);
  EXPECT_THROW(zip->SaveToStream(nullptr), EAssertionFailed);
  EXPECT_THROW(zip->AddStream("s", nullptr, e), EAssertionFailed);
  EXPECT_THROW(OpenZipStream(nullptr, "", zip), EAssertionFailed);
}

TEST(ZipEntry, StreamAndFileRoundTrip) {
  IntfPtr<IZipFile> zip = NewArchive("pw");
  IntfPtr<IZipFileEntry> e;
  zip->AddEntry("f", e);
  TStringStream source("0123456789");
  // LoadFromStream reads from the current position, so only the six bytes "456789" are taken.
  source.SetPosition(4);
  e->LoadFromStream(&source);
  EXPECT_EQ(e->UncompressedSize(), 6);
  const std::string path = testing::TempDir() + "/zip-entry-file.bin";
  // Before the first save the encrypted flag is not set: write it out first.
  IntfPtr<IZipFile> back = Load(Saved(zip), "pw");
  // The entry is written decrypted to a temporary file, then read back into a new entry of the
  // reloaded archive.
  Entry(back, 0)->SaveToFile(path);
  IntfPtr<IZipFileEntry> e2;
  back->AddEntry("g", e2);
  e2->LoadFromFile(path);
  EXPECT_EQ(Entry(Load(Saved(back), "pw"), 1)->GetData(), "456789");
  // A missing file raises EFOpenError from LoadFromFile.
  EXPECT_THROW(e2->LoadFromFile(path + ".missing"), EFOpenError);
}

// ---- Archive

TEST(ZipArchive, ScanFindsLocalRecordsOnlyAtFourByteSteps) {
  const std::string archive = LocalRecord(Stored("a", "1")) + CentralRecord(Stored("a", "1"), 0) + EndRecord(1, "hi");
  IntfPtr<IZipFile> zip = NewArchive();
  zip->SetComment("before");
  // Shifted by two bytes, the local signature lies off every four-byte step, so nothing is found
  // and the old comment stays.
  TStringStream shifted2("xx" + archive);
  zip->LoadFromStream(&shifted2);
  EXPECT_EQ(zip->Count(), 0);
  EXPECT_EQ(zip->Comment(), "before");
  // Shifted by eight bytes, the signature lies on a step and the end record's comment replaces the
  // old one.
  TStringStream shifted8("12345678" + archive);
  zip->LoadFromStream(&shifted8);
  EXPECT_EQ(zip->Count(), 1);
  EXPECT_EQ(zip->Comment(), "hi");
  TStringStream empty;
  // Loading an empty stream clears the entries but keeps the comment from the last load.
  zip->LoadFromStream(&empty);
  EXPECT_EQ(zip->Count(), 0);
  EXPECT_EQ(zip->Comment(), "hi");
}

TEST(ZipArchive, CentralRecordsAreMatchedByPosition) {
  Record a = Stored("a", "1"), b = Stored("b", "22");
  a.attributes = 0x21;
  b.attributes = 0x22;
  const std::string locals = LocalRecord(a) + LocalRecord(b);

  IntfPtr<IZipFile> bare = Load(locals);
  EXPECT_EQ(bare->Count(), 2);
  // With no central records, attributes are never set and stay 0.
  EXPECT_EQ(Entry(bare, 1)->Attributes(), 0u);

  IntfPtr<IZipFile> direct = NewArchive();
  direct->SetComment("kept");
  // An end record with no central records in front of it leaves the comment unchanged.
  TStringStream s(locals + EndRecord(2, "new"));
  direct->LoadFromStream(&s);
  EXPECT_EQ(direct->Count(), 2);
  EXPECT_EQ(direct->Comment(), "kept");

  // A central record renames its entry, whatever the name.
  Record renamed = a;
  renamed.name = "B-central";
  renamed.attributes = 0x22;
  // Only one central record follows two local ones, so it is applied to entry 0 alone and entry 1
  // keeps attributes 0.
  IntfPtr<IZipFile> fewer = Load(locals + CentralRecord(renamed, 0) + EndRecord(2, "c"));
  EXPECT_EQ(Entry(fewer, 0)->Name(), "B-central");
  EXPECT_EQ(Entry(fewer, 0)->Attributes(), 0x22u);
  EXPECT_EQ(Entry(fewer, 1)->Attributes(), 0u);
  EXPECT_EQ(fewer->Comment(), "c");
  // Written back, the local record carries the name the entry now holds.
  IntfPtr<IZipFile> rewritten = Load(Saved(fewer));
  EXPECT_EQ(Entry(rewritten, 0)->Name(), "B-central");
  EXPECT_EQ(rewritten->ExtractToString("B-central"), "1");

  // More central records than local ones: the load fails whole, and leaves
  // the archive empty with its comment as it was.
  IntfPtr<IZipFile> more = NewArchive();
  more->SetComment("kept");
  // Three central records for two local ones run past the list.
  TStringStream m(locals + CentralRecord(a, 0) + CentralRecord(b, 0) + CentralRecord(b, 0) + EndRecord(3, "x"));
  EXPECT_EQ(ErrorText([&] { more->LoadFromStream(&m); }), "访问索引越界");
  EXPECT_EQ(more->Count(), 0);
  EXPECT_EQ(more->Comment(), "kept");
}

TEST(ZipArchive, LookupIsCaseInsensitiveFromTheLastEntry) {
  IntfPtr<IZipFile> zip = NewArchive();
  Add(zip, "readme.txt", "first");
  Add(zip, "README.TXT", "second");
  Add(zip, "dir/x.txt", "x");
  EXPECT_EQ(zip->ExtractToString("Readme.txt"), "second");
  // Lookup does not convert backslashes, so this name matches nothing and gives an empty string.
  EXPECT_EQ(zip->ExtractToString("dir\\x.txt"), "");
  EXPECT_EQ(zip->ExtractToString("DIR/X.TXT"), "x");
  EXPECT_EQ(zip->ExtractToString("missing"), "");
  TStringStream out("pre:");
  out.Seek(0, TSeekOrigin::soEnd);
  // Found data is appended at the stream's position, and a missing name writes nothing.
  zip->ExtractToStream("dir/x.txt", &out);
  zip->ExtractToStream("missing", &out);
  EXPECT_EQ(out.DataString(), "pre:x");
}

TEST(ZipArchive, ExtractToBufferPadsOrCuts) {
  IntfPtr<IZipFile> zip = NewArchive();
  Add(zip, "four", "abcd");
  char buffer[10];
  std::memset(buffer, '#', sizeof buffer);
  // The ten-byte buffer gets the four data bytes and is zero-filled after them.
  zip->ExtractToBuffer("four", buffer, 10);
  EXPECT_EQ(std::string(buffer, 10), "abcd"s + std::string(6, '\0'));
  std::memset(buffer, '#', sizeof buffer);
  // A two-byte buffer gets only the first two bytes, and the byte after them is left as it was.
  zip->ExtractToBuffer("four", buffer, 2);
  EXPECT_EQ(std::string(buffer, 3), "ab#");
  // A name that matches nothing leaves the buffer untouched.
  zip->ExtractToBuffer("none", buffer, 10);
  EXPECT_EQ(std::string(buffer, 3), "ab#");
}

TEST(ZipArchive, AddStreamAlwaysSetsData) {
  IntfPtr<IZipFile> zip = NewArchive();
  TStringStream empty;
  IntfPtr<IZipFileEntry> e;
  zip->AddStream("s", &empty, e);
  // An empty stream still sets data, giving the two-byte empty deflate stream.
  EXPECT_EQ(e->CompressedSize(), 2);
  TStringStream full("whole stream");
  // AddStream reads the stream whole from its start, whatever its position.
  full.SetPosition(5);
  zip->AddStream("t", &full, e);
  EXPECT_EQ(e->GetData(), "whole stream");
}

TEST(ZipArchive, EmptyArchiveIsAnEndRecordAtThePosition) {
  IntfPtr<IZipFile> zip = NewArchive();
  const std::string bytes = Saved(zip, "12345");
  // The end record after the prefix holds its signature, twelve zero bytes for the disk numbers,
  // counts and directory size, the directory offset 5, and a zero comment length.
  EXPECT_EQ(bytes, "12345" + Le32(kZipEndSignature) + std::string(12, '\0') + Le32(5) + Le16(0));
  zip->SetComment("kept");
  TStringStream s(bytes.substr(5));
  // Loading the empty archive keeps the previous comment, and the end record it stores keeps the
  // offset 5 it was written with.
  zip->LoadFromStream(&s);
  EXPECT_EQ(zip->Comment(), "kept");
  EXPECT_EQ(std::memcmp(static_cast<TZipFile*>(zip.get())->EndRecord(), bytes.data() + 5, kZipEndSize), 0);
}

TEST(ZipArchive, SavedArchivesLoadBackWithOrWithoutPassword) {
  for (const std::string password : {"", "pw"}) {
    IntfPtr<IZipFile> zip = NewArchive(password);
    zip->SetComment("five!");
    Add(zip, "one.txt", "first entry");
    Add(zip, "sub/two.bin", std::string(5000, 'z'));
    IntfPtr<IZipFileEntry> third = Add(zip, "three", "3");
    third->SetAttributes(0x80);
    const std::string bytes = Saved(zip, "head");

    // Local records carry their offsets from the stream's start; an encrypted
    // entry is followed by its 16-byte trailer.
    EXPECT_EQ(GetLE<uint32_t>(&bytes[4]), kZipLocalSignature);
    // The first entry ends after the prefix, the local record, the seven-byte name "one.txt" and
    // its compressed data.
    const size_t firstEnd = 4 + kZipLocalSize + 7 + Entry(zip, 0)->CompressedSize();
    if (!password.empty()) {
      // The trailer's first twelve bytes repeat the local CRC and both sizes, four zero bytes
      // follow, and then the next local signature.
      EXPECT_EQ(bytes.substr(firstEnd, 12), bytes.substr(4 + kZipLocalCrc, 12));
      EXPECT_EQ(GetLE<uint32_t>(&bytes[firstEnd + 12]), 0u);
      EXPECT_EQ(GetLE<uint32_t>(&bytes[firstEnd + 16]), kZipLocalSignature);
    } else {
      EXPECT_EQ(GetLE<uint32_t>(&bytes[firstEnd]), kZipLocalSignature);
    }
    // The end record sits before the five-byte comment "five!".
    const size_t endAt = bytes.size() - kZipEndSize - 5;
    const char* end = &bytes[endAt];
    EXPECT_EQ(GetLE<uint32_t>(end), kZipEndSignature);
    EXPECT_EQ(GetLE<uint16_t>(end + kZipEndEntriesOnDisk), 3);
    EXPECT_EQ(GetLE<uint16_t>(end + kZipEndEntries), 3);
    EXPECT_EQ(GetLE<uint16_t>(end + kZipEndCommentLength), 5);
    EXPECT_EQ(bytes.substr(endAt + kZipEndSize), "five!");
    const uint32_t centralAt = GetLE<uint32_t>(end + kZipEndDirectoryOffset);
    EXPECT_EQ(GetLE<uint32_t>(&bytes[centralAt]), kZipCentralSignature);
    EXPECT_EQ(GetLE<uint32_t>(&bytes[centralAt + kZipCentralLocalOffset]), 4u);
    // The central directory runs from its offset up to the end record, so offset plus size must
    // equal the end record's position.
    EXPECT_EQ(centralAt + GetLE<uint32_t>(end + kZipEndDirectorySize), endAt);

    TStringStream s(bytes);
    // Loading starts after the prefix, while the recorded offsets still count from the stream's
    // start.
    s.SetPosition(4);
    IntfPtr<IZipFile> back;
    OpenZipStream(&s, password, back);
    ASSERT_EQ(back->Count(), 3);
    EXPECT_EQ(back->Comment(), "five!");
    EXPECT_EQ(Entry(back, 0)->Encrypted(), !password.empty());
    EXPECT_EQ(back->ExtractToString("one.txt"), "first entry");
    EXPECT_EQ(back->ExtractToString("sub/two.bin"), std::string(5000, 'z'));
    EXPECT_EQ(Entry(back, 2)->Attributes(), 0x80u);
  }
}

// The encrypted flag follows the stored bytes: data encrypted by SetData reads
// back before any save, and data stored plain stays plain when the archive is
// saved under a password.
TEST(ZipArchive, EncryptedFlagFollowsTheStoredBytes) {
  IntfPtr<IZipFile> zip = NewArchive("pw");
  IntfPtr<IZipFileEntry> sealed = Add(zip, "sealed", "under the password");
  EXPECT_TRUE(sealed->Encrypted());
  EXPECT_EQ(zip->ExtractToString("sealed"), "under the password");

  IntfPtr<IZipFile> plain = NewArchive();
  Add(plain, "open", "set before the password");
  IntfPtr<IZipFileEntry> folder;
  plain->SetPassword("pw");
  plain->AddEntry("folder/", folder);
  IntfPtr<IZipFile> back = Load(Saved(plain), "pw");
  ASSERT_EQ(back->Count(), 2);
  EXPECT_FALSE(Entry(back, 0)->Encrypted());
  EXPECT_EQ(back->ExtractToString("open"), "set before the password");
  EXPECT_EQ(back->ExtractToString("folder/"), "");
}

// Lengths and counts that the records hold in 16 bits cannot be written
// cut short: saving refuses them rather than write a damaged archive.
TEST(ZipArchive, LengthsBeyondTheRecordFieldsAreRefused) {
  IntfPtr<IZipFile> longName = NewArchive();
  // A name of 0x10000 bytes is one more than a 16-bit length can hold.
  Add(longName, std::string(0x10000, 'n'), "x");
  TStringStream a;
  EXPECT_EQ(ErrorText([&] { longName->SaveToStream(&a); }), Format(SZipFormatLimit, "名称长度"));

  IntfPtr<IZipFile> longComment = NewArchive();
  longComment->SetComment(std::string(0x10000, 'c'));
  TStringStream b;
  EXPECT_EQ(ErrorText([&] { longComment->SaveToStream(&b); }), Format(SZipFormatLimit, "注释长度"));

  IntfPtr<IZipFile> many = NewArchive();
  IntfPtr<IZipFileEntry> e;
  // 0x10000 entries overflow the 16-bit entry count of the end record.
  for (int i = 0; i < 0x10000; ++i) many->AddEntry("e", e);
  TStringStream c;
  EXPECT_EQ(ErrorText([&] { many->SaveToStream(&c); }), Format(SZipFormatLimit, "条目数"));

  // Data a stream cannot move in one call is refused before anything is
  // stored; a 32-bit build cannot hold such a string at all.
  if (std::string().max_size() > size_t{INT32_MAX}) {
    IntfPtr<IZipFileEntry> huge = Add(NewArchive(), "h", "");
    // INT32_MAX + 1 bytes is one past what a single stream call can move.
    const std::string tooLong(size_t{INT32_MAX} + 1, '\0');
    EXPECT_EQ(ErrorText([&] { huge->SetData(tooLong); }), Format(SZipFormatLimit, "数据长度"));
  }
}

TEST(ZipArchive, EntryOutlivingItsArchiveReadsNoFreedMemory) {
  IntfPtr<IZipFileEntry> kept;
  {
    IntfPtr<IZipFile> zip = Load(Saved([] {
                                   IntfPtr<IZipFile> z = NewArchive("pw");
                                   Add(z, "a", "secret");
                                   return z;
                                 }()),
                                 "pw");
    // The entry is held on after its archive is released at the end of the block.
    kept = Entry(zip, 0);
  }
  // Without its archive the entry has no password left, so decryption fails in the engine rather
  // than reading released memory.
  EXPECT_EQ(ErrorText([&] { kept->GetData(); }),
            "TZipDecryptEngine.VerifyHeader: need a passphrase (QuarnZipEnc, line 196)");
}

// An entry dropped from the list by a second load forgets its archive too.
TEST(ZipArchive, EntryDroppedByALoadReadsNoFreedMemory) {
  const std::string bytes = Saved([] {
    IntfPtr<IZipFile> z = NewArchive("pw");
    Add(z, "a", "secret");
    return z;
  }());
  IntfPtr<IZipFileEntry> kept;
  {
    IntfPtr<IZipFile> zip = Load(bytes, "pw");
    kept = Entry(zip, 0);
    TStringStream again(bytes);
    // The second load replaces the list, so the entry held from the first load no longer belongs
    // to the archive.
    zip->LoadFromStream(&again);
  }
  EXPECT_EQ(ErrorText([&] { kept->GetData(); }),
            "TZipDecryptEngine.VerifyHeader: need a passphrase (QuarnZipEnc, line 196)");
}

TEST(ZipArchive, EntriesOutOfRange) {
  IntfPtr<IZipFile> zip = NewArchive();
  IntfPtr<IZipFileEntry> e = Add(zip, "a", "1");
  // An index equal to Count raises the index error and leaves the entry pointer empty.
  EXPECT_EQ(ErrorText([&] { zip->Entries(1, e); }), "访问索引越界");
  EXPECT_FALSE(e);
  EXPECT_THROW(zip->Entries(-1, e), EZipFileException);
}

// ---- Damaged archives

// A local record or data cut short is refused; past the local records the
// archive loads whatever is whole: a central record cut short is not applied,
// an end record lacks its missing bytes as zeros, the comment is what is there.
TEST(ZipDamage, CutShortArchivesLoadWhatIsWhole) {
  const Record a = Stored("name.txt", "some stored data");
  const std::string local = LocalRecord(a);
  const std::string whole = local + CentralRecord(a, 0, "entry comment") + EndRecord(1, "archive comment");
  // Each cut lands in the local record: in its fixed part, in its name, or one byte short of its
  // data.
  for (size_t cut : {size_t{10}, size_t{29}, size_t{33}, local.size() - 1}) {
    IntfPtr<IZipFile> zip = NewArchive();
    TStringStream s(whole.substr(0, cut));
    EXPECT_EQ(ErrorText([&] { zip->LoadFromStream(&s); }), "Stream read error") << "cut at " << cut;
  }
  Record renamed = a;
  renamed.name = "central.txt";
  renamed.attributes = 0x21;
  const std::string central = CentralRecord(renamed, 0, "entry comment");
  const std::string renaming = local + central + EndRecord(1, "archive comment");
  // Cuts land in the central record's fixed part, in its name, and in its entry comment, so the
  // central record is not applied.
  for (size_t cut : {local.size() + 20, local.size() + kZipCentralSize + 3, local.size() + central.size() - 3}) {
    IntfPtr<IZipFile> zip = NewArchive();
    zip->SetComment("before");
    TStringStream s(renaming.substr(0, cut));
    zip->LoadFromStream(&s);
    ASSERT_EQ(zip->Count(), 1) << "cut at " << cut;
    EXPECT_EQ(Entry(zip, 0)->Name(), "name.txt");
    EXPECT_EQ(Entry(zip, 0)->Attributes(), 0u);
    EXPECT_EQ(zip->ExtractToString("name.txt"), "some stored data");
    // The comment stays as before because no whole end record was read.
    EXPECT_EQ(zip->Comment(), "before");
  }
  const size_t endStart = local.size() + central.size();
  // The end record cut before its count of entries.
  const size_t kept = kZipEndEntries, lost = kZipEndSize - kept;
  IntfPtr<IZipFile> zip = NewArchive();
  zip->SetComment("before");
  TStringStream inEnd(renaming.substr(0, endStart + kept));
  zip->LoadFromStream(&inEnd);
  EXPECT_EQ(Entry(zip, 0)->Name(), "central.txt");
  EXPECT_EQ(Entry(zip, 0)->Attributes(), 0x21u);
  // The comment length lies in the missing part, which reads as zero, so the comment is empty.
  EXPECT_EQ(zip->Comment(), "");
  const auto* end = reinterpret_cast<const char*>(static_cast<TZipFile*>(zip.get())->EndRecord());
  EXPECT_EQ(std::string(end, kept), renaming.substr(endStart, kept));
  EXPECT_EQ(std::string(end + kept, lost), std::string(lost, '\0'));
  // Dropping the last four bytes leaves eleven of the fifteen comment characters.
  TStringStream inComment(renaming.substr(0, renaming.size() - 4));
  zip->LoadFromStream(&inComment);
  EXPECT_EQ(zip->Comment(), "archive com");
}

// Sizes kept only in data descriptors (flags bit 3, local sizes 0) and no
// central directory that gives them: where the entry's data ends cannot be
// told, so the load is refused, naming it. Central sizes unlike the local
// ones: reading or saving that entry is refused; the archive still loads.
TEST(ZipDamage, DataThatTheLocalRecordCannotGiveIsRefused) {
  Record streamed = Deflated("streamed.txt", "written to a pipe");
  // Flags bit 3 with zero CRC and sizes means the sizes would be known only from the descriptor
  // after the data.
  streamed.flags = 8;
  streamed.crc = 0;
  streamed.usize = 0;
  streamed.csize = 0;
  Record sized = Deflated("streamed.txt", "written to a pipe");
  const std::string descriptor = Descriptor(sized);
  // The end record points at no directory.
  const std::string refused = "文件 streamed.txt 的数据大小无法确定";
  IntfPtr<IZipFile> zip = NewArchive();
  TStringStream noDirectory(LocalRecord(streamed) + descriptor + CentralRecord(sized, 0) + EndRecord(1, ""));
  EXPECT_EQ(ErrorText([&] { zip->LoadFromStream(&noDirectory); }), refused);
  EXPECT_EQ(zip->Count(), 0);
  TMemoryStream block;
  const std::string blockBytes = LocalRecord(streamed) + descriptor;
  block.WriteBuffer(blockBytes.data(), static_cast<int32_t>(blockBytes.size()));
  EXPECT_EQ(ErrorText([&] { UnzipFirstEntryInPlace(&block, ""); }), refused);
  // The refused in-place unzip leaves the memory block byte for byte as it was.
  EXPECT_EQ(Unzipped(block), blockBytes);

  // Central sizes that disagree with the local ones; the other entry stays readable.
  Record shorter = Stored("a.txt", "abc");
  // The central record declares six bytes while the local record holds three.
  shorter.data = "abcdef";
  shorter.usize = 6;
  IntfPtr<IZipFile> both = Load(LocalRecord(Stored("a.txt", "abc")) + LocalRecord(Stored("b.txt", "b")) +
                                CentralRecord(shorter, 0) + CentralRecord(Stored("b.txt", "b"), 0) + EndRecord(2, ""));
  EXPECT_EQ(ErrorText([&] { both->ExtractToString("a.txt"); }), "文件 a.txt 的数据大小无法确定");
  EXPECT_EQ(both->ExtractToString("b.txt"), "b");
  // New data makes the entry whole again.
  Entry(both, 0)->SetData("new");
  EXPECT_EQ(both->ExtractToString("a.txt"), "new");

  // Bit 3 with real local sizes, as zip -P writes, and a central record that
  // confirms an empty entry, read as before.
  Record timed = Stored("t.txt", "timed");
  timed.flags = 8;
  Record empty = Stored("e.txt", "");
  empty.flags = 8;
  IntfPtr<IZipFile> fine = Load(LocalRecord(timed) + LocalRecord(empty) + CentralRecord(timed, 0) +
                                CentralRecord(empty, 0) + EndRecord(2, ""));
  EXPECT_EQ(fine->ExtractToString("t.txt"), "timed");
  EXPECT_EQ(fine->ExtractToString("e.txt"), "");
}

TEST(ZipDamage, DeclaredLengthsBeyondTheStreamAllocateNothing) {
  Record r = Stored("n", "abc");
  // A declared compressed size far past the stream fails as a read error without allocating that
  // much.
  r.csize = 0x7FFFFFF0;
  EXPECT_THROW(Load(LocalRecord(r)), EReadError);
  r.csize = -1;
  std::string bytes = LocalRecord(r);
  // A name length of 0xFFFF also lies past the stream's end and is refused the same way.
  PutLE<uint16_t>(&bytes[kZipLocalNameLength], 0xFFFF);  // beyond the stream
  EXPECT_THROW(Load(bytes), EReadError);
}

TEST(ZipDamage, MutatedBlocksNeverReadOutsideTheirBuffers) {
  // Every outcome is a result or an exception; the sanitizer build checks the rest.
  Record r = Deflated("block", std::string(3000, 'q') + "tail");
  r.flags = 1;
  r.data = Encrypted(r.data, "pw", r.crc);
  const std::string block = LocalRecord(r) + std::string(16, '\0') + CentralRecord(r, 0) + EndRecord(1, "");
  std::mt19937 gen(7);
  int results = 0, errors = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    std::string damaged = block;
    // Between one and four random bytes are overwritten in each trial.
    for (int k = 0, n = 1 + static_cast<int>(gen() % 4); k < n; ++k) damaged[gen() % damaged.size()] = static_cast<char>(gen());
    // Every third trial also cuts the block to a random length.
    if (trial % 3 == 0) damaged.resize(gen() % damaged.size());
    TMemoryStream m;
    m.WriteBuffer(damaged.data(), static_cast<int32_t>(damaged.size()));
    try {
      UnzipFirstEntryInPlace(&m, "pw");
      ++results;
    } catch (const std::exception&) {
      ++errors;
    }
  }
  // Both outcomes must occur, so the damage reaches both passing and failing paths.
  EXPECT_GT(results, 0);
  EXPECT_GT(errors, 0);
}

// ---- In-place unzip

TEST(UnzipInPlace, StoredEntryGivesItsBytes) {
  Record r = Stored("s", "plain stored block");
  TMemoryStream m;
  Fill(m, LocalRecord(r) + CentralRecord(r, 0) + EndRecord(1, ""));
  EXPECT_TRUE(UnzipFirstEntryInPlace(&m, ""));
  EXPECT_EQ(Unzipped(m), "plain stored block");
  // After unzipping, the stream holds only the plain bytes and its position is at their end.
  EXPECT_EQ(m.Position(), m.Size());
}

TEST(UnzipInPlace, EncryptedDeflatedEntryNeedsItsPassword) {
  IntfPtr<IZipFile> zip = NewArchive("P");
  Add(zip, "bill", "encrypted deflated bill block");
  const std::string block = Saved(zip);
  TMemoryStream m;
  Fill(m, block);
  EXPECT_TRUE(UnzipFirstEntryInPlace(&m, "P"));
  EXPECT_EQ(Unzipped(m), "encrypted deflated bill block");

  for (const char* password : {"Q", ""}) {
    Fill(m, block);
    // A wrong or empty password returns false and leaves the block unchanged.
    EXPECT_FALSE(UnzipFirstEntryInPlace(&m, password));
    EXPECT_EQ(Unzipped(m), block);
  }
}

// The plain bytes are made apart from the block: an entry that fails half
// way (its header verifies, its data does not inflate, or inflates short or
// to other bytes) leaves the block as it was, and one that succeeds leaves
// nothing of it behind.
TEST(UnzipInPlace, EntriesThatFailLateLeaveTheBlockWhole) {
  std::mt19937 gen(3);
  std::string plain;
  while (plain.size() < 200000) plain += "line " + std::to_string(gen() % 100000) + "\n";
  Record bad = Deflated("bill", plain);
  // One byte flipped halfway through makes the deflate data fail to inflate.
  bad.data[bad.data.size() / 2] ^= 0x55;
  Record shortData = Deflated("bill", plain);
  shortData.usize += 1000;  // declares more than the data gives
  Record wrongCrc = Deflated("bill", plain);
  wrongCrc.crc ^= 1;
  Record encrypted = Deflated("bill", plain);
  encrypted.flags = 1;
  // Only half the deflate data is encrypted, so the header verifies but inflating comes up short.
  encrypted.data = Encrypted(encrypted.data.substr(0, encrypted.data.size() / 2), "P", encrypted.crc);
  TMemoryStream m;
  for (const Record& r : {bad, shortData, wrongCrc, encrypted}) {
    const std::string block = LocalRecord(r) + CentralRecord(r, 0) + EndRecord(1, "");
    Fill(m, block);
    EXPECT_FALSE(UnzipFirstEntryInPlace(&m, "P"));
    EXPECT_EQ(Unzipped(m), block);
  }
  const Record good = Deflated("bill", plain);
  Fill(m, LocalRecord(good) + CentralRecord(good, 0) + EndRecord(1, ""));
  // The entry at offset 0 is still found with the position set to 7.
  m.SetPosition(7);
  ASSERT_TRUE(UnzipFirstEntryInPlace(&m, ""));
  EXPECT_EQ(Unzipped(m), plain);
  EXPECT_EQ(m.Position(), m.Size());
  // The stream goes on as any memory stream does.
  m.WriteBuffer("+", 1);
  EXPECT_EQ(Unzipped(m), plain + "+");
}

TEST(UnzipInPlace, NoEntryGivesFalse) {
  TMemoryStream m;
  Fill(m, Saved(NewArchive()));
  EXPECT_FALSE(UnzipFirstEntryInPlace(&m, "P"));
  // The text is 31 bytes followed by only two bytes of a local signature, so no whole signature
  // lies on any four-byte step.
  Fill(m, "no local signature at any step " + LocalRecord(Stored("a", "b")).substr(0, 2));
  EXPECT_FALSE(UnzipFirstEntryInPlace(&m, "P"));
}

TEST(UnzipInPlace, StructureFailuresAreRaised) {
  Record r = Stored("s", "x");
  TMemoryStream m;
  // Two central records for one local record raise the index error instead of returning false.
  Fill(m, LocalRecord(r) + CentralRecord(r, 0) + CentralRecord(r, 0) + EndRecord(2, ""));
  EXPECT_EQ(ErrorText([&] { UnzipFirstEntryInPlace(&m, ""); }), "访问索引越界");
  EXPECT_THROW(UnzipFirstEntryInPlace(nullptr, ""), EAssertionFailed);
}

TEST(UnzipInPlace, EmptyEntryLeavesAnEmptyStream) {
  IntfPtr<IZipFile> zip = NewArchive("P");
  IntfPtr<IZipFileEntry> e;
  zip->AddEntry("empty", e);
  e->SetData("");
  TMemoryStream m;
  Fill(m, Saved(zip));
  EXPECT_TRUE(UnzipFirstEntryInPlace(&m, "P"));
  // An empty entry leaves the stream empty with position 0.
  EXPECT_EQ(m.Size(), 0);
  EXPECT_EQ(m.Position(), 0);
}

}  // namespace
