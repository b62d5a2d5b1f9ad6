/*
 * Checks the date and time conversions: day counts from 30 December 1899 with the time of day as
 * the fraction, the packed MS-DOS file date in two-second steps, the local clock, and milliseconds
 * since 1970 converted to local time, along with the errors each conversion raises for values out
 * of range.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"

namespace {

TEST(DateTime, EncodesDaysSinceTheEndOf1899) {
  // Day 0 is 30 December 1899, so 1 January 1900 is two days later.
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
  EXPECT_EQ(EncodeDate(1980, 1, 1), 29221.0);
  EXPECT_EQ(EncodeDate(2000, 2, 29), 36585.0);
  EXPECT_DOUBLE_EQ(EncodeTime(6, 0, 0, 0), 0.25);
  int y, m, d, h, n, s, ms;
  // 0.75 of a day past 29 February 2000 is 18:00 on that day.
  DecodeDate(36585.75, y, m, d);
  DecodeTime(36585.75, h, n, s, ms);
  EXPECT_EQ(y * 10000 + m * 100 + d, 20000229);
  EXPECT_EQ(h * 10000 + n * 100 + s, 180000);
  // Before the epoch the fraction still counts forward from midnight.
  DecodeDate(-1.25, y, m, d);
  DecodeTime(-1.25, h, n, s, ms);
  // -1.25 falls on day -1, 29 December 1899, and its .25 reads as 6:00.
  EXPECT_EQ(y * 10000 + m * 100 + d, 18991229);
  EXPECT_EQ(h, 6);
}

TEST(DateTime, RefusesInvalidDatesAndTimes) {
  // 2001 is not a leap year, and years above 9999 are refused as well.
  EXPECT_THROW(EncodeDate(2001, 2, 29), EConvertError);
  EXPECT_THROW(EncodeDate(2000, 13, 1), EConvertError);
  EXPECT_THROW(EncodeDate(2000, 0, 1), EConvertError);
  EXPECT_THROW(EncodeDate(10000, 1, 1), EConvertError);
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
  EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
  try {
    EncodeTime(0, 0, 60, 0);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Invalid argument to time encode");
  }
}

TEST(DateTime, FileDateRoundTripsInTwoSecondSteps) {
  const TDateTime t = EncodeDate(2023, 7, 14) + EncodeTime(13, 45, 31, 600);
  const uint32_t packed = DateTimeToFileDate(t);
  // The date word holds day 14, then month 7 from bit 5, then 43 years since 1980 from bit 9.
  EXPECT_EQ(packed >> 16, 14u + 7 * 32 + 43 * 512);
  // The time word holds 31 seconds halved and truncated to 15, then minute 45 from bit 5, then
  // hour 13 from bit 11; the 600 ms are dropped.
  EXPECT_EQ(packed & 0xFFFF, 15u + 45 * 32 + 13 * 2048);
  // Reading the word back therefore gives 13:45:30.
  EXPECT_DOUBLE_EQ(FileDateToDateTime(packed), EncodeDate(2023, 7, 14) + EncodeTime(13, 45, 30, 0));
  // Dates before 1980 or after 2107, the last year the year field holds, pack as 0, as does a
  // value far past any date.
  EXPECT_EQ(DateTimeToFileDate(EncodeDate(1979, 12, 31)), 0u);
  EXPECT_EQ(DateTimeToFileDate(EncodeDate(2108, 1, 1)), 0u);
  EXPECT_NE(DateTimeToFileDate(EncodeDate(2107, 12, 31)), 0u);
  EXPECT_EQ(DateTimeToFileDate(1e300), 0u);
}

TEST(DateTime, FileDateConversionErrors) {
  try {
    // A packed 0 holds day 0 and month 0, which is no valid date.
    FileDateToDateTime(0);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Invalid argument to date encode");
  }
  // Day 1, month 1, year 1980.
  const uint32_t date = 1 + 1 * 32;
  EXPECT_THROW(FileDateToDateTime(date << 16 | 24 << 11), EConvertError);        // hour 24
  EXPECT_THROW(FileDateToDateTime(date << 16 | 60 << 5), EConvertError);         // minute 60
  // 30 two-second units make 60 seconds; 29, or 58 seconds, is the largest that passes.
  EXPECT_THROW(FileDateToDateTime(date << 16 | 30), EConvertError);              // second 60
  EXPECT_THROW(FileDateToDateTime((date + 13 * 32 - 32) << 16), EConvertError);  // month 13
  EXPECT_NO_THROW(FileDateToDateTime(date << 16 | 29));
}

TEST(DateTime, NowIsTheLocalTime) {
  const time_t t = time(nullptr);
  tm local;
  localtime_r(&t, &local);
  const TDateTime expected = EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
                             EncodeTime(local.tm_hour, local.tm_min, local.tm_sec, 0);
  // Five seconds, as a fraction of a day, allows for the clock moving between the two readings.
  EXPECT_NEAR(Now(), expected, 5.0 / 86400);
}

// Moments past January 2038 (where a 32-bit time_t ends) keep their date and
// their milliseconds; the time zone moves them by whole quarters of an hour.
TEST(DateTime, MomentsPast2038ConvertToTheLocalTime) {
  const int64_t days = static_cast<int64_t>(EncodeDate(2040, 7, 1) - EncodeDate(1970, 1, 1));
  // Noon UTC on 1 July 2040 in milliseconds since 1970; adding 31250 ms gives 12:00:31.250.
  const int64_t noon = (days * 86400 + int64_t{12} * 3600) * 1000;
  const TDateTime local = UnixTimeToLocal(noon + 31250);
  // Fourteen hours either way covers the zone offset.
  EXPECT_NEAR(local, EncodeDate(2040, 7, 1) + EncodeTime(12, 0, 31, 250), 14.0 / 24);
  int hour, minute, second, millisecond;
  DecodeTime(local, hour, minute, second, millisecond);
  // Zone offsets are whole quarters of an hour, so the seconds and milliseconds arrive unchanged.
  EXPECT_EQ(second * 1000 + millisecond, 31250);
  EXPECT_NEAR(UnixTimeToLocal(-1) - UnixTimeToLocal(0), -1.0 / 86400000, 1e-9);
}

TEST(DateTime, MomentsTheDateCannotHoldRaise) {
  // One day past the start of year 10000 keeps the moment beyond 9999 in any time zone.
  const int64_t year10000 = int64_t{253402300800} * 1000 + 86400000;  // 2 January 10000, UTC
  EXPECT_THROW(UnixTimeToLocal(year10000), EConvertError);
  // The extremes of a 64-bit count raise too.
  EXPECT_THROW(UnixTimeToLocal(INT64_MAX), EConvertError);
  EXPECT_THROW(UnixTimeToLocal(INT64_MIN), EConvertError);
}

}  // namespace
