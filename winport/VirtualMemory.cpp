#include "winport/VirtualMemory.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <string>

#include "winport/Errors.h"

namespace {

constexpr DWORD ERROR_BAD_LENGTH = 24;

// The kernel's list of the process's mappings, one a line in address order.
std::string ProcessMappings() {
  std::string text;
  int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[16384];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  close(fd);
  return text;
}

DWORD ProtectionOf(const char* perms) {
  const bool read = perms[0] == 'r', write = perms[1] == 'w', execute = perms[2] == 'x';
  if (execute) return write ? PAGE_EXECUTE_READWRITE : read ? PAGE_EXECUTE_READ : PAGE_EXECUTE;
  if (write) return PAGE_READWRITE;
  return read ? PAGE_READONLY : PAGE_NOACCESS;
}

}  // namespace

SIZE_T VirtualQuery(const void* address, MEMORY_BASIC_INFORMATION* info, SIZE_T length) {
  if (length < sizeof *info) {
    SetLastError(ERROR_BAD_LENGTH);
    return 0;
  }
  const uintptr_t pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t page = reinterpret_cast<uintptr_t>(address) & ~(pageSize - 1);
  *info = {};
  info->BaseAddress = reinterpret_cast<void*>(page);
  info->State = MEM_FREE;
  info->Protect = PAGE_NOACCESS;
  info->RegionSize = 0 - page;  // free up to the end unless a mapping follows

  const std::string mappings = ProcessMappings();
  auto nextLine = [&](size_t line) {
    const size_t end = mappings.find('\n', line);
    return end == std::string::npos ? mappings.size() : end + 1;
  };
  for (size_t line = 0; line < mappings.size(); line = nextLine(line)) {
    uintptr_t start, end;
    char perms[5];
    unsigned long long inode;
    if (std::sscanf(mappings.c_str() + line, "%" SCNxPTR "-%" SCNxPTR " %4s %*x %*s %llu", &start, &end, perms,
                    &inode) != 4)
      break;
    if (end <= page) continue;
    if (start > page) {
      info->RegionSize = start - page;
      break;
    }
    const DWORD protect = ProtectionOf(perms);
    info->RegionSize = end - page;
    info->State = protect == PAGE_NOACCESS ? MEM_RESERVE : MEM_COMMIT;
    info->Protect = protect == PAGE_NOACCESS ? 0 : protect;
    Dl_info module;
    if (dladdr(address, &module) && module.dli_fbase) {
      info->Type = MEM_IMAGE;
      info->AllocationBase = module.dli_fbase;
      info->AllocationProtect = PAGE_EXECUTE_WRITECOPY;
    } else {
      info->Type = inode ? MEM_MAPPED : MEM_PRIVATE;
      info->AllocationBase = reinterpret_cast<void*>(start);
      info->AllocationProtect = protect;
    }
    break;
  }
  return sizeof *info;
}
