/*
 * Maps message names, with ASCII letters upper-cased, to numbers from 0xC000 in a process-wide
 * table under one mutex; a repeated name gets its first number back.
 */
#include "winport/WindowMessage.h"

#include <map>
#include <mutex>
#include <string>

#include "winport/Errors.h"
#include "winport/ProcessWide.h"

namespace {

constexpr UINT kFirstMessage = 0xC000;
constexpr UINT kLastMessage = 0xFFFF;

std::string Folded(LPCSTR name) {
  std::string s(name);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

struct MessageTable {
  std::mutex Lock;
  std::map<std::string, UINT> Messages;
};

}  // namespace

UINT RegisterWindowMessageA(LPCSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  MessageTable& table = ProcessWide<MessageTable>();
  std::lock_guard<std::mutex> guard(table.Lock);
  // A new number is 0xC000 plus the entries already stored: the third distinct name gets 0xC002,
  // while the 16385th would get 0x10000 and is removed again.
  auto [it, added] = table.Messages.try_emplace(Folded(name), kFirstMessage + static_cast<UINT>(table.Messages.size()));
  if (added && it->second > kLastMessage) {
    table.Messages.erase(it);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  return it->second;
}
