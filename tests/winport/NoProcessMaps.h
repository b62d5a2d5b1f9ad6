// Test support: programs of this build started while an object of this class
// lives run as where /proc is missing: the shim NoProcessMaps, preloaded,
// refuses to open the process's list of mappings.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

class WithoutProcessMaps {
 public:
  WithoutProcessMaps() {
    Set(FPreload, "LD_PRELOAD", std::string(std::getenv("TARVIK_PROGRAMS")) + "/NoProcessMaps.so");
    // A program built with AddressSanitizer otherwise insists on its runtime
    // coming first.
    const char* asan = std::getenv("ASAN_OPTIONS");
    Set(FAsan, "ASAN_OPTIONS", std::string(asan ? asan : "") + ":verify_asan_link_order=0");
  }
  ~WithoutProcessMaps() {
    Restore(FPreload, "LD_PRELOAD");
    Restore(FAsan, "ASAN_OPTIONS");
  }
  WithoutProcessMaps(const WithoutProcessMaps&) = delete;
  WithoutProcessMaps& operator=(const WithoutProcessMaps&) = delete;

 private:
  static void Set(std::optional<std::string>& saved, const char* name, const std::string& value) {
    if (const char* old = std::getenv(name)) saved = old;
    setenv(name, value.c_str(), 1);
  }
  static void Restore(const std::optional<std::string>& saved, const char* name) {
    if (saved) {
      setenv(name, saved->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }

  std::optional<std::string> FPreload, FAsan;
};
