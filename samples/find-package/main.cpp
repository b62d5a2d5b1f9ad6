// Loads the installed Tarvik library with the platform's own loader and
// prints how many rate libraries are installed. What it takes from the
// library, an exception included, is gone before the library is unloaded.
#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "RateIntf/Tarvik.h"

namespace {

#ifdef _WIN32
HMODULE Load(const char* file) { return LoadLibraryA(file); }
TGetTarviks Find(HMODULE library) {
  return reinterpret_cast<TGetTarviks>(reinterpret_cast<void (*)()>(GetProcAddress(library, GetTarviksName)));
}
void Unload(HMODULE library) { FreeLibrary(library); }
#else
void* Load(const char* file) { return dlopen(file, RTLD_NOW | RTLD_LOCAL); }
TGetTarviks Find(void* library) { return reinterpret_cast<TGetTarviks>(dlsym(library, GetTarviksName)); }
void Unload(void* library) { dlclose(library); }
#endif

// The number of installed libraries, or -1 after printing what the library
// raised.
int CountLibraries(TGetTarviks getTarviks) {
  try {
    IntfPtr<IRateBQs> catalogue;
    getTarviks(catalogue);
    return catalogue->Count();
  } catch (const Exception& e) {  // caught by class: the class library is shared
    std::printf("error: %s\n", e.Message().c_str());
    return -1;
  }
}

}  // namespace

int main() {
  auto library = Load(TARVIK_LIBRARY);
  if (!library) return 2;
  const TGetTarviks getTarviks = Find(library);
  const int count = getTarviks ? CountLibraries(getTarviks) : -1;
  Unload(library);
  if (count < 0) return 1;
  std::printf("%d\n", count);
  return 0;
}
