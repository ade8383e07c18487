// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Calendar fields for tests that date files.
#include <ctime>

namespace quarrix::testing {

// The fields of a calendar time, for mktime (local) or timegm (UTC); the
// daylight-saving flag is left for the C library to work out.
inline std::tm CalendarTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  fields.tm_isdst = -1;
  return fields;
}

}  // namespace quarrix::testing
