// Archives that other tools on this machine write, read here as they read
// them: jar's and those written to a pipe (sizes in data descriptors),
// bsdtar's, 7-Zip's ZipCrypto (no trailer after encrypted data), ours after
// Info-ZIP deleted and updated entries, and UTF-8 names of Python and 7-Zip.
// Each extracts as unzip or Python's zipfile extracts it; a test whose tool
// is missing is skipped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "archive/QuarnZipFile.h"
#include "tests/ScratchFolder.h"
#include "tests/archive/ZipTestSupport.h"

namespace {

namespace fs = std::filesystem;
using ziptest::ErrorText;
using ziptest::Shell;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

bool Have(const std::string& tool) { return !Shell("command -v " + tool + " 2>/dev/null").empty(); }

std::string SevenZip() {
  for (const char* tool : {"7zz", "7z", "7za"})
    if (Have(tool)) return tool;
  return "";
}

// Each path below root as named on disk, with its bytes, or "/" for a folder.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> items;
  if (!fs::exists(root)) return items;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    std::string bytes = "/";
    if (!item.is_directory()) {
      std::ifstream in(item.path(), std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    items[fs::relative(item.path(), root).string()] = bytes;
  }
  return items;
}

class InteropRead : public testing::Test {
 protected:
  void SetUp() override {
    std::mt19937 gen(3);
    std::string random(70000, '\0');
    for (char& c : random) c = static_cast<char>(gen());
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "bill " + std::to_string(i * 7919 % 4099) + " norm line\n";
    dir_.Write("src/text.txt", text);
    dir_.Write("src/random.bin", random);
    dir_.Write("src/empty.dat", "");
    dir_.Write("src/sub/deep/one.txt", "x");
    fs::create_directories(dir_.Path() / "src/hollow");
  }

  std::string Src() const { return dir_ / "src"; }
  std::string Archive() const { return dir_ / "made.zip"; }

  // Runs a shell command in src and asserts that it succeeds.
  void InSrc(const std::string& command) {
    int status;
    const std::string output = Shell("cd " + Quoted(Src()) + " && " + command + " 2>&1", &status);
    ASSERT_EQ(status, 0) << command << "\n" << output;
  }

  // What this archive code extracts, as named on disk.
  std::map<std::string, std::string> Ours(const std::string& password = "") {
    IntfPtr<IZipFile> zip;
    CreateZipFile(password, zip);
    zip->LoadFromFile(Archive());
    const fs::path out = dir_.Path() / "ours";
    fs::remove_all(out);
    zip->ExtractFiles(out.string(), "");
    return Snapshot(out);
  }

  std::map<std::string, std::string> ByUnzip(const std::string& password = "") {
    const fs::path out = dir_.Path() / "by-unzip";
    fs::remove_all(out);
    int status;
    Shell("unzip -qq " + (password.empty() ? "" : "-P " + password + " ") + Quoted(Archive()) + " -d " +
              Quoted(out.string()),
          &status);
    EXPECT_EQ(status, 0);
    return Snapshot(out);
  }

  std::map<std::string, std::string> ByPython() {
    const fs::path out = dir_.Path() / "by-python";
    fs::remove_all(out);
    int status;
    Shell("python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' " +
              Quoted(Archive()) + " " + Quoted(out.string()),
          &status);
    EXPECT_EQ(status, 0);
    return Snapshot(out);
  }

