// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/date_time.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <ctime>

#include "engine/exception.h"

namespace quarrix {

FileTimeFields LocalTimeFields(std::time_t seconds) {
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return {};  // left invalid: conversion reports it
  FileTimeFields fields;
  fields.Year = local.tm_year + 1900;
  fields.Month = local.tm_mon + 1;
  fields.Day = local.tm_mday;
  fields.Hour = local.tm_hour;
  fields.Minute = local.tm_min;
  // Two-second resolution; a leap second (60) stays within the minute.
  fields.Second = std::min(local.tm_sec, 59) & ~1;
  return fields;
}

namespace {

// Days since 1 January 1970 in the proleptic Gregorian calendar, valid for
// every year (the era arithmetic keeps negative years exact).
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

struct CivilDate {
  std::int64_t year;
  int month;
  int day;
};

CivilDate CivilFromDays(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  return {year, month, day};
}

constexpr std::int64_t kUnixDayOfDateTimeZero = -25569;  // 30 December 1899
constexpr int kSecondsPerDay = 86400;
// Beyond this many days the year no longer fits the fields (about 270 million years).
constexpr double kLargestDayCount = 1e11;

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

void CheckRange(int value, int lowest, int highest, const char* field) {
  if (value < lowest || value > highest) {
    throw Exception("Invalid " + std::string(field) + " " + std::to_string(value) + ": must be " +
                    std::to_string(lowest) + " to " + std::to_string(highest));
  }
}

std::string Format(const char* format, const std::tm& fields) {
  std::string text(64, '\0');
  while (true) {
    const std::size_t length = std::strftime(text.data(), text.size(), format, &fields);
    if (length > 0) {
      text.resize(length);
      return text;
    }
    // Zero means "did not fit" or an empty result; no locale needs this much.
    if (text.size() >= 4096) return {};
    text.resize(text.size() * 4);
  }
}

}  // namespace

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second) {
  CheckRange(month, 1, 12, "month");
  CheckRange(day, 1, DaysInMonth(year, month), "day");
  CheckRange(hour, 0, 23, "hour");
  CheckRange(minute, 0, 59, "minute");
  CheckRange(second, 0, 59, "second");
  const std::int64_t days = DaysFromCivil(year, month, day) - kUnixDayOfDateTimeZero;
  const int secondOfDay = (hour * 60 + minute) * 60 + second;
  // Days plus fraction also before 1899: values then keep the order of time,
  // which is what comparisons against a range need.
  return static_cast<double>(days) + static_cast<double>(secondOfDay) / kSecondsPerDay;
}

TDateTime FileTimeToDateTime(const FileTimeFields& time) {
  return EncodeDateTime(time.Year, time.Month, time.Day, time.Hour, time.Minute, time.Second);
}

FileTimeFields DecodeDateTime(TDateTime value) {
  if (!std::isfinite(value) || std::fabs(value) > kLargestDayCount) {
    throw Exception("Invalid date value");
  }
  const double wholeDays = std::floor(value);
  std::int64_t days = static_cast<std::int64_t>(wholeDays);
  // value - floor(value) is exact; only the scaling rounds, and to the nearest
  // second, so 13:29:59.9999999 reads as 13:30:00 and a hair before midnight
  // as the next day's 00:00:00.
  std::int64_t secondOfDay = std::llround((value - wholeDays) * kSecondsPerDay);
  if (secondOfDay >= kSecondsPerDay) {
    secondOfDay -= kSecondsPerDay;
    ++days;
  }
  const CivilDate date = CivilFromDays(days + kUnixDayOfDateTimeZero);
  FileTimeFields fields;
  fields.Year = static_cast<int>(date.year);
  fields.Month = date.month;
  fields.Day = date.day;
  fields.Hour = static_cast<int>(secondOfDay / 3600);
  fields.Minute = static_cast<int>(secondOfDay / 60 % 60);
  fields.Second = static_cast<int>(secondOfDay % 60);
  return fields;
}

std::string DateTimeText(TDateTime value) {
  const FileTimeFields fields = DecodeDateTime(value);
  const std::int64_t unixDay = DaysFromCivil(fields.Year, fields.Month, fields.Day);
  std::tm calendar{};
  calendar.tm_year = fields.Year - 1900;
  calendar.tm_mon = fields.Month - 1;
  calendar.tm_mday = fields.Day;
  calendar.tm_hour = fields.Hour;
  calendar.tm_min = fields.Minute;
  calendar.tm_sec = fields.Second;
  // Some locales' formats name the weekday or the day of the year.
  calendar.tm_wday = static_cast<int>(((unixDay + 4) % 7 + 7) % 7);  // 1 Jan 1970 was a Thursday
  calendar.tm_yday = static_cast<int>(unixDay - DaysFromCivil(fields.Year, 1, 1));
  calendar.tm_isdst = -1;

  std::string text = Format("%x", calendar);
  if (fields.Hour != 0 || fields.Minute != 0 || fields.Second != 0) {
    text += ' ';
    text += Format("%X", calendar);
  }
  return text;
}

void UseEnvironmentTimeLocale() { std::setlocale(LC_TIME, ""); }

}  // namespace quarrix
