// Share modes between processes, and the file stream's errors.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "rtl/Exceptions.h"
#include "rtl/FileStream.h"

namespace {

// The reason text that open and create errors carry when another process holds the file.
const std::string kSharingViolation =
    "The process cannot access the file because it is being used by another process.";

// Reads the file's bytes whole in binary, to check its contents without going through TFileStream.
std::string FileText(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A child process that opens a file in the given mode and keeps it open until
// Release() (or the end of the test).
class Holder {
 public:
  Holder(const std::string& name, uint16_t mode) {
    // ready carries the child's one-byte result of the open; hold is never written, and its
    // end-of-file tells the child to let go.
    int ready[2], hold[2];
    if (pipe(ready) != 0 || pipe(hold) != 0) throw std::runtime_error("pipe");
    fPid = fork();
    if (fPid == 0) {
      close(ready[0]);
      // The child closes its copy of hold's write end, or its read loop would never see
      // end-of-file.
      close(hold[1]);
      char status = 'y';
      try {
        TFileStream file(name, mode);
        if (write(ready[1], &status, 1) != 1) _exit(1);
        char c;
        // Blocks until the parent closes fRelease; leaving the try scope then closes the stream.
        while (read(hold[0], &c, 1) > 0) {
        }
      } catch (...) {
        // An open that throws reports 'n', and the child ends at once.
        status = 'n';
        if (write(ready[1], &status, 1) != 1) _exit(1);
      }
      // _exit skips the exit handlers and buffered output inherited from the test process.
      _exit(0);
    }
    // Closing the parent's copy of ready's write end lets the read below return 0 if the child
    // dies without writing.
    close(ready[1]);
    close(hold[0]);
    fRelease = hold[1];
    char status = 'n';
    // Anything but a single 'y' counts as a failed open.
    fOpened = read(ready[0], &status, 1) == 1 && status == 'y';
    close(ready[0]);
  }
  ~Holder() { Release(); }

  bool Opened() const { return fOpened; }

  void Release() {
    // Release acts once; later calls, including the destructor's, do nothing.
    if (fRelease < 0) return;
    close(fRelease);
    fRelease = -1;
    int status;
    // Waiting for the child means its file is closed before the test goes on.
    waitpid(fPid, &status, 0);
  }

 private:
  pid_t fPid = -1;
  int fRelease = -1;
  bool fOpened = false;
};

class FileShare : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps concurrent runs in separate folders.
    dir = std::filesystem::temp_directory_path() / ("rtl-share-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    name = (dir / "data.bin").string();
    // The temporary stream writes the seven bytes and closes at the end of the statement.
    TFileStream(name, fmCreate).WriteBuffer("payload", 7);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::filesystem::path dir;
  std::string name;
};

TEST_F(FileShare, WriterInAnotherProcessRefusesDenyWriteReader) {
  Holder writer(name, fmOpenReadWrite | fmShareDenyNone);
  ASSERT_TRUE(writer.Opened());
  try {
    TFileStream reader(name, fmOpenRead | fmShareDenyWrite);
    FAIL() << "opened a file another process writes";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), "Cannot open file \"" + name + "\". " + kSharingViolation);
  }
  // Once the writer has let go, the same deny-write open succeeds.
  writer.Release();
  TFileStream reader(name, fmOpenRead | fmShareDenyWrite);
  EXPECT_EQ(reader.Size(), 7);
}

TEST_F(FileShare, DenyWriteReaderInAnotherProcessRefusesWriters) {
  Holder reader(name, fmOpenRead | fmShareDenyWrite);
  ASSERT_TRUE(reader.Opened());
  EXPECT_THROW(TFileStream(name, fmOpenReadWrite | fmShareDenyNone), EFOpenError);
  EXPECT_THROW(TFileStream(name, fmOpenWrite | fmShareDenyNone), EFOpenError);
  try {
    TFileStream replaced(name, fmCreate);
    FAIL() << "replaced a file another process reads";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), "Cannot create file \"" + name + "\". " + kSharingViolation);
  }
  // The refused create left the file whole.
  EXPECT_EQ(FileText(name), "payload");
  // Readers share with readers.
  TFileStream second(name, fmOpenRead | fmShareDenyWrite);
  EXPECT_EQ(second.Size(), 7);
}

TEST_F(FileShare, ExclusiveCreatorInAnotherProcessRefusesEveryOpen) {
  Holder creator(name, fmCreate);
  ASSERT_TRUE(creator.Opened());
  EXPECT_THROW(TFileStream(name, fmOpenRead | fmShareDenyNone), EFOpenError);
  EXPECT_THROW(TFileStream(name, fmOpenRead | fmShareDenyWrite), EFOpenError);
}

