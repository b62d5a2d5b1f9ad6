// The clock and the time zone through the C library.
#include <time.h>

#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"

TDateTime UnixTimeToLocal(int64_t milliseconds) {
  int64_t seconds = milliseconds / 1000, millisecond = milliseconds % 1000;
  if (millisecond < 0) {
    --seconds;
    millisecond += 1000;
  }
  // A time_t narrower than the moment would wrap it to another one.
  const time_t moment = static_cast<time_t>(seconds);
  tm local;
  if (moment != seconds || !localtime_r(&moment, &local) || local.tm_year > 9999 - 1900)
    throw EConvertError(SDateEncodeError);
  return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
         EncodeTime(local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
                    static_cast<int>(millisecond));
}

TDateTime Now() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return UnixTimeToLocal(int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000);
}
