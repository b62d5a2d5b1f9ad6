// The clock and the time zone through the system's 64-bit file times, which
// the C library's 32-bit time_t of the 32-bit build would wrap in 2038.
#include <windows.h>

#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"

namespace {

// 1 January 1970 in file time: 100-nanosecond steps since 1 January 1601.
constexpr int64_t kUnixEpochMs = 11644473600000;
constexpr int64_t kTicksPerMs = 10000;

}  // namespace

TDateTime UnixTimeToLocal(int64_t milliseconds) {
  if (milliseconds < -kUnixEpochMs || milliseconds > INT64_MAX / kTicksPerMs - kUnixEpochMs)
    throw EConvertError(SDateEncodeError);
  const uint64_t ticks = static_cast<uint64_t>(milliseconds + kUnixEpochMs) * kTicksPerMs;
  const FILETIME moment{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME utc, local;
  if (!FileTimeToSystemTime(&moment, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
    throw EConvertError(SDateEncodeError);
  return EncodeDate(local.wYear, local.wMonth, local.wDay) +
         EncodeTime(local.wHour, local.wMinute, local.wSecond, local.wMilliseconds);
}

TDateTime Now() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const int64_t ticks = static_cast<int64_t>(uint64_t{now.dwHighDateTime} << 32 | now.dwLowDateTime);
  return UnixTimeToLocal(ticks / kTicksPerMs - kUnixEpochMs);
}
