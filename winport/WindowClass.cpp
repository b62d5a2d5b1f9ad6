/*
 * Keeps a process-wide table of window classes keyed by instance handle and class name with ASCII
 * letters upper-cased, so "Edit" and "EDIT" under one instance collide. Every call takes the
 * table's one mutex. Registration copies the WNDCLASSA and its name and menu strings into an entry
 * the table owns, and GetClassInfoA hands out that copy.
 */
#include "winport/WindowClass.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "winport/Errors.h"
#include "winport/ProcessWide.h"

namespace {

struct Registered {
  WNDCLASSA Class;
  std::string Name;
  std::string MenuName;
};

using ClassKey = std::pair<HINSTANCE, std::string>;

struct ClassTable {
  std::mutex Lock;
  std::map<ClassKey, std::unique_ptr<Registered>> Classes;
  // Atoms are only handed out; they are not stored, and lookups go by name.
  ATOM Next = 0xC000;
};

// Only a to z are folded; a null name gives the empty key, which RegisterClassA never stores.
ClassKey KeyOf(HINSTANCE instance, LPCSTR name) {
  std::string folded(name ? name : "");
  for (char& c : folded)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return {instance, std::move(folded)};
}

}  // namespace

ATOM RegisterClassA(const WNDCLASSA* wndClass) {
  if (!wndClass || !wndClass->lpszClassName || !*wndClass->lpszClassName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  ClassTable& table = ProcessWide<ClassTable>();
  std::lock_guard<std::mutex> guard(table.Lock);
  // Inserting the key first both detects a duplicate and reserves the slot in one lookup.
  auto [it, added] = table.Classes.try_emplace(KeyOf(wndClass->hInstance, wndClass->lpszClassName));
  if (!added) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto entry = std::make_unique<Registered>(Registered{*wndClass, wndClass->lpszClassName,
                                                       wndClass->lpszMenuName ? wndClass->lpszMenuName : ""});
  // Points the copy at the entry's own strings, so the caller's strings need not outlive the call;
  // a null menu name stays null.
  entry->Class.lpszClassName = entry->Name.c_str();
  entry->Class.lpszMenuName = wndClass->lpszMenuName ? entry->MenuName.c_str() : nullptr;
  it->second = std::move(entry);
  ATOM atom = table.Next;
  // Counts from 0xC000 to 0xFFFF, then starts again at 0xC000.
  table.Next = table.Next == 0xFFFF ? 0xC000 : table.Next + 1;
  return atom;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance) {
  ClassTable& table = ProcessWide<ClassTable>();
  std::lock_guard<std::mutex> guard(table.Lock);
  if (table.Classes.erase(KeyOf(instance, className)) == 0) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  return TRUE;
}

BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* wndClass) {
  ClassTable& table = ProcessWide<ClassTable>();
  std::lock_guard<std::mutex> guard(table.Lock);
  // The structure copied out carries pointers into the stored entry, which UnregisterClassA frees.
  auto it = table.Classes.find(KeyOf(instance, className));
  if (it == table.Classes.end()) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  *wndClass = it->second->Class;
  return TRUE;
}
