#include "QuarnCommon/Source/QuarnGridThemes.h"

#include <cstring>

TQuarnGridThemeServices* TQuarnGridThemeServices::FInstance = nullptr;
HMODULE ThemeLibrary = nullptr;
bool ThemeLibraryLoaded = false;

TQuarnGridThemeServices::TQuarnGridThemeServices() : FOwned1(New<TObject>()), FOwned2(New<TObject>()) {}

TQuarnGridThemeServices* TQuarnGridThemeServices::NewInstance() {
  if (!FInstance) {
    auto* made = new TQuarnGridThemeServices();
    made->AfterConstruction();
    FInstance = made;
  }
  return FInstance;
}

template <>
TQuarnGridThemeServices* New<TQuarnGridThemeServices>() {
  return TQuarnGridThemeServices::NewInstance();
}

void TQuarnGridThemeServices::ReleaseInstance() {
  FreeAndNil(FInstance);
}

void TQuarnGridThemeServices::ClearInstance() { FInstance = nullptr; }

// The first owned object goes before the second, against their member order.
TQuarnGridThemeServices::~TQuarnGridThemeServices() {
  DeleteGdiObject();
  FOwned1.reset();
  FOwned2.reset();
}

void TQuarnGridThemeServices::DeleteGdiObject() {
  if (FGdiObject) DeleteObject(FGdiObject);
  FGdiObject = nullptr;
}

// Not inlined: GCC 12 takes the global allocation it would see inside and the
// class's own deallocation for a mismatched pair.
[[gnu::noinline]] void* TQuarnGridThemeServices::operator new(size_t size) {
  void* p = ::operator new(size);
  std::memset(p, 0, size);
  return p;
}

void TQuarnGridThemeServices::operator delete(void* p) {
  // An instance forgotten by ClearInstance must not take a newer one along.
  const bool current = FInstance == p;
  ::operator delete(p);
  if (current) FInstance = nullptr;
}

void QuarnGridThemesInitialize() { TQuarnGridThemeServices::ClearInstance(); }

void QuarnGridThemesFinalize() {
  TQuarnGridThemeServices::ReleaseInstance();
  if (ThemeLibraryLoaded && ThemeLibrary) FreeLibrary(ThemeLibrary);
}
