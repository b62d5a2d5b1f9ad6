// Readers on several threads, as the host contract allows: references taken
// and dropped anywhere, and two readers serving requests at once.
#include <thread>
#include <vector>

#include "rtl/FileStream.h"
#include "tests/RateIntf/RateLibraryFixture.h"

namespace ratetest {
namespace {

class ReaderThreads : public ReaderTest {
 protected:
  // Eight bills of group 1, whose lines use a mixed resource and its part.
  Library MakeLibrary() {
    Library library = NewLibrary();
    library.AddResource(100, ResourceBlock(100, {{1, 101}}));
    library.AddResource(101, ResourceBlock(101));
    for (int32_t key = 1; key <= 8; ++key) {
      const std::string code = "B" + std::to_string(key);
      library.AddBill(key, 1, code, code, BillBlock(key, {{100 + key, {{200 + key, 100}, {300 + key, 101}}}}));
    }
    return library;
  }
  static IntfPtr<IRateBQDBReader> OpenWithPassword(const Library& library) {
    IntfPtr<IRateBQDBReader> reader = library.Open();
    reader->SetPassword("pw");
    return reader;
  }
  static std::string Group(IRateBQDBReader* reader) {
    std::string result;
    reader->LoadByGroupKeys({1}, result);
    return result;
  }
};

TEST_F(ReaderThreads, TwoReadersServeRequestsOnTwoThreadsAtOnce) {
  Library library = MakeLibrary();
  IntfPtr<IRateBQDBReader> readers[] = {OpenWithPassword(library), OpenWithPassword(library)};
  const std::string expected = Group(readers[0].get());
  ASSERT_EQ(RowCounts(expected)["BQItem"], 8u);
  ASSERT_EQ(RowCounts(expected)["Resource"], 2u);
  // Each thread keeps what differed; assertions stay on this thread.
  std::vector<std::string> differing[2];
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i) {
        std::string result;
        try {
          result = Group(readers[t].get());
        } catch (const Exception& e) {
          result = e.Message();
        }
        if (result != expected) differing[t].push_back(result);
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_TRUE(differing[0].empty()) << differing[0].front();
  EXPECT_TRUE(differing[1].empty()) << differing[1].front();
}

// The reader's count changes atomically; the last reference, dropped on
// another thread, frees it there, with its files.
TEST_F(ReaderThreads, ReferencesAreTakenAndDroppedOnAnyThread) {
  Library library = MakeLibrary();
  IntfPtr<IRateBQDBReader> reader = OpenWithPassword(library);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&reader] {
      for (int i = 0; i < 10000; ++i) IntfPtr<IRateBQDBReader> copy = reader;
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(reader->_AddRef(), 2);
  EXPECT_EQ(reader->_Release(), 1);
  EXPECT_EQ(RowCounts(Group(reader.get()))["BQItem"], 8u);
  auto writeData = [&] { TFileStream(library.File("RateBQ.data"), fmOpenWrite); };
  EXPECT_NE(ErrorText(writeData), "no error");
  std::thread([held = std::move(reader)]() mutable { held = nullptr; }).join();
  EXPECT_EQ(ErrorText(writeData), "no error");
}

}  // namespace
}  // namespace ratetest
