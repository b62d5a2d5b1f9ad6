// The tarvik-zip command: its three commands, its errors (status 1) and its
// usage (status 2); what it refuses changes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "rtl/Paths.h"
#include "tests/Programs.h"
#include "tests/ScratchFolder.h"
#include "tests/archive/ZipTestSupport.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(TarvikZip, AddListExtract) {
  ScratchFolder dir;
  dir.Write("src/a.txt", "abc");
  dir.Write(Utf8(u8"src/中文/b.txt"), "b");
  const std::string archive = dir / "t.zip";
  std::string out, err;
  ASSERT_EQ(RunProgram("tarvik-zip", {"add", archive, dir / "src", "--password", "pw"}, &out, &err), 0) << err;
  EXPECT_EQ(out, "tarvik-zip: added 3 entries to " + dir / "t.zip" + "\n");
  ASSERT_EQ(RunProgram("tarvik-zip", {"list", archive}, &out, &err), 0) << err;
  const std::vector<std::string> lines = Lines(out);
  ASSERT_EQ(lines.size(), 3u);
  bool sawA = false;
  for (const std::string& line : lines) {
    if (line.rfind("a.txt\t", 0) != 0) continue;
    sawA = true;
    const std::string head = "a.txt\t3\t17\t352441c2\t20";  // name, size, packed, CRC-32, the year's start
    EXPECT_EQ(line.substr(0, head.size()), head);
    EXPECT_EQ(line.size(), head.size() + 17);  // yyyy-mm-dd hh:mm:ss
  }
  EXPECT_TRUE(sawA) << out;
  EXPECT_NE(out.find(Utf8(u8"中文/b.txt\t1\t")), std::string::npos) << out;

  // Loaded and extended; then extracted by a mask, which sees local names.
  ASSERT_EQ(RunProgram("tarvik-zip", {"add", archive, dir / "src", "--password", "pw", "--mask", "*.txt", "--no-recurse",
                                     "--base", dir.Path().string()}),
            0);
  ASSERT_EQ(RunProgram("tarvik-zip", {"list", archive}, &out), 0);
  EXPECT_EQ(Lines(out).size(), 4u);
  EXPECT_NE(out.find("src/a.txt\t"), std::string::npos);
  ASSERT_EQ(RunProgram("tarvik-zip", {"extract", archive, dir / "out", "--password", "pw", "--mask", std::string("*") + PathDelim + "b.txt"},
                       nullptr, &err),
            0)
      << err;
  EXPECT_EQ(dir.Read(Utf8(u8"out/中文/b.txt")), "b");
  EXPECT_FALSE(std::filesystem::exists(dir / "out/a.txt"));

  EXPECT_EQ(RunProgram("tarvik-zip", {"extract", archive, dir / "bad", "--password", "wrong"}, &out, &err), 1);
  EXPECT_EQ(err, Utf8(u8"tarvik-zip: 文件密码不正确\n"));
  EXPECT_EQ(RunProgram("tarvik-zip", {"list", dir / "missing.zip"}, &out, &err), 1);
  EXPECT_NE(err.find("Cannot open file"), std::string::npos) << err;
}

std::set<std::string> Files(const ScratchFolder& dir) {
  std::set<std::string> names;
  for (const auto& item : std::filesystem::recursive_directory_iterator(dir.Path()))
    names.insert(std::filesystem::relative(item.path(), dir.Path()).generic_string());
  return names;
}

// A file without any local record is an empty archive to the library; the
// tool takes it for one only when it is empty or ends as an empty archive.
TEST(TarvikZip, FileThatIsNoArchiveIsLeftAlone) {
  ScratchFolder dir;
  dir.Write("notes.txt", "my notes, not an archive\n");
  dir.Write("src/a.txt", "a");
  std::string out, err;
  const std::string refused = "tarvik-zip: no zip archive found in " + dir / "notes.txt" + "\n";
  EXPECT_EQ(RunProgram("tarvik-zip", {"add", dir / "notes.txt", dir / "src"}, &out, &err), 1);
  EXPECT_EQ(err, refused);
  EXPECT_EQ(RunProgram("tarvik-zip", {"list", dir / "notes.txt"}, &out, &err), 1);
  EXPECT_EQ(err, refused);
  EXPECT_EQ(out, "");
  EXPECT_EQ(RunProgram("tarvik-zip", {"extract", dir / "notes.txt", dir / "out"}, &out, &err), 1);
  EXPECT_EQ(err, refused);
  EXPECT_EQ(dir.Read("notes.txt"), "my notes, not an archive\n");
  EXPECT_EQ(Files(dir), (std::set<std::string>{"notes.txt", "src", "src/a.txt"}));

  // An empty file, and an archive without entries (with a comment), are archives.
  dir.Write("empty.zip", "");
  dir.Write("none.zip", ziptest::EndRecord(0, "no entries"));
  EXPECT_EQ(RunProgram("tarvik-zip", {"list", dir / "none.zip"}, &out, &err), 0) << err;
  EXPECT_EQ(out, "");
  EXPECT_EQ(RunProgram("tarvik-zip", {"add", dir / "empty.zip", dir / "src"}, &out, &err), 0) << err;
  EXPECT_EQ(RunProgram("tarvik-zip", {"list", dir / "empty.zip"}, &out, &err), 0) << err;
  EXPECT_EQ(out.rfind("a.txt\t1\t", 0), 0u) << out;
}

