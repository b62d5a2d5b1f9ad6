/*
 * Checks that VirtualQuery describes this process's memory as Windows would. Module pages are
 * committed image memory of their module, the heap is private read-write memory of no module,
 * PROT_NONE mappings are reserved and unmapped gaps are free. The same distinctions, made by
 * IsModuleCode and IsReadableData, are checked twice: once here, and once in a child run of this
 * test program while WithoutProcessMaps is held. The child is the same test run again with an
 * environment variable set, and it takes the other branch.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "tests/Programs.h"
#include "tests/winport/NoProcessMaps.h"
#include "winport/Errors.h"
#include "winport/Module.h"
#include "winport/VirtualMemory.h"

namespace {

// A constant in this program's image; its address gives a page of module data that holds no code.
const int kConstant = 42;

// Records a failure, without stopping the test, when the call does not fill the whole structure.
MEMORY_BASIC_INFORMATION Query(const void* address) {
  MEMORY_BASIC_INFORMATION info{};
  EXPECT_EQ(VirtualQuery(address, &info, sizeof info), sizeof info);
  return info;
}

// module starts null, so an address that no module owns gives null.
HMODULE ModuleOf(const void* address) {
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, static_cast<LPCSTR>(address), &module);
  return module;
}

TEST(VirtualMemory, ModulePagesBelongToTheirModule) {
  // Code of the module that provides GetLastError, which is not the module holding kConstant, as
  // the checks below rely on.
  const void* code = reinterpret_cast<const void*>(&GetLastError);
  MEMORY_BASIC_INFORMATION info = Query(code);
  EXPECT_EQ(info.State, MEM_COMMIT);
  EXPECT_EQ(info.Type, MEM_IMAGE);
  EXPECT_EQ(info.AllocationBase, ModuleOf(code));
  EXPECT_EQ(info.Protect, PAGE_EXECUTE_READ);
  // The region found must contain the address asked about.
  EXPECT_LE(static_cast<const char*>(info.BaseAddress), code);
  EXPECT_GT(static_cast<const char*>(info.BaseAddress) + info.RegionSize, code);

  info = Query(&kConstant);
  EXPECT_EQ(info.Type, MEM_IMAGE);
  EXPECT_EQ(info.AllocationBase, ModuleOf(&kConstant));
  // Module data may be read-only or writable, but it is never executable.
  EXPECT_EQ(info.Protect & (PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE), 0u);
}

TEST(VirtualMemory, HeapIsPrivateReadWriteMemoryOfNoModule) {
  auto block = std::make_unique<char[]>(64);
  MEMORY_BASIC_INFORMATION info = Query(block.get());
  EXPECT_EQ(info.State, MEM_COMMIT);
  EXPECT_EQ(info.Type, MEM_PRIVATE);
  EXPECT_EQ(info.Protect, PAGE_READWRITE);
  EXPECT_EQ(ModuleOf(block.get()), nullptr);
}

TEST(VirtualMemory, InaccessiblePagesAreReservedAndUnmappedOnesFree) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // Two inaccessible pages, the second of them unmapped at once, give a reserved region directly
  // followed by a free one.
  char* pages = static_cast<char*>(mmap(nullptr, 2 * page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(pages, MAP_FAILED);
  ASSERT_EQ(munmap(pages + page, page), 0);
  MEMORY_BASIC_INFORMATION info = Query(pages + 10);
  // The region starts at the mapping's start, rounded down from pages + 10.
  EXPECT_EQ(info.BaseAddress, pages);
  EXPECT_EQ(info.State, MEM_RESERVE);
  EXPECT_EQ(info.Protect, 0u);
  info = Query(pages + page);
  EXPECT_EQ(info.State, MEM_FREE);
  EXPECT_EQ(info.AllocationBase, nullptr);
  munmap(pages, page);

  // A buffer one byte short of the structure gets nothing, and the call returns 0.
  EXPECT_EQ(VirtualQuery(&info, &info, sizeof info - 1), 0u);
}

// What the engine loader asks of what a library publishes: code of that
// module, or readable data outside any code.
void ExpectCodeAndDataTold() {
  const void* code = reinterpret_cast<const void*>(&GetLastError);
  auto block = std::make_unique<char[]>(64);
  EXPECT_TRUE(IsModuleCode(ModuleOf(code), code));
  EXPECT_FALSE(IsModuleCode(ModuleOf(&kConstant), code));  // another module's
  EXPECT_FALSE(IsModuleCode(ModuleOf(&kConstant), &kConstant));
  EXPECT_FALSE(IsModuleCode(ModuleOf(code), block.get()));
  // A null module owns no code.
  EXPECT_FALSE(IsModuleCode(nullptr, code));

  EXPECT_TRUE(IsReadableData(block.get(), 64));
  EXPECT_TRUE(IsReadableData(&kConstant, sizeof kConstant));
  // Code is refused as data even though its pages can be read.
  EXPECT_FALSE(IsReadableData(code, sizeof(void*)));
  EXPECT_FALSE(IsReadableData(nullptr, sizeof(void*)));
  // An empty range counts as not readable.
  EXPECT_FALSE(IsReadableData(block.get(), 0));

  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  char* pages = static_cast<char*>(mmap(nullptr, 2 * page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(pages, MAP_FAILED);
  ASSERT_EQ(mprotect(pages + page, page, PROT_NONE), 0);
  // The last 8 bytes before the PROT_NONE page pass; a range that crosses 4 bytes into that page
  // fails as a whole.
  EXPECT_TRUE(IsReadableData(pages + page - 8, 8));
  EXPECT_FALSE(IsReadableData(pages + page - 4, 8));
  EXPECT_FALSE(IsReadableData(pages + page, 8));
  ASSERT_EQ(munmap(pages + page, page), 0);
  // An unmapped page fails in the same way as an inaccessible one.
  EXPECT_FALSE(IsReadableData(pages + page, 8));
  munmap(pages, page);
}

TEST(VirtualMemory, CodeOfAModuleIsToldFromReadableData) { ExpectCodeAndDataTold(); }

// Where /proc is missing (a chroot, a sandbox) code and data are still told
// apart; the full query fails rather than call every page free. Run in a
// child of this program that cannot read its list of mappings.
TEST(VirtualMemory, CodeAndDataAreToldWithoutTheListOfMappings) {
  // In the child the variable is set, so it runs the checks and then expects the full query to
  // fail with ERROR_FILE_NOT_FOUND.
  if (std::getenv("VIRTUAL_MEMORY_CHILD")) {
    ExpectCodeAndDataTold();
    MEMORY_BASIC_INFORMATION info{};
    EXPECT_EQ(VirtualQuery(&info, &info, sizeof info), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    return;
  }
  WithoutProcessMaps without;
  // The child inherits the variable; unsetting it afterwards keeps later tests in this process on
  // the parent's branch.
  setenv("VIRTUAL_MEMORY_CHILD", "1", 1);
  std::string out;
  EXPECT_EQ(RunProgram("winport_tests", {"--gtest_filter=VirtualMemory.CodeAndDataAreToldWithoutTheListOfMappings"},
                       &out),
            0)
      << out;
  unsetenv("VIRTUAL_MEMORY_CHILD");
  // An exit code of 0 could also come from a filter that matched no test, so the output must also
  // show that one test passed.
  EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

}  // namespace
