// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TDateTime: days since 30 December 1899, the fraction the time of day.
// Every TDateTime (picker values and file times alike) is built by
// EncodeDateTime, so that a file time equal to a bound compares equal.
#include <ctime>
#include <string>

#include "engine/walk/search_rec.h"

namespace quarrix {

using TDateTime = double;

// Throws Exception when a field is out of range: month not 1..12, day 0 or
// past the month's end, hour > 23, minute > 59, second > 59.
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second);

// A file's time (seconds since the epoch, as a status call gives it) as
// local-time fields at two-second steps; all zero, which no conversion
// takes, when the C library cannot convert it.
FileTimeFields LocalTimeFields(std::time_t seconds);

// The entry's modification time; throws Exception on an invalid field.
TDateTime FileTimeToDateTime(const FileTimeFields& time);

// The fields of a TDateTime, to the nearest second. Throws Exception for a
// value that is no date at all (not finite, or far beyond any year).
FileTimeFields DecodeDateTime(TDateTime value);

// The date in the locale's short date format (%x); unless the time of day is
// exactly midnight, a blank and the time in the long time format (%X).
std::string DateTimeText(TDateTime value);

// Takes LC_TIME from the environment. Call once at start-up, before any
// worker runs: the C library's locale is process-wide.
void UseEnvironmentTimeLocale();

}  // namespace quarrix
