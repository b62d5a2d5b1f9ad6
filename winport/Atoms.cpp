/*
 * Keeps one process-wide table of global atoms behind a single mutex. Each name, compared with
 * ASCII letters folded to upper case, maps to one number from 0xC000 up, with a reference count.
 * Adding a known name raises its count, and deleting lowers it; at zero the number and the name
 * are both dropped. Numbers are handed out in turn, so a freed one is not reused at once. Failures
 * set the last error and return 0, except a failed delete, which returns the atom it was given.
 */
#include "winport/Atoms.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "winport/Errors.h"
#include "winport/ProcessWide.h"

namespace {

constexpr ATOM kFirstAtom = 0xC000;
// The numbers from kFirstAtom through 0xFFFF: 0x10000 - 0xC000 = 0x4000.
constexpr size_t kAtomCount = 0x4000;
constexpr size_t kMaxName = 255;

struct Entry {
  std::string Name;  // as first added
  int References;
};

struct AtomTable {
  std::mutex Lock;
  std::map<ATOM, Entry> Atoms;
  std::map<std::string, ATOM> ByName;  // keyed by the name with ASCII letters in upper case
  ATOM Next = kFirstAtom;
};

std::string Folded(LPCSTR name) {
  std::string s(name);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The next free atom after the last one handed out, so that a deleted atom's
// number is not reused at once.
ATOM FreeAtom(AtomTable& table) {
  // At most one pass over the whole range; 0 means every number is in use.
  for (size_t tried = 0; tried < kAtomCount; ++tried) {
    ATOM atom = table.Next;
    // Wraps from 0xFFFF back to kFirstAtom rather than stepping out of the range.
    table.Next = table.Next == 0xFFFF ? kFirstAtom : static_cast<ATOM>(table.Next + 1);
    if (!table.Atoms.count(atom)) return atom;
  }
  return 0;
}

}  // namespace

ATOM GlobalAddAtomA(LPCSTR name) {
  if (!name || !*name || std::strlen(name) > kMaxName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  AtomTable& table = ProcessWide<AtomTable>();
  std::lock_guard<std::mutex> guard(table.Lock);
  const std::string key = Folded(name);
  auto it = table.ByName.find(key);
  if (it != table.ByName.end()) {
    // Adding "abc" after "ABC" returns the same atom with two references; the stored name stays
    // "ABC".
    ++table.Atoms[it->second].References;
    return it->second;
  }
  ATOM atom = FreeAtom(table);
  if (!atom) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  table.Atoms.emplace(atom, Entry{name, 1});
  table.ByName.emplace(key, atom);
  return atom;
}

ATOM GlobalDeleteAtom(ATOM atom) {
  AtomTable& table = ProcessWide<AtomTable>();
  std::lock_guard<std::mutex> guard(table.Lock);
  auto it = table.Atoms.find(atom);
  if (it == table.Atoms.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return atom;
  }
  if (--it->second.References == 0) {
    // Folds the stored name the same way as on adding, which gives back its ByName key.
    table.ByName.erase(Folded(it->second.Name.c_str()));
    table.Atoms.erase(it);
  }
  return 0;
}

ATOM GlobalFindAtomA(LPCSTR name) {
  AtomTable& table = ProcessWide<AtomTable>();
  std::lock_guard<std::mutex> guard(table.Lock);
  auto it = name ? table.ByName.find(Folded(name)) : table.ByName.end();
  if (it == table.ByName.end()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  return it->second;
}

UINT GlobalGetAtomNameA(ATOM atom, LPSTR buffer, int size) {
  AtomTable& table = ProcessWide<AtomTable>();
  std::lock_guard<std::mutex> guard(table.Lock);
  auto it = table.Atoms.find(atom);
  if (it == table.Atoms.end() || size <= 0) {
    SetLastError(it == table.Atoms.end() ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return 0;
  }
  // At most size - 1 bytes, so the terminator fits; with size 1 the buffer gets only the
  // terminator and 0 is returned.
  const size_t n = std::min(it->second.Name.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, it->second.Name.data(), n);
  buffer[n] = '\0';
  return static_cast<UINT>(n);
}
