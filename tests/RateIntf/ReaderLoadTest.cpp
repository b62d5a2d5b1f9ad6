/*
 * Exercises the reader's three load requests (by codes, bill keys and group keys) on libraries
 * built byte by byte. Each test appends zipped bill blocks, and sometimes resources, with their
 * index records. It then opens a reader through the catalogue, sets the block password and checks
 * row counts, the order of ids, or the exact error text. The tests cover code matching,
 * de-duplication and ordering, damaged or cut blocks, password failures, duplicate keys, and how
 * far resources are followed.
 */
#include "tests/RateIntf/RateLibraryFixture.h"

namespace ratetest {
namespace {

class ReaderLoad : public ReaderTest {
 protected:
  // Opens the library with the password of its blocks.
  static IntfPtr<IRateBQDBReader> OpenWithPassword(const Library& library) {
    IntfPtr<IRateBQDBReader> reader = library.Open();
    reader->SetPassword("pw");
    return reader;
  }
  // The reader fills an out string; these helpers return it instead, so a call can sit directly
  // inside EXPECT_EQ or ErrorText.
  static std::string ByCodes(IRateBQDBReader* reader, const std::vector<std::string>& codes) {
    std::string result;
    reader->LoadByCodes(codes, result);
    return result;
  }
  static std::string ByBQKeys(IRateBQDBReader* reader, const std::vector<int32_t>& keys) {
    std::string result;
    reader->LoadByBQKeys(keys, result);
    return result;
  }
  static std::string ByGroupKeys(IRateBQDBReader* reader, const std::vector<int32_t>& keys) {
    std::string result;
    reader->LoadByGroupKeys(keys, result);
    return result;
  }
  // BQItemID values in table order, which the tests use to check load order.
  static std::vector<int32_t> Bills(const std::string& result) { return Column(result, "BQItem", "BQItemID"); }
};

TEST_F(ReaderLoad, EmptyAndUnknownKeyListsGiveEmptyTables) {
  Library library = NewLibrary();
  library.AddBill(1, 10, "010101001", "010101001001", BillBlock(1));
  IntfPtr<IRateBQDBReader> reader = OpenWithPassword(library);
  for (const std::string& result : {ByCodes(reader.get(), {}), ByCodes(reader.get(), {"nothing"}),
                                    ByBQKeys(reader.get(), {2, -1}), ByGroupKeys(reader.get(), {})}) {
    const auto counts = RowCounts(result);
    // All eight template tables appear even when nothing matched.
    EXPECT_EQ(counts.size(), 8u);
    for (auto [table, rows] : counts) EXPECT_EQ(rows, 0u) << table;
  }
}

TEST_F(ReaderLoad, CodesAreTrimmedAndLookedUpByLengthWithoutAsciiCase) {
  Library library = NewLibrary();
  // "abc000001" is nine bytes, so it is stored among the first codes.
  library.AddBill(1, 10, "abc000001", "abc000001001", BillBlock(1));
  // A 9-byte code only among the first codes, any other length only among the second.
  library.AddBill(2, 10, "x", "def000002", BillBlock(2));
  library.AddBill(3, 10, "编码甲乙A", "编码甲乙", BillBlock(3));
  IntfPtr<IRateBQDBReader> reader = OpenWithPassword(library);
  // Surrounding spaces, tabs and line ends are trimmed, and ASCII case is ignored.
  EXPECT_EQ(Bills(ByCodes(reader.get(), {" \tABC000001\r\n"})), std::vector<int32_t>{1});
  EXPECT_EQ(Bills(ByCodes(reader.get(), {"ABC000001001"})), std::vector<int32_t>{1});
  // "def000002" is nine bytes but exists only as a second code, so it is missed. "X" has length
  // one and is looked up only among second codes, where bill 2 holds "def000002".
  EXPECT_EQ(Bills(ByCodes(reader.get(), {"def000002", "X"})), std::vector<int32_t>{});
  // Double-byte characters count two bytes each.
  EXPECT_EQ(Bills(ByCodes(reader.get(), {"编码甲乙a"})), std::vector<int32_t>{3});
  // Eight bytes, so this is a second-code lookup.
  EXPECT_EQ(Bills(ByCodes(reader.get(), {"编码甲乙"})), std::vector<int32_t>{3});
}

TEST_F(ReaderLoad, EmptyCodesAreIndexedUnderTheEmptyString) {
  Library library = NewLibrary();
  library.AddBill(1, 10, "", "", BillBlock(1));
  library.AddBill(2, 10, "", "B", BillBlock(2));
  // The input trims to empty, which is not nine bytes long, so only second codes are searched.
  // Only bill 1 has an empty second code.
  EXPECT_EQ(Bills(ByCodes(OpenWithPassword(library).get(), {" \t "})), std::vector<int32_t>{1});
}

TEST_F(ReaderLoad, ABlockReachedTwiceIsLoadedOnce) {
  Library library = NewLibrary();
  library.AddBill(1, 10, "010101001", "010101001001", BillBlock(1));
  library.AddBill(2, 10, "010101002", "010101002001", BillBlock(2));
  IntfPtr<IRateBQDBReader> reader = OpenWithPassword(library);
  // Results follow first appearance: bill 2, then bill 1. The repeated code and bill 2's
  // twelve-digit code reach blocks that are already loaded and add nothing.
  EXPECT_EQ(Bills(ByCodes(reader.get(), {"010101002", "010101001", "010101002001", "010101002"})),
            (std::vector<int32_t>{2, 1}));
  EXPECT_EQ(Bills(ByBQKeys(reader.get(), {2, 2, 1})), (std::vector<int32_t>{2, 1}));
  // Within a group, bills come in reverse index order.
  EXPECT_EQ(Bills(ByGroupKeys(reader.get(), {10, 10})), (std::vector<int32_t>{2, 1}));
}

TEST_F(ReaderLoad, ARepeatedBillKeyGivesOnlyTheLastRecordsBlock) {
  Library library = NewLibrary();
  library.AddBill(7, 1, "A", "A", BillBlock(71));
  library.AddBill(7, 1, "B", "B", BillBlock(72));
  library.AddBill(7, 1, "C", "C", BillBlock(73));
  // All three records share bill key 7, and only the last record's block, with BQItemID 73, is
  // loaded.
  EXPECT_EQ(Bills(ByBQKeys(OpenWithPassword(library).get(), {7})), std::vector<int32_t>{73});
}

TEST_F(ReaderLoad, GroupsComeInReverseIndexOrderWithoutTheirBucketNeighbours) {
  Library library = NewLibrary();
  // Five records of 24 bytes: 120 / 12 made odd gives 11 buckets, so group 14
  // shares the chain of group 3.
  library.AddBill(1, 3, "A", "A", BillBlock(1));
  library.AddBill(2, 14, "B", "B", BillBlock(2));
  library.AddBill(3, 3, "C", "C", BillBlock(3));
  library.AddBill(4, 14, "D", "D", BillBlock(4));
  library.AddBill(5, 3, "E", "E", BillBlock(5));
  // Each record is 24 bytes here; the bucket arithmetic in the comment above depends on this size.
  ASSERT_EQ(std::filesystem::file_size(library.File("RateBQ.Index")), 120u);
  IntfPtr<IRateBQDBReader> reader = OpenWithPassword(library);
  EXPECT_EQ(Bills(ByGroupKeys(reader.get(), {3})), (std::vector<int32_t>{5, 3, 1}));
  // Groups come in request order, each in reverse index order. Group 3's chain also holds group
  // 14's records, and they are left out.
  EXPECT_EQ(Bills(ByGroupKeys(reader.get(), {14, 3})), (std::vector<int32_t>{4, 2, 5, 3, 1}));
}

TEST_F(ReaderLoad, CodesOfOneBillKeyComeInReverseIndexOrder) {
  Library library = NewLibrary();
  library.AddBill(1, 1, "A", "SAME", BillBlock(1));
  library.AddBill(2, 1, "B", "same", BillBlock(2));
  // "Same" matches both codes regardless of case, and bill 2, indexed later, comes first.
  EXPECT_EQ(Bills(ByCodes(OpenWithPassword(library).get(), {"Same"})), (std::vector<int32_t>{2, 1}));
}

TEST_F(ReaderLoad, CountsOfZeroAndNormsWithoutLines) {
  Library library = NewLibrary();
  library.AddBill(1, 1, "A", "A", BillBlock(1));
  library.AddBill(2, 1, "B", "B", BillBlock(2, {{21, {}}, {22, {}}, {23, {}}}));
  IntfPtr<IRateBQDBReader> reader = OpenWithPassword(library);
  auto counts = RowCounts(ByBQKeys(reader.get(), {1}));
  EXPECT_EQ(counts["BQItem"], 1u);
  // Bill 1's counts are all zero, so only its BQItem row loads.
  EXPECT_EQ(counts["NormItem"] + counts["LMMDetail"] + counts["ConvInfo"] + counts["Resource"], 0u);
  const std::string result = ByBQKeys(reader.get(), {2});
  EXPECT_EQ(Column(result, "NormItem", "NormItemID"), (std::vector<int32_t>{21, 22, 23}));
  EXPECT_EQ(RowCounts(result)["LMMDetail"], 0u);
}

TEST_F(ReaderLoad, CountsCutOffAtTheEndOfABlockReadAsZero) {
  Library library = NewLibrary();
  Block bill;
  // Only two bytes follow the record where the first count begins; they read as zero, and the bill
  // still loads.
  bill.Record("BQItem", {{kKey, 1}}).Raw(std::string("\0\0", 2));
  library.AddBill(1, 1, "A", "A", bill.Bytes());
  Block twoBytes;
  twoBytes.Record("BQItem", {{kKey, 2}}).Count(0).Count(0).Raw(std::string("\1\0", 2));
  library.AddBill(2, 1, "B", "B", twoBytes.Bytes());
  IntfPtr<IRateBQDBReader> reader = OpenWithPassword(library);
  EXPECT_EQ(RowCounts(ByBQKeys(reader.get(), {1}))["BQItem"], 1u);
  // The bytes present still count: 01 00 is one norm, whose record is missing.
  EXPECT_EQ(ErrorText([&] { ByBQKeys(reader.get(), {2}); }), "数据块已损坏: 表[NormItem]的1条记录超出数据块剩余的0字节");
}

TEST_F(ReaderLoad, DamagedBlocksRaiseClearly) {
  Library library = NewLibrary();
  Block cut;
  cut.Record("BQItem", {{kKey, 1}}).Count(1).Record("BQSpec", {{kKey, 1}});
  // Dropping the last three bytes cuts the BQSpec record short.
  library.AddBill(1, 1, "A", "A", cut.Bytes().substr(0, cut.Bytes().size() - 3));
  Block huge;
  // The count is checked against the zero bytes left before any record is read.
  huge.Record("BQItem", {{kKey, 2}}).Count(0x7FFFFFFF);
  library.AddBill(2, 1, "B", "B", huge.Bytes());
  // Three bytes are too few for the BQItem record.
  library.AddBill(3, 1, "C", "C", std::string(3, '\0'));
  IntfPtr<IRateBQDBReader> reader = OpenWithPassword(library);
  EXPECT_EQ(ErrorText([&] { ByBQKeys(reader.get(), {1}); }), "数据块已损坏: 表[BQSpec]的记录不完整");
  EXPECT_EQ(ErrorText([&] { ByBQKeys(reader.get(), {2}); }),
            "数据块已损坏: 表[BQSpec]的2147483647条记录超出数据块剩余的0字节");
  EXPECT_EQ(ErrorText([&] { ByBQKeys(reader.get(), {3}); }), "数据块已损坏: 表[BQItem]的记录不完整");
}

TEST_F(ReaderLoad, WrongPasswordFailsAndTheNextRequestStartsFromEmptyTables) {
  Library library = NewLibrary();
  library.AddBill(1, 1, "A", "A", BillBlock(1));
  library.AddBill(2, 1, "B", "B", BillBlock(2));
  // No password is set, so the first request fails.
  IntfPtr<IRateBQDBReader> reader = library.Open();
  // A failed request hands nothing back: the host's variable keeps what it held.
  std::string result = "held";
  EXPECT_EQ(ErrorText([&] { reader->LoadByBQKeys({1}, result); }), "Password Error");
  EXPECT_EQ(result, "held");
  reader->SetPassword("wrong");
  EXPECT_EQ(ErrorText([&] { ByBQKeys(reader.get(), {1}); }), "Password Error");
  reader->SetPassword("pw");
  EXPECT_EQ(Bills(ByBQKeys(reader.get(), {2})), std::vector<int32_t>{2});
  // A block that is no archive at all, or whose data is damaged, also fails
  // as a wrong password. (The reader denies writes to its files while it is
  // open.)
  reader = nullptr;
  library.AddRawBill(3, 1, "C", "C", "plain bytes");
  std::string damaged = ZipBlock(BillBlock(4), "pw");
  damaged[30 + 2 + 12 + 1] ^= 1;  // past the local record, the name "BQ" and the encryption header
  library.AddRawBill(4, 1, "D", "D", damaged);
  reader = OpenWithPassword(library);
  // Bill 1 alone would load, but bill 3's raw bytes fail the whole request.
  EXPECT_EQ(ErrorText([&] { ByBQKeys(reader.get(), {1, 3}); }), "Password Error");
  EXPECT_EQ(ErrorText([&] { ByBQKeys(reader.get(), {4}); }), "Password Error");
  // Loading bill 1 alone then succeeds.
  EXPECT_EQ(Bills(ByBQKeys(reader.get(), {1})), std::vector<int32_t>{1});
}

TEST_F(ReaderLoad, ABillKeyAlreadyLoadedIsAnAssertion) {
  Library library = NewLibrary();
  // Both bill keys have blocks whose BQItem key is 5, so loading both in one request meets an
  // existing key.
  library.AddBill(1, 1, "A", "A", BillBlock(5));
  library.AddBill(2, 1, "B", "B", BillBlock(5));
  IntfPtr<IRateBQDBReader> reader = OpenWithPassword(library);
  EXPECT_EQ(ErrorText([&] { ByBQKeys(reader.get(), {1, 2}); }),
            "Assertion failure (RateBQDBReaderImpl, line 371)");
  // After the failure, bill 2 alone loads, so the failed request left no rows behind.
  EXPECT_EQ(Bills(ByBQKeys(reader.get(), {2})), std::vector<int32_t>{5});
}

TEST_F(ReaderLoad, ARefusedNormIsLeftOutButItsLinesLoad) {
  Library library = NewLibrary();
  library.AddResource(100, ResourceBlock(100));
  library.AddBill(1, 1, "A", "A", BillBlock(1, {{21, {{1, 100}}}, {21, {{2, 100}}}}));
  const std::string result = ByBQKeys(OpenWithPassword(library).get(), {1});
  EXPECT_EQ(Column(result, "NormItem", "NormItemID"), std::vector<int32_t>{21});
  EXPECT_EQ(Column(result, "LMMDetail", "LMMDetailID"), (std::vector<int32_t>{1, 2}));
}

TEST_F(ReaderLoad, ARefusedAppendOutsideNormItemEndsTheRequest) {
  Library library = NewLibrary();
  Block specs;
  specs.Record("BQItem", {{kKey, 1}}).Count(2).Record("BQSpec", {{kKey, 7}}).Record("BQSpec", {{kKey, 7}});
  // The two zero counts fill the work-scope and norm counts that follow the specifications.
  library.AddBill(1, 1, "A", "A", specs.Raw(Le32(0) + Le32(0)).Bytes());
  // Resource 100 has two components with key 3.
  library.AddResource(100, ResourceBlock(100, {{3, 100}, {3, 100}}));
  library.AddBill(2, 1, "B", "B", BillBlock(2, {{21, {{1, 100}, {1, 100}}}}));
  library.AddBill(3, 1, "C", "C", BillBlock(3, {{21, {{1, 100}}}}));
  IntfPtr<IRateBQDBReader> reader = OpenWithPassword(library);
  EXPECT_EQ(ErrorText([&] { ByBQKeys(reader.get(), {1}); }), "表[BQSpec]中主键为[7]的记录已存在");
  // Bill 2's lines are appended before its resource is read, so the duplicate line key fails
  // first.
  EXPECT_EQ(ErrorText([&] { ByBQKeys(reader.get(), {2}); }), "表[LMMDetail]中主键为[1]的记录已存在");
  // Bill 3 has one line, so the failure comes from resource 100's duplicate components.
  EXPECT_EQ(ErrorText([&] { ByBQKeys(reader.get(), {3}); }), "表[MixResLMMDetail]中主键为[3]的记录已存在");
}

TEST_F(ReaderLoad, ResourcesAreReadOnceWithTheirComponents) {
  Library library = NewLibrary();
  library.AddResource(100, ResourceBlock(100));
  // 200 is mixed: its components use 100 and 300, and 300 is mixed itself.
  library.AddResource(200, ResourceBlock(200, {{1, 100}, {2, 300}}));
  library.AddResource(300, ResourceBlock(300, {{3, 400}}));
  library.AddResource(400, ResourceBlock(400));
  library.AddResource(500, ResourceBlock(500));
  // The lines use resources 100, 200 and 100 again. Resource 500 is never referenced.
  library.AddBill(1, 1, "A", "A", BillBlock(1, {{11, {{1, 100}, {2, 200}}}, {12, {{3, 100}}}}));
  const std::string result = ByBQKeys(OpenWithPassword(library).get(), {1});
  // Lines first; then the first pass over components adds 300; the pass over
  // masters finds them all; the components of 300 are not visited again, so
  // 400 stays out.
  EXPECT_EQ(Column(result, "Resource", "ResID"), (std::vector<int32_t>{100, 200, 300}));
  // Components 1 and 2 come from resource 200 and component 3 from resource 300. Resource 400 has
  // none.
  EXPECT_EQ(Column(result, "MixResLMMDetail", "MixResLMMDetailID"), (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(ReaderLoad, AResourceMissingFromTheIndexIsAnAssertion) {
  Library library = NewLibrary();
  // Resource 999 is not in Resource.idx, so reaching it from a line trips the reader's assertion.
  library.AddBill(1, 1, "A", "A", BillBlock(1, {{11, {{1, 999}}}}));
  EXPECT_EQ(ErrorText([&] { ByBQKeys(OpenWithPassword(library).get(), {1}); }),
            "Assertion failure (RateBQDBReaderImpl, line 453)");
}

}  // namespace
}  // namespace ratetest
