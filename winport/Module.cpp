/*
 * Maps module calls onto the dynamic loader. A module is named by the base address of its loaded
 * image, as dladdr reports it, not by the dlopen handle. A process-wide table maps each base to
 * its loader handle and to a count of LoadLibraryA calls. FreeLibrary closes the library only when
 * that count reaches zero, and GetProcAddress resolves names only in libraries that are in the
 * table. File names are converted with NativeFileName on the way in and with Utf8ToGbk on the way
 * out.
 */
#include "winport/Module.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "winport/Codepage.h"
#include "winport/Errors.h"
#include "winport/Files.h"
#include "winport/ProcessWide.h"

namespace {

constexpr LONG ERROR_BAD_EXE_FORMAT = 193;
constexpr LONG ERROR_PROC_NOT_FOUND = 127;

// The dynamic loader's handle of each library loaded here, with the number of
// LoadLibraryA calls not yet matched by FreeLibrary.
struct Loaded {
  void* Handle;
  int References;
};
struct ModuleTable {
  std::mutex Lock;
  std::map<HMODULE, Loaded> Modules;
};

HMODULE BaseOf(const void* address) {
  Dl_info info;
  if (!dladdr(address, &info)) return nullptr;
  // Answers the base address of the loaded object that contains address, or null when the address
  // lies in no loaded object.
  return info.dli_fbase;
}

HMODULE BaseOfHandle(void* handle) {
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map) return nullptr;
  // The link map's dynamic-section address lies inside the library itself, so its dladdr base
  // names the same image as the handle.
  return BaseOf(map->l_ld);
}

std::string ProgramFileName() {
  std::string name(256, '\0');
  for (;;) {
    // readlink writes no terminator, and a result that fills the whole buffer may have been cut
    // short. So the buffer is doubled and the read tried again.
    ssize_t n = readlink("/proc/self/exe", name.data(), name.size());
    if (n < 0) return {};
    if (static_cast<size_t>(n) < name.size()) return name.substr(0, n);
    name.resize(name.size() * 2);
  }
}

HMODULE ProgramModule() {
  // Worked out once, on first use. dlopen(nullptr) yields the main program, so its base is what
  // callers must pass to mean the executable.
  static HMODULE program = BaseOfHandle(dlopen(nullptr, RTLD_NOW));
  return program;
}

}  // namespace

HMODULE LoadLibraryA(LPCSTR fileName) {
  const std::string native = NativeFileName(fileName);
  void* handle = dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // If the file exists but could not be loaded, the error is ERROR_BAD_EXE_FORMAT. If it does
    // not exist, the error is ERROR_MOD_NOT_FOUND.
    SetLastError(access(native.c_str(), F_OK) == 0 ? ERROR_BAD_EXE_FORMAT : ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  HMODULE module = BaseOfHandle(handle);
  ModuleTable& table = ProcessWide<ModuleTable>();
  std::lock_guard<std::mutex> guard(table.Lock);
  // The first load of a library keeps its handle. Later loads of the same base only raise
  // References.
  auto [it, added] = table.Modules.try_emplace(module, Loaded{handle, 0});
  ++it->second.References;
  if (!added) dlclose(handle);  // the loader counts once per library here; we count the calls
  return module;
}

BOOL FreeLibrary(HMODULE module) {
  void* handle;
  {
    ModuleTable& table = ProcessWide<ModuleTable>();
    std::lock_guard<std::mutex> guard(table.Lock);
    auto it = table.Modules.find(module);
    if (it == table.Modules.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    // While LoadLibraryA calls are still unmatched, the library stays loaded and the call answers
    // TRUE.
    if (--it->second.References > 0) return TRUE;
    handle = it->second.Handle;
    table.Modules.erase(it);
  }
  // Outside the lock: the library's unload code may call back into winport.
  return dlclose(handle) == 0 ? TRUE : FALSE;
}

BOOL GetModuleHandleExA(DWORD flags, LPCSTR address, HMODULE* module) {
  *module = nullptr;
  // Only the from-address form is supported, and the module is found by the address's containing
  // image.
  if (!(flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *module = BaseOf(address);
  if (!*module) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  return TRUE;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
  std::string native;
  // A null module, or the main program's base, answers the executable's path from /proc/self/exe.
  if (!module || module == ProgramModule()) {
    native = ProgramFileName();
  } else {
    Dl_info info;
    // Only an exact image base is accepted, so an address inside a library is not taken for a
    // module.
    if (dladdr(module, &info) && info.dli_fbase == module && info.dli_fname) native = info.dli_fname;
  }
  if (native.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  if (size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  const std::string name = Utf8ToGbk(native);
  // A name that fits is copied with its terminator, and its length without the terminator is
  // answered. Otherwise size-1 bytes plus a terminator are copied and size is answered. For
  // example, a 10-byte name with size 8 gives 7 characters and returns 8.
  if (name.size() < size) {
    std::memcpy(fileName, name.c_str(), name.size() + 1);
    return static_cast<DWORD>(name.size());
  }
  std::memcpy(fileName, name.data(), size - 1);
  fileName[size - 1] = '\0';
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return size;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
  void* handle = nullptr;
  {
    ModuleTable& table = ProcessWide<ModuleTable>();
    std::lock_guard<std::mutex> guard(table.Lock);
    auto it = table.Modules.find(module);
    if (it != table.Modules.end()) handle = it->second.Handle;
  }
  // dlsym runs outside the table lock. Only modules loaded through LoadLibraryA are looked up, so
  // any other module gets ERROR_INVALID_HANDLE.
  void* address = handle ? dlsym(handle, procName) : nullptr;
  if (!address) SetLastError(handle ? ERROR_PROC_NOT_FOUND : ERROR_INVALID_HANDLE);
  return reinterpret_cast<FARPROC>(address);
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }
// gettid gives the kernel's thread id, which is different for each thread of the process.
DWORD GetCurrentThreadId() { return static_cast<DWORD>(gettid()); }
