// The archive on the file system: adding files and trees, extracting by mask
// into a folder that nothing may leave, and archives as files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/archive/ZipFiles.h"

namespace {

using namespace ziptest;

// ---- Adding

TEST_F(ZipFiles, AddFilesDepthFirstWithTheCountOfAllLevels) {
  IntfPtr<IZipFile> zip = NewArchive();
  EXPECT_EQ(zip->AddFiles(Src(), "", true, "", 0), 3);
  const std::vector<std::string> names = Names(zip);
  ASSERT_EQ(names.size(), 3u);
  const auto sub = std::find(names.begin(), names.end(), "sub/");
  ASSERT_NE(sub, names.end());
  EXPECT_EQ(*(sub + 1), "sub/b.txt");  // a folder's entry, then what lies below it
  EXPECT_EQ(zip->ExtractToString("a.txt"), "alpha");
  EXPECT_EQ(zip->ExtractToString("sub/b.txt"), "beta");
  EXPECT_EQ(zip->ExtractToString("sub/"), "");
  EXPECT_EQ(Named(zip, "sub/")->Attributes(), 0x10u);

  IntfPtr<IZipFile> flat = NewArchive();
  // A trailing separator on the source changes nothing. Without recursion the folder sub still
  // gets its own entry, but nothing below it is added, so the count is 2.
  EXPECT_EQ(flat->AddFiles(Src() + "/", "", false, "", 0), 2);
  EXPECT_EQ(NameSet(flat), (std::set<std::string>{"a.txt", "sub/"}));
  IntfPtr<IZipFile> filesOnly = NewArchive();
  // With 0x20 as the last argument, only a.txt is added: the folder is left out, and so is
  // everything below it.
  EXPECT_EQ(filesOnly->AddFiles(Src(), "", true, "", 0x20), 1);
  EXPECT_EQ(Names(filesOnly), std::vector<std::string>{"a.txt"});
  // A source that does not exist, or a mask that matches nothing, adds no entries and returns 0
  // rather than failing.
  EXPECT_EQ(NewArchive()->AddFiles(src_ / "missing", "", true, "", 0), 0);
  EXPECT_EQ(NewArchive()->AddFiles(Src(), "", true, "*.none", 0), 0);
}

TEST_F(ZipFiles, AddFilesMaskAlsoChoosesTheFolders) {
  src_.Write("docs.txt/inner.txt", "in a folder that matches");
  src_.Write("docs.txt/inner.bin", "no match");
  IntfPtr<IZipFile> zip = NewArchive();
  // The mask ignores case, since "*.TXT" takes a.txt. A folder is entered only when its own name
  // matches. docs.txt/ is added with inner.txt, inner.bin is left out, and sub/ and sub/b.txt are
  // skipped even though b.txt would match.
  EXPECT_EQ(zip->AddFiles(Src(), "", true, "*.TXT", 0), 3);
  EXPECT_EQ(NameSet(zip), (std::set<std::string>{"a.txt", "docs.txt/", "docs.txt/inner.txt"}));
}

TEST_F(ZipFiles, AddFilesNamesRelativeToTheBase) {
  IntfPtr<IZipFile> zip = NewArchive();
  // Names are made relative to the base, and the source folder itself gets no entry, so one entry
  // is added, named sub/b.txt.
  EXPECT_EQ(zip->AddFiles(src_ / "sub", Src(), true, "", 0), 1);
  EXPECT_EQ(Names(zip), std::vector<std::string>{"sub/b.txt"});
  IntfPtr<IZipFile> beside = NewArchive();
  // When the base is a sibling of the source, the name steps up with "../".
  EXPECT_EQ(beside->AddFiles(src_ / "sub", src_ / "other", true, "", 0), 1);
  EXPECT_EQ(Names(beside), std::vector<std::string>{"../sub/b.txt"});
}

TEST_F(ZipFiles, AddFileReadsTheFileBeforeMakingItsEntry) {
  IntfPtr<IZipFile> zip = NewArchive("pw");
  IntfPtr<IZipFileEntry> e;
  // The backslash in the given name is stored as a forward slash. The attributes come from the
  // file on disk.
  zip->AddFile("renamed\\a.txt", src_ / "a.txt", e);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Name(), "renamed/a.txt");
  EXPECT_EQ(e->GetData(), "alpha");
  EXPECT_EQ(e->Attributes(), 0x20u);
  // A missing file or a folder leaves e empty without raising.
  zip->AddFile("x", src_ / "missing", e);
  EXPECT_FALSE(e);
  zip->AddFile("x", src_ / "sub", e);
  EXPECT_FALSE(e);
  {
    // A writer that shares with nobody: the file cannot be opened, nothing is added.
    TFileStream writer(src_ / "a.txt", fmOpenReadWrite | fmShareExclusive);
    // The open fails before any entry exists, so Count stays at the one entry from the first
    // AddFile.
    EXPECT_THROW(zip->AddFile("y", src_ / "a.txt", e), EFOpenError);
    EXPECT_EQ(zip->Count(), 1);
    // AddFiles has made the entry before its file fails to open.
    EXPECT_THROW(zip->AddFiles(Src(), "", false, "a.txt", 0), EFOpenError);
    EXPECT_EQ(zip->Count(), 2);
  }
}

