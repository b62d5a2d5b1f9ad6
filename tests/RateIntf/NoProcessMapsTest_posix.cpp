// A host where /proc is missing (a chroot, a sandbox) still loads the engine
// library and fetches bills: binding the engine needs no list of mappings.
#include "rtl/Paths.h"
#include "tests/Programs.h"
#include "tests/RateIntf/RateLibraryFixture.h"
#include "tests/winport/NoProcessMaps.h"

namespace ratetest {
namespace {

using NoProcessMaps = ReaderTest;

TEST_F(NoProcessMaps, TheEngineStartsAndABillLoads) {
  const std::string source = std::string(std::getenv("TARVIK_SOURCE")) + "/samples/RateLibrary.json";
  const std::string folder = Scratch() + PathDelim + "sample";
  ASSERT_EQ(RunProgram("ratebq-build", {source, folder, "--password", "pw"}), 0);
  Register("sample", 7, folder);
  WithoutProcessMaps without;
  std::string out, err;
  EXPECT_EQ(RunProgram("tarvik-host", {"--library", Bin() + PathDelim + TarvikLibraryFile, "load", "7", "--password",
                                       "pw", "--codes", "010401001", "--summary"},
                       &out, &err),
            0)
      << err;
  EXPECT_EQ(out.substr(0, out.find('\n')), "BQItem\t1");
}

}  // namespace
}  // namespace ratetest
