// POSIX: code and data told apart from the dynamic loader's segments and a
// copy by the kernel, which need no /proc; the full query from /proc/self/maps.
#include "winport/VirtualMemory.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "winport/Errors.h"

namespace {

constexpr DWORD ERROR_BAD_LENGTH = 24;

uintptr_t PageSize() { return static_cast<uintptr_t>(sysconf(_SC_PAGESIZE)); }

// Whether an executable segment of a loaded module meets [Begin, End). The
// dynamic loader keeps the segments, so this needs no /proc.
struct CodeSearch {
  uintptr_t Begin, End;
  bool Found = false;
};

int SearchModuleCode(dl_phdr_info* module, size_t, void* data) {
  auto* search = static_cast<CodeSearch*>(data);
  const uintptr_t pageMask = PageSize() - 1;
  for (ElfW(Half) i = 0; i < module->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = module->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_X)) continue;
    // The pages that the segment shares at either end are mapped executable too.
    const uintptr_t start = module->dlpi_addr + segment.p_vaddr;
    if ((start & ~pageMask) < search->End && search->Begin < ((start + segment.p_memsz + pageMask) & ~pageMask)) {
      search->Found = true;
      return 1;
    }
  }
  return 0;
}

bool TouchesModuleCode(uintptr_t begin, uintptr_t end) {
  CodeSearch search{begin, end};
  dl_iterate_phdr(SearchModuleCode, &search);
  return search.Found;
}

// Whether the kernel can copy the bytes: where a touch would fault, it
// reports the fault instead.
bool CanRead(uintptr_t address, size_t size) {
  char buffer[256];
  for (size_t done = 0; done < size;) {
    const size_t n = std::min(size - done, sizeof buffer);
    iovec local{buffer, n}, remote{reinterpret_cast<void*>(address + done), n};
    if (process_vm_readv(getpid(), &local, 1, &remote, 1, 0) != static_cast<ssize_t>(n)) return false;
    done += n;
  }
  return true;
}

// The kernel's list of the process's mappings, one a line in address order;
// false with errno when it cannot be read.
bool ReadProcessMappings(std::string& text) {
  int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[16384];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, n);
  const int error = errno;
  close(fd);
  errno = error;
  return n == 0;
}

// One line of that list: "start-end perms offset major:minor inode [path]".
struct Mapping {
  uintptr_t Start, End;
  char Perms[4];
  unsigned long long Inode;
};

// Reads the line at text (a NUL-terminated list: every number read stops on
// the line); false for a line of another form.
bool ParseMapping(const char* text, Mapping& mapping) {
  char* at;
  mapping.Start = std::strtoull(text, &at, 16);
  if (at == text || *at != '-') return false;
  mapping.End = std::strtoull(at + 1, &at, 16);
  if (*at++ != ' ') return false;
  for (char& perm : mapping.Perms) {
    if (*at == '\0' || *at == '\n') return false;
    perm = *at++;
  }
  std::strtoull(at, &at, 16);  // offset
  std::strtoull(at, &at, 16);  // device major
  if (*at++ != ':') return false;
  std::strtoull(at, &at, 16);  // device minor
  mapping.Inode = std::strtoull(at, &at, 10);
  return true;
}

DWORD ProtectionOf(const char* perms) {
  const bool read = perms[0] == 'r', write = perms[1] == 'w', execute = perms[2] == 'x';
  if (execute) return write ? PAGE_EXECUTE_READWRITE : read ? PAGE_EXECUTE_READ : PAGE_EXECUTE;
  if (write) return PAGE_READWRITE;
  return read ? PAGE_READONLY : PAGE_NOACCESS;
}

}  // namespace

bool IsModuleCode(HMODULE module, const void* address) {
  Dl_info info;
  const uintptr_t at = reinterpret_cast<uintptr_t>(address);
  return module && dladdr(address, &info) && info.dli_fbase == module && TouchesModuleCode(at, at + 1);
}

bool IsReadableData(const void* address, size_t size) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(address);
  return size > 0 && at + size > at && !TouchesModuleCode(at, at + size) && CanRead(at, size);
}

SIZE_T VirtualQuery(const void* address, MEMORY_BASIC_INFORMATION* info, SIZE_T length) {
  if (length < sizeof *info) {
    SetLastError(ERROR_BAD_LENGTH);
    return 0;
  }
  std::string mappings;
  if (!ReadProcessMappings(mappings)) {
    SetLastError(ErrnoToWinError(errno));
    return 0;
  }
  const uintptr_t page = reinterpret_cast<uintptr_t>(address) & ~(PageSize() - 1);
  *info = {};
  info->BaseAddress = reinterpret_cast<void*>(page);
  info->State = MEM_FREE;
  info->Protect = PAGE_NOACCESS;
  info->RegionSize = 0 - page;  // free up to the end unless a mapping follows

  Mapping mapping;
  for (size_t line = 0; line < mappings.size() && ParseMapping(mappings.c_str() + line, mapping);) {
    const size_t end = mappings.find('\n', line);
    line = end == std::string::npos ? mappings.size() : end + 1;
    if (mapping.End <= page) continue;
    if (mapping.Start > page) {
      info->RegionSize = mapping.Start - page;
      break;
    }
    const DWORD protect = ProtectionOf(mapping.Perms);
    info->RegionSize = mapping.End - page;
    info->State = protect == PAGE_NOACCESS ? MEM_RESERVE : MEM_COMMIT;
    info->Protect = protect == PAGE_NOACCESS ? 0 : protect;
    Dl_info module;
    if (dladdr(address, &module) && module.dli_fbase) {
      info->Type = MEM_IMAGE;
      info->AllocationBase = module.dli_fbase;
      info->AllocationProtect = PAGE_EXECUTE_WRITECOPY;
    } else {
      info->Type = mapping.Inode ? MEM_MAPPED : MEM_PRIVATE;
      info->AllocationBase = reinterpret_cast<void*>(mapping.Start);
      info->AllocationProtect = protect;
    }
    break;
  }
  return sizeof *info;
}