// ---- Extracting

TEST_F(ZipFiles, ExtractFilesBuildsTheTree) {
  IntfPtr<IZipFile> zip = NewArchive();
  zip->AddFiles(Src(), "", true, "", 0);
  IntfPtr<IZipFileEntry> e;
  // NewEntry is reached through the class rather than the interface. Here it makes an empty folder
  // entry, so that extraction has a folder with no files to create.
  static_cast<TZipFile*>(zip.get())->NewEntry("empty/", 0x10, 0, e);
  // The leading slash is dropped on extraction, so the file lands in the destination as rooted.txt
  // and not at the root.
  zip->AddBuffer("/rooted.txt", "r", 1, e);
  zip->AddBuffer("deep/er/c.txt", "c", 1, e);
  // This existing file is longer than "alpha". Reading back exactly "alpha" shows the file was
  // replaced in full, not overwritten in part.
  out_.Write("a.txt", "to be replaced by a longer text");
  zip->ExtractFiles(out_.Path().string() + "/", "");
  EXPECT_EQ(Tree(out_.Path()), (std::set<std::string>{"a.txt", "sub/", "sub/b.txt", "empty/", "rooted.txt", "deep/",
                                                      "deep/er/", "deep/er/c.txt"}));
  EXPECT_EQ(out_.Read("a.txt"), "alpha");
  EXPECT_EQ(out_.Read("rooted.txt"), "r");

  ScratchFolder picked;
  // A mask matching "*.TXT" leaves out the entry empty/. The folders that hold the matched files,
  // such as sub/ and deep/er/, are still created.
  zip->ExtractFiles(picked.Path().string(), "*.TXT");
  EXPECT_EQ(Tree(picked.Path()), (std::set<std::string>{"a.txt", "sub/", "sub/b.txt", "rooted.txt", "deep/",
                                                        "deep/er/", "deep/er/c.txt"}));
  ScratchFolder none;
  // No entry matches, so nothing is made at all, not even the folder sub/.
  zip->ExtractFiles(none.Path().string(), "sub/?.bin");
  EXPECT_TRUE(Tree(none.Path()).empty());
}

TEST_F(ZipFiles, MalformedMaskFailsBeforeAnythingIsWritten) {
  IntfPtr<IZipFile> zip = NewArchive();
  zip->AddFiles(Src(), "", true, "", 0);
  // The unclosed bracket makes the mask invalid, and the message quotes the mask as given.
  EXPECT_EQ(ErrorText([&] { zip->ExtractFiles(out_.Path().string(), "*.[tx"); }),
            "'*.[tx' is an invalid mask at (3)");
  // The mask is checked before any entry is written.
  EXPECT_TRUE(Tree(out_.Path()).empty());
}

// An empty folder name is the current directory, never the root.
TEST_F(ZipFiles, EmptyFolderIsTheCurrentDirectory) {
  // For this test, out_ is the current directory, so that an empty folder name can be seen to
  // resolve there.
  InFolder here(out_.Path());
  IntfPtr<IZipFile> zip = NewArchive();
  IntfPtr<IZipFileEntry> e;
  zip->AddBuffer("/here.txt", "h", 1, e);
  zip->AddBuffer("sub/there.txt", "t", 1, e);
  zip->ExtractFiles("", "");
  EXPECT_EQ(out_.Read("here.txt"), "h");
  EXPECT_EQ(out_.Read("sub/there.txt"), "t");
  IntfPtr<IZipFile> added = NewArchive();
  // An empty source is the current directory too. It now holds here.txt and sub/there.txt, which
  // gives three entries.
  EXPECT_EQ(added->AddFiles("", "", true, "", 0), 3);
  EXPECT_EQ(NameSet(added), (std::set<std::string>{"here.txt", "sub/", "sub/there.txt"}));
}

