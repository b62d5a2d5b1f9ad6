// How the engine library KivEngine.dll publishes its engine, for the loader
// that binds it (KivEngineUtils.h) and for the engine library itself.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/KivEngineIntf.h"
#include "rtl/Format.h"
#include "rtl/Object.h"
#include "winport/Module.h"
#include "winport/WindowClass.h"

// How the engine library publishes its engine: at load it registers a window
// class named by KivEngineClassName under its own module handle, and the
// class's window-procedure field carries the engine. In the current revision
// it carries an entry, which sets *Engine (nil on entry) to a counted
// reference; in the older it carries an IKivEngine reference itself, one that
// the library holds until it unloads.
using KivEngineEntryProc = void (*)(IKivEngine** Engine);

inline constexpr const char* KivEngineEntryName = "quarnsimpleplatform";

// "com.velmora.shares.<entry>.<module><process>": each number in upper-case
// hexadecimal at the full width of its type, zero-padded.
inline std::string KivEngineClassName(HMODULE Module, const std::string& EntryName) {
  return Format("com.velmora.shares.%s.%.*llX%.8X", EntryName, static_cast<int>(2 * sizeof(HMODULE)),
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(Module)), GetCurrentProcessId());
}

// The engine library's side, for an engine of class T: Publish at load
// registers the class under the handle of the module that holds this code,
// Withdraw at unload removes it. Called at load and unload only.
template <class T>
class TKivEnginePublication {
 public:
  // A counted reference to a new engine, for the loader that binds the
  // library. A library may specialize it for its T; one that hands out nil
  // breaks the contract and is refused as not started.
  static IKivEngine* NewEngine() { return IntfPtr<IKivEngine>(New<T>()).Detach(); }

  static void Publish() {
    const std::string name = KivEngineClassName(Module(), KivEngineEntryName);
    WNDCLASSA wndClass{};
    wndClass.lpfnWndProc = Carried();
    wndClass.hInstance = Module();
    wndClass.lpszClassName = name.c_str();
    RegisterClassA(&wndClass);
  }

  static void Withdraw() {
    UnregisterClassA(KivEngineClassName(Module(), KivEngineEntryName).c_str(), Module());
    Drop();
  }

 private:
  static HMODULE Module() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&Publish), &module);
    return module;
  }

#ifdef TARVIK_OLDER_VARIANT
  // The engine, made at load; its reference goes at unload.
  static WNDPROC Carried() {
    Engine = NewEngine();
    return reinterpret_cast<WNDPROC>(static_cast<void*>(Engine));
  }
  static void Drop() {
    if (IKivEngine* engine = std::exchange(Engine, nullptr)) engine->_Release();
  }
  static inline IKivEngine* Engine = nullptr;
#else
  // The entry, which makes an engine for each library wrapper that binds it.
  static WNDPROC Carried() { return reinterpret_cast<WNDPROC>(reinterpret_cast<void (*)()>(&Entry)); }
  static void Drop() {}
  static void Entry(IKivEngine** Engine) { *Engine = NewEngine(); }
#endif
};