// A file that another process has open keeps its name and bytes: the new
// file goes, and nothing is left beside the old one.
TEST_F(FileShare, ReaderInAnotherProcessRefusesReplacement) {
  Holder reader(name, fmOpenRead | fmShareDenyWrite);
  ASSERT_TRUE(reader.Opened());
  TReplacingFileStream file(name);
  file.WriteBuffer("replaced", 8);
  try {
    file.Commit();
    FAIL() << "replaced a file another process reads";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), "Cannot create file \"" + name + "\". " + kSharingViolation);
  }
  EXPECT_EQ(FileText(name), "payload");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
  reader.Release();
  TReplacingFileStream again(name);
  again.WriteBuffer("replaced", 8);
  again.Commit();
  EXPECT_EQ(FileText(name), "replaced");
}

TEST_F(FileShare, SecondProcessSeesConflictsOfThisOne) {
  TFileStream reader(name, fmOpenRead | fmShareDenyWrite);
  // Each Holder is a temporary whose child is released at the end of its statement, so the
  // conflict is seen from the other process's side.
  EXPECT_FALSE(Holder(name, fmOpenReadWrite | fmShareDenyNone).Opened());
  EXPECT_TRUE(Holder(name, fmOpenRead | fmShareDenyWrite).Opened());
}

TEST_F(FileShare, ErrorsGiveFullNameAndReason) {
  const auto before = std::filesystem::current_path();
  // Relative names resolve inside dir; the working directory is restored before any expectation
  // runs.
  std::filesystem::current_path(dir);
  std::string openMessage, createMessage;
  try {
    TFileStream file("./sub/../missing.bin", fmOpenRead | fmShareDenyWrite);
  } catch (const EFOpenError& e) {
    openMessage = e.Message();
  }
  try {
    TFileStream file("nodir/new.bin", fmCreate);
  } catch (const EFCreateError& e) {
    createMessage = e.Message();
  }
  std::filesystem::current_path(before);
  // The message names the file by its full path with ./ and sub/.. removed, even though sub does
  // not exist.
  EXPECT_EQ(openMessage, "Cannot open file \"" + (dir / "missing.bin").string() +
                             "\". The system cannot find the file specified.");
  const std::string createPrefix = "Cannot create file \"" + (dir / "nodir/new.bin").string() + "\". ";
  // Only the prefix is fixed; a reason must follow it, but its text is not compared.
  EXPECT_EQ(createMessage.substr(0, createPrefix.size()), createPrefix);
  EXPECT_GT(createMessage.size(), createPrefix.size());
}

// A folder is not a file: its "size" would be any number the file system
// likes, and reading it fails.
TEST_F(FileShare, FolderDoesNotOpenAsAFile) {
  const std::string folder = (dir / "folder.bin").string();
  std::filesystem::create_directory(folder);
  std::string message;
  try {
    TFileStream file(folder, fmOpenRead | fmShareDenyWrite);
  } catch (const EFOpenError& e) {
    message = e.Message();
  }
  EXPECT_EQ(message, "Cannot open file \"" + folder + "\". Access is denied.");
}

TEST_F(FileShare, ReadOnlyStreamRefusesWritesAndShortReads) {
  TFileStream file(name, fmOpenRead | fmShareDenyWrite);
  try {
    file.WriteBuffer("x", 1);
    FAIL();
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.Message(), "Stream write error");
  }
  char buf[8];
  // From position 3 only four of the seven bytes remain, so a five-byte read falls short.
  file.SetPosition(3);
  try {
    file.ReadBuffer(buf, 5);
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Stream read error");
  }
}

TEST_F(FileShare, SeekSizeAndSetSize) {
  TFileStream file(name, fmOpenReadWrite | fmShareExclusive);
  // Two back from the end of seven bytes is 5, and one further on is 6.
  EXPECT_EQ(file.Seek(-2, TSeekOrigin::soEnd), 5);
  EXPECT_EQ(file.Seek(1, TSeekOrigin::soCurrent), 6);
  file.SetSize(4);
  EXPECT_EQ(file.Size(), 4);
  // Shrinking the file below the position pulls the position back to the new end.
  EXPECT_EQ(file.Position(), 4);
  file.WriteBuffer("!", 1);
  file.SetPosition(0);
  char buf[5];
  file.ReadBuffer(buf, 5);
  // The four kept bytes, then the one written at 4.
  EXPECT_EQ(std::string(buf, 5), "payl!");
}

}  // namespace