  ScratchFolder dir_;
};

TEST_F(InteropRead, JarExtractsAsUnzipDoes) {
  if (!Have("jar")) GTEST_SKIP() << "no jar";
  InSrc("jar cf " + Quoted(Archive()) + " .");
  const auto expected = ByUnzip();
  EXPECT_EQ(expected.count("META-INF/MANIFEST.MF"), 1u);
  EXPECT_EQ(Ours(), expected);
  // A byte after the end record does not hide the directory that gives the
  // sizes, from unzip or from us.
  InSrc("printf '\\n' >> " + Quoted(Archive()));
  EXPECT_EQ(ByUnzip(), expected);
  EXPECT_EQ(Ours(), expected);
}

TEST_F(InteropRead, InfoZipToAPipeExtractsAsUnzipDoes) {
  if (!Have("zip") || !Have("unzip")) GTEST_SKIP() << "no Info-ZIP";
  InSrc("zip -q -r - . | cat > " + Quoted(Archive()));
  EXPECT_EQ(Ours(), ByUnzip());
  // Its input from a pipe too: the local record in ZIP64 form, the directory not.
  InSrc("zip -q - - < text.txt | cat > " + Quoted(Archive()));
  EXPECT_EQ(Ours(), ByUnzip());
}

TEST_F(InteropRead, BsdtarExtractsAsUnzipDoes) {
  if (!Have("bsdtar") || !Have("unzip")) GTEST_SKIP() << "no bsdtar";
  InSrc("bsdtar --format zip -cf " + Quoted(Archive()) + " .");
  EXPECT_EQ(Ours(), ByUnzip());
}

TEST_F(InteropRead, PythonToAPipeExtractsAsPythonDoes) {
  if (!Have("python3")) GTEST_SKIP() << "no Python";
  InSrc("python3 -c 'import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.stdout.buffer, \"w\", zipfile.ZIP_DEFLATED)\n"
        "for name in [\"text.txt\", \"random.bin\", \"empty.dat\"]: z.write(name)\n"
        "z.writestr(\"sub/\", b\"\")\n"
        "z.writestr(\"stored.txt\", b\"kept as it is\", zipfile.ZIP_STORED)\n"
        "z.close()' | cat > " +
        Quoted(Archive()));
  const auto expected = ByPython();
  EXPECT_EQ(expected.size(), 5u);
  EXPECT_EQ(Ours(), expected);
}

TEST_F(InteropRead, SevenZipCryptoExtractsAsUnzipDoes) {
  const std::string sevenZip = SevenZip();
  if (sevenZip.empty() || !Have("unzip")) GTEST_SKIP() << "no 7-Zip";
  InSrc(sevenZip + " a -tzip -pS3cret -mem=ZipCrypto " + Quoted(Archive()) + " . > /dev/null");
  const auto expected = ByUnzip("S3cret");
  EXPECT_EQ(expected.size(), 7u);
  EXPECT_EQ(Ours("S3cret"), expected);
  EXPECT_THROW(Ours("wrong"), EZipFileException);
}

// Info-ZIP drops the trailer that this system writes after encrypted data
// when it rewrites the archive.
TEST_F(InteropRead, OursAfterInfoZipDeletesAndUpdates) {
  if (!Have("zip") || !Have("unzip")) GTEST_SKIP() << "no Info-ZIP";
  {
    IntfPtr<IZipFile> zip;
    CreateZipFile("pw", zip);
    for (int i = 0; i < 12; ++i) {
      const std::string data = std::string(100 + i, static_cast<char>('a' + i));
      IntfPtr<IZipFileEntry> entry;
      zip->AddBuffer("f" + std::to_string(i) + ".txt", data.data(), static_cast<int32_t>(data.size()), entry);
    }
    zip->SaveToFile(Archive());
  }
  int status;
  Shell("zip -q -d " + Quoted(Archive()) + " f3.txt", &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(Ours("pw"), ByUnzip("pw"));
  EXPECT_EQ(Ours("pw").size(), 11u);
  InSrc("zip -q -u -P pw " + Quoted(Archive()) + " text.txt");
  EXPECT_EQ(Ours("pw"), ByUnzip("pw"));
  EXPECT_EQ(Ours("pw").size(), 12u);
}

// Names flagged as UTF-8 are the system's text; one that GBK cannot write is
// refused before anything is extracted.
TEST_F(InteropRead, Utf8NamesExtractAsPythonDoes) {
  if (!Have("python3")) GTEST_SKIP() << "no Python";
  dir_.Write(Utf8(u8"names/目录/说明.txt"), "explained");
  dir_.Write(Utf8(u8"names/综合单价.txt"), "price");
  const std::string names = dir_ / "names";
  const std::string python = "python3 -c 'import os, sys, zipfile\n"
                             "z = zipfile.ZipFile(sys.argv[1], \"w\")\n"
                             "os.chdir(sys.argv[2])\n"
                             "for d, _, files in os.walk(\".\"):\n"
                             "    for f in files: z.write(os.path.join(d, f))\n"
                             "z.close()' ";
  int status;
  Shell(python + Quoted(Archive()) + " " + Quoted(names), &status);
  ASSERT_EQ(status, 0);
  const auto expected = ByPython();
  EXPECT_EQ(expected.count(Utf8(u8"目录/说明.txt")), 1u);
  EXPECT_EQ(Ours(), expected);

  const std::string sevenZip = SevenZip();
  if (!sevenZip.empty()) {
    fs::remove(Archive());
    Shell("cd " + Quoted(names) + " && " + sevenZip + " a -tzip " + Quoted(Archive()) + " . > /dev/null", &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(Ours(), ByPython());
  }

  dir_.Write("names/\xC3\xA4.txt", "umlaut");
  fs::remove(Archive());
  Shell(python + Quoted(Archive()) + " " + Quoted(names), &status);
  ASSERT_EQ(status, 0);
  IntfPtr<IZipFile> zip;
  CreateZipFile("", zip);
  zip->LoadFromFile(Archive());
  EXPECT_EQ(zip->ExtractToString("#U00e4.txt"), "umlaut");
  EXPECT_EQ(ErrorText([&] { zip->ExtractFiles(dir_ / "refused", ""); }),
            "文件 #U00e4.txt 不能解压: 名称含有GBK以外的字符");
  EXPECT_FALSE(fs::exists(dir_.Path() / "refused"));
}

}  // namespace