TEST_F(ZipFiles, FailingEntryStopsTheExtraction) {
  IntfPtr<IZipFile> zip = NewArchive("pw");
  zip->AddFiles(Src(), "", true, "a.txt", 0);
  IntfPtr<IZipFile> back;
  TStringStream saved;
  zip->SaveToStream(&saved);
  saved.SetPosition(0);
  // The archive is reopened with the wrong password, so reading the entry's data fails.
  OpenZipStream(&saved, "wrong", back);
  EXPECT_EQ(ErrorText([&] { back->ExtractFiles(out_.Path().string(), ""); }), "文件密码不正确");
  EXPECT_TRUE(Tree(out_.Path()).empty());  // its data is read before its file is made
}

// ---- Hostile names: refused, naming the entry, and nothing written at all.

TEST_F(HostileNames, ParentStepsAndNulBytes) {
  const Record good = Stored("good.txt", "g");
  // Each case pairs the bad name with good.txt. The refusal must prevent even the good entry from
  // being written. Backslashes count as separators, and a leading slash does not excuse a ".."
  // step.
  ExpectRefused({good, Stored("../evil.txt", "e")}, "文件 ../evil.txt 不能解压: 名称含有上级目录 \"..\"");
  ExpectRefused({good, Stored("a/../../evil.txt", "e")}, "文件 a/../../evil.txt 不能解压: 名称含有上级目录 \"..\"");
  ExpectRefused({good, Stored("..\\evil.txt", "e")}, "文件 ..\\evil.txt 不能解压: 名称含有上级目录 \"..\"");
  ExpectRefused({good, Stored("/../evil.txt", "e")}, "文件 /../evil.txt 不能解压: 名称含有上级目录 \"..\"");
  // The name is cut at its NUL byte when reported, so the message names "ok".
  ExpectRefused({good, Stored(std::string("ok\0/../../x", 11), "e")}, "文件 ok 不能解压: 名称含有空字符");
  // A name that only looks like a step is fine.
  IntfPtr<IZipFile> dots = Hostile({Stored("..a/...b", "d")});
  // dest_ is the folder dest inside out_, as the read on the next line shows.
  dots->ExtractFiles(dest_.string(), "");
  EXPECT_EQ(out_.Read("dest/..a/...b"), "d");
}

// ---- Archives as files

TEST_F(ZipFiles, SaveToFileAndLoadFromFileUnderAPassword) {
  IntfPtr<IZipFile> zip = NewArchive("secret");
  zip->SetComment("files");
  zip->AddFiles(Src(), "", true, "", 0);
  const std::string path = out_ / "archive.zip";
  zip->SaveToFile(path);
  // The second archive needs the same password to read the encrypted entries back.
  IntfPtr<IZipFile> back = NewArchive("secret");
  back->LoadFromFile(path);
  EXPECT_EQ(Names(back), Names(zip));
  EXPECT_EQ(back->Comment(), "files");
  EXPECT_EQ(back->ExtractToString("sub/b.txt"), "beta");
  EXPECT_TRUE(Named(back, "a.txt")->Encrypted());

  // A failed load leaves the entries already loaded in place.
  EXPECT_THROW(back->LoadFromFile(out_ / "missing.zip"), EFOpenError);
  EXPECT_EQ(back->Count(), zip->Count());  // untouched
  {
    // Readers share with readers; a writer in the way is a sharing violation.
    TFileStream reader(path, fmOpenRead | fmShareDenyWrite);
    // Loading only reads, so it works next to a reader that denies writing. Saving needs write
    // access and fails to create the file.
    back->LoadFromFile(path);
    EXPECT_THROW(back->SaveToFile(path), EFCreateError);
  }
  {
    TFileStream writer(path, fmOpenReadWrite | fmShareDenyWrite);
    // An open writer that denies writing blocks a load too.
    EXPECT_THROW(back->LoadFromFile(path), EFOpenError);
  }
  EXPECT_EQ(back->Count(), zip->Count());
}

}  // namespace
