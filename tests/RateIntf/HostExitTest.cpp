// Hosts that end with the library still loaded, the usual life of a library:
// its units are finalized as the process ends, and the process ends cleanly.
#include <cstdio>

#include "rtl/Paths.h"
#include "tests/Programs.h"
#include "tests/RateIntf/RateLibraryFixture.h"

namespace ratetest {
namespace {

class HostExit : public ReaderTest {
 protected:
  // Runs exiting-host on this variant's library, returning from main or
  // calling exit; answers its exit status, with what it printed.
  static int Host(std::vector<std::string> arguments, bool viaExit, std::string& out, std::string& err) {
    arguments.insert(arguments.begin(), Bin() + PathDelim + TarvikLibraryFile);
    if (viaExit) arguments.push_back("--exit");
    return RunProgram("exiting-host", arguments, &out, &err);
  }
  // The size of the reader's result, as the host printed it; -1 when it did not.
  static long ResultSize(const std::string& out) {
    unsigned long process;
    long size;
    return std::sscanf(out.c_str(), "process %lu result %ld", &process, &size) == 2 ? size : -1;
  }
};

TEST_F(HostExit, AHostThatNeverFreesTheLibraryEndsCleanly) {
  for (bool viaExit : {false, true}) {
    std::string out, err;
    EXPECT_EQ(Host({}, viaExit, out, err), 0) << "exit " << viaExit << "\n" << err;
    EXPECT_EQ(ResultSize(out), 0) << out;
    EXPECT_EQ(err, "");
  }
}

// The engine library is loaded as well, and with exit the catalogue, its entry
// and the reader are still referenced when the library is finalized.
TEST_F(HostExit, AHostHoldingAReaderThatLoadedABillEndsCleanly) {
  const std::string source = std::string(std::getenv("TARVIK_SOURCE")) + "/samples/RateLibrary.json";
  const std::string folder = Scratch() + PathDelim + "sample";
  ASSERT_EQ(RunProgram("ratebq-build", {source, folder, "--password", "pw"}), 0);
  Register("sample", 7, folder);
  for (bool viaExit : {false, true}) {
    std::string out, err;
    EXPECT_EQ(Host({"--reader", "7", "pw", "010401001"}, viaExit, out, err), 0) << "exit " << viaExit << "\n" << err;
    EXPECT_GT(ResultSize(out), 0) << out;
    EXPECT_EQ(err, "");
  }
}

}  // namespace
}  // namespace ratetest
