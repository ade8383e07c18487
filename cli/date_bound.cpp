// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/date_bound.h"

#include <array>
#include <string>

#include "cli/command_line.h"
#include "engine/exception.h"

namespace quarrix {
namespace {

// Reads exactly `digits` decimal digits at text[at]; -1 when any is missing.
int ReadNumber(std::string_view text, std::size_t at, std::size_t digits) {
  // The length is checked before any character is read, so a field running past the end gives -1
  // instead of an index out of range.
  if (at + digits > text.size()) return -1;
  int value = 0;
  for (std::size_t i = at; i < at + digits; ++i) {
    // A sign or a blank fails here too, so "+5" is no two-digit number.
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

[[noreturn]] void RejectBound(std::string_view text, RangeSide side) {
  const char* option = side == RangeSide::From ? "--from" : "--to";
  throw UsageError(std::string("invalid date for ") + option + ": '" + std::string(text) +
                   "' (expected YYYY-MM-DD, YYYY-MM-DD HH:MM or YYYY-MM-DD HH:MM:SS)");
}

}  // namespace

TDateTime ParseRangeBound(std::string_view text, RangeSide side) {
  // Positions of the separators in "YYYY-MM-DD HH:MM:SS".
  constexpr std::size_t kDateLength = 10, kMinuteLength = 16, kSecondLength = 19;
  // Other lengths stop here, which keeps the fixed positions below inside text: 7 is the highest
  // separator at length 10, 13 at length 16 and 16 at length 19.
  if (text.size() != kDateLength && text.size() != kMinuteLength && text.size() != kSecondLength) {
    RejectBound(text, side);
  }
  const bool closesDay = side == RangeSide::To;
  const int year = ReadNumber(text, 0, 4);
  const int month = ReadNumber(text, 5, 2);
  const int day = ReadNumber(text, 8, 2);
  // Defaults for what the text omits: with To, "2024-03-01" stays at 23:59:59, while "2024-03-01
  // 10:15" replaces hour and minute and keeps second 59.
  int hour = closesDay ? 23 : 0;
  int minute = closesDay ? 59 : 0;
  int second = closesDay ? 59 : 0;
  bool wellFormed = text[4] == '-' && text[7] == '-';
  if (text.size() >= kMinuteLength) {
    wellFormed = wellFormed && text[10] == ' ' && text[13] == ':';
    hour = ReadNumber(text, 11, 2);
    minute = ReadNumber(text, 14, 2);
  }
  if (text.size() == kSecondLength) {
    wellFormed = wellFormed && text[16] == ':';
    second = ReadNumber(text, 17, 2);
  }
  const std::array fields{year, month, day, hour, minute, second};
  // A single -1 from ReadNumber spoils the whole bound; defaulted fields are never negative.
  for (const int field : fields) wellFormed = wellFormed && field >= 0;
  // Year 0 has no place in the proleptic calendar the conversion counts in.
  if (!wellFormed || year < 1) RejectBound(text, side);
  try {
    // Only digits were checked so far, so month 13 gets this far; an Exception from the conversion
    // becomes the same UsageError as a wrong form.
    return EncodeDateTime(year, month, day, hour, minute, second);
  } catch (const Exception&) {
    RejectBound(text, side);
  }
}

}  // namespace quarrix
