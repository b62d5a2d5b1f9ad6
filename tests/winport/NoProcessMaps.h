// Test support: programs of this build started while an object of this class
// lives run as where /proc is missing: the shim NoProcessMaps, preloaded,
// refuses to open the process's list of mappings.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

class WithoutProcessMaps {
  // An environment variable set while the object lives.
  class Variable {
   public:
    Variable(const char* name, const std::string& value) : FName(name) {
      if (const char* old = std::getenv(name)) FOld = old;
      setenv(name, value.c_str(), 1);
    }
    ~Variable() { FOld ? setenv(FName, FOld->c_str(), 1) : unsetenv(FName); }
    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;

   private:
    const char* FName;
    std::optional<std::string> FOld;
  };
  static std::string Value(const char* name) { return std::getenv(name) ? std::getenv(name) : ""; }

  Variable FPreload{"LD_PRELOAD", Value("TARVIK_PROGRAMS") + "/NoProcessMaps.so"};
  // A program built with AddressSanitizer otherwise insists on its runtime
  // coming first.
  Variable FAsan{"ASAN_OPTIONS", Value("ASAN_OPTIONS") + ":verify_asan_link_order=0"};
};
