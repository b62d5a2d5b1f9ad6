/*
 * Keeps a per-thread last-error code and maps errno values to Windows error codes and those codes
 * to message texts. Callers usually store ErrnoToWinError(errno) through SetLastError.
 * FormatMessageA turns a code back into text through WinErrorText.
 */
#include "winport/Errors.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace {
// Being thread_local, each thread reads only the code it set itself. A thread that never set one
// reads ERROR_SUCCESS.
thread_local DWORD lastError = ERROR_SUCCESS;
}

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD error) { lastError = error; }

DWORD ErrnoToWinError(int error) {
  switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    // The added bit keeps the errno recoverable: an errno of 5 without a case here becomes
    // 0x20000005, and WinErrorText strips the bit again.
    default: return 0x20000000u | static_cast<DWORD>(error);  // an errno without a Windows peer
  }
}

const char* WinErrorText(DWORD error) {
  switch (error) {
    case ERROR_SUCCESS: return "The operation completed successfully.";
    case ERROR_FILE_NOT_FOUND: return "The system cannot find the file specified.";
    case ERROR_PATH_NOT_FOUND: return "The system cannot find the path specified.";
    case ERROR_ACCESS_DENIED: return "Access is denied.";
    case ERROR_INVALID_HANDLE: return "The handle is invalid.";
    case ERROR_NOT_ENOUGH_MEMORY: return "Not enough storage is available to process this command.";
    case ERROR_INVALID_DATA: return "The data is invalid.";
    case ERROR_SHARING_VIOLATION:
      return "The process cannot access the file because it is being used by another process.";
    case ERROR_FILE_EXISTS: return "The file exists.";
    case ERROR_INVALID_PARAMETER: return "The parameter is incorrect.";
    case ERROR_ALREADY_EXISTS: return "Cannot create a file when that file already exists.";
    case ERROR_MORE_DATA: return "More data is available.";
    case ERROR_NO_MORE_ITEMS: return "No more data is available.";
    // A code carrying the errno bit yields strerror's text for that errno. Any other unlisted code
    // yields the generic text.
    default: return (error & 0x20000000u) ? std::strerror(static_cast<int>(error & ~0x20000000u)) : "Unknown error.";
  }
}

// Only FORMAT_MESSAGE_FROM_SYSTEM with a buffer is served; source, language and arguments are
// ignored. The text gets a CR LF ending, and the answer is its length without the NUL.
DWORD FormatMessageA(DWORD flags, const void*, DWORD messageId, DWORD, LPSTR buffer, DWORD size, va_list*) {
  if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || !buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::string text = std::string(WinErrorText(messageId)) + "\r\n";
  // The size must also hold the NUL. A 24-character text plus CR LF is 26 characters, so it needs
  // a size of at least 27.
  if (text.size() >= size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}