// A save that fails leaves the archive byte for byte. Here the archive holds
// an entry whose sizes only a data descriptor gives, as a writer to a pipe
// makes it, and its end record leads to no central directory: nothing tells
// where the entry's data ends.
TEST(TarvikZip, AddOntoAnArchiveItCannotExtendChangesNothing) {
  ScratchFolder dir;
  dir.Write("src/new.txt", "new");
  ziptest::Record piped = ziptest::Stored("piped.txt", "piped data");
  piped.flags = 0x0008;
  ziptest::Record local = piped;
  local.crc = local.usize = 0;
  local.csize = 0;
  const std::string bytes = ziptest::LocalRecord(local) + ziptest::Le32(0x08074B50) + ziptest::Le32(piped.crc) +
                            ziptest::Le32(10) + ziptest::Le32(10) + ziptest::EndRecord(1, "");
  dir.Write("piped.zip", bytes);
  std::string out, err;
  EXPECT_EQ(RunProgram("tarvik-zip", {"add", dir / "piped.zip", dir / "src"}, &out, &err), 1);
  EXPECT_EQ(err, Utf8(u8"tarvik-zip: 文件 piped.txt 的数据大小无法确定\n"));
  EXPECT_EQ(dir.Read("piped.zip"), bytes);
  EXPECT_EQ(Files(dir), (std::set<std::string>{"piped.zip", "src", "src/new.txt"}));
}

// Names that would be written, or looked for, as other names; a line that a
// name could forge; a password asked for in words of the tool's own.
TEST(TarvikZip, RefusesWhatItCannotDoRightAndSaysWhy) {
  ScratchFolder dir;
  dir.Write("src/a.txt", "a");
  const std::string archive = dir / "t.zip";
  std::string out, err;
  ASSERT_EQ(RunProgram("tarvik-zip", {"add", archive, dir / "src", "--password", "pw"}), 0);
  const std::set<std::string> before = Files(dir);

  const std::string notGbk = dir / Utf8(u8"\u00C4rger"), korean = dir / Utf8(u8"src/\uD55C");
  EXPECT_EQ(RunProgram("tarvik-zip", {"extract", archive, notGbk, "--password", "pw"}, &out, &err), 1);
  EXPECT_EQ(err, "tarvik-zip: \"" + notGbk + "\" has characters that the code page (GBK) lacks\n");
  EXPECT_EQ(RunProgram("tarvik-zip", {"add", archive, korean}, &out, &err), 1);
  EXPECT_EQ(RunProgram("tarvik-zip", {"extract", archive, dir / "out"}, &out, &err), 1);
  EXPECT_EQ(err, "tarvik-zip: " + archive + " is encrypted: give its password with --password\n");
  EXPECT_EQ(Files(dir), before);

  ziptest::Record forged = ziptest::Stored("a\nb.txt", "x"), escape = ziptest::Stored("\x1b[31m\x7f\x81", "y");
  dir.Write("names.zip", ziptest::LocalRecord(forged) + ziptest::LocalRecord(escape));
  ASSERT_EQ(RunProgram("tarvik-zip", {"list", dir / "names.zip"}, &out, &err), 0) << err;
  const std::vector<std::string> lines = Lines(out);
  ASSERT_EQ(lines.size(), 2u) << out;
  EXPECT_EQ(lines[0].substr(0, lines[0].find('\t')), "a\\x0ab.txt");
  EXPECT_EQ(lines[1].substr(0, lines[1].find('\t')), "\\x1b[31m\\x7f\\x81");
}

TEST(TarvikZip, BadArgumentsExitTwo) {
  const std::vector<std::vector<std::string>> bad = {{},
                                                      {"frob", "x"},
                                                      {"list"},
                                                      {"list", "a", "b"},
                                                      {"add", "a.zip"},
                                                      {"extract", "a.zip", "d", "--attr", "1"},
                                                      {"add", "a.zip", "d", "--attr", "twelve"},
                                                      {"add", "a.zip", "d", "--mask"},
                                                      {"list", "a.zip", "--no-recurse"}};
  for (const std::vector<std::string>& arguments : bad) {
    std::string err;
    EXPECT_EQ(RunProgram("tarvik-zip", arguments, nullptr, &err), 2) << arguments.size();
    EXPECT_NE(err.find("usage: tarvik-zip"), std::string::npos) << arguments.size();
  }
}

}  // namespace
