// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/date_time.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <string>

#include "engine/exception.h"

namespace quarrix {
namespace {

// Plain ints that nothing checks, so a row can also hold fields that are no date, such as month 13
// or hour -1.
struct Moment {
  int year, month, day, hour, minute, second;
};

std::string Describe(const Moment& m) {
  return std::to_string(m.year) + "-" + std::to_string(m.month) + "-" + std::to_string(m.day) +
         " " + std::to_string(m.hour) + ":" + std::to_string(m.minute) + ":" +
         std::to_string(m.second);
}

TDateTime Encode(const Moment& m) {
  return EncodeDateTime(m.year, m.month, m.day, m.hour, m.minute, m.second);
}

// Each field has its own EXPECT, so one wrong decode shows all the fields that differ, not just
// the first.
void ExpectFields(const FileTimeFields& fields, const Moment& m) {
  EXPECT_EQ(fields.Year, m.year);
  EXPECT_EQ(fields.Month, m.month);
  EXPECT_EQ(fields.Day, m.day);
  EXPECT_EQ(fields.Hour, m.hour);
  EXPECT_EQ(fields.Minute, m.minute);
  EXPECT_EQ(fields.Second, m.second);
}

TEST(DateTime, EncodesDaysSince30December1899PlusTheFractionOfTheDay) {
  struct Case {
    Moment moment;
    TDateTime expected;
  };
  // Days and fraction add up: 1 March 1900 is 2 for 1 January plus 31 and 28 days, so 61. 20:08:07
  // is 20 * 3600 + 8 * 60 + 7 = 72487 seconds of 86400. 18:00 on 29 December 1899 is -1 + 0.75 =
  // -0.25.
  const Case cases[] = {
      {{1899, 12, 30, 0, 0, 0}, 0.0},
      {{1899, 12, 31, 12, 0, 0}, 1.5},
      {{1900, 1, 1, 0, 0, 0}, 2.0},
      {{1900, 3, 1, 0, 0, 0}, 61.0},  // 1900 has no 29 February
      {{2000, 2, 29, 0, 0, 0}, 36585.0},
      {{2000, 3, 1, 0, 0, 0}, 36586.0},
      {{2000, 9, 10, 20, 8, 7}, 36779.0 + 72487.0 / 86400.0},  // 36779.83897...
      {{2001, 1, 5, 13, 30, 0}, 36896.5625},
      {{2001, 1, 5, 23, 59, 59}, 36896.0 + 86399.0 / 86400.0},
      {{1970, 1, 1, 0, 0, 0}, 25569.0},
      {{9999, 12, 31, 0, 0, 0}, 2958465.0},
      // Before 1899 the fraction still adds, so values keep the order of time.
      {{1899, 12, 29, 18, 0, 0}, -0.25},
      {{1601, 1, 1, 0, 0, 0}, -109205.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.moment));
    EXPECT_DOUBLE_EQ(Encode(c.moment), c.expected);
    // Decodes the value written in the table, not what Encode returned, so that errors which
    // cancel each other in a round trip still show.
    ExpectFields(DecodeDateTime(c.expected), c.moment);
  }
}

// The pickers' stored start value carries milliseconds; it reads as the second
// it lies in, and encoding that second lands within the same second.
TEST(DateTime, StoredPickerValueIsTenSeptember2000At200807) {
  // The fraction times 86400 is about 72487.116, so the value lies 0.116 seconds after 20:08:07.
  const TDateTime stored = 36779.83897125;
  ExpectFields(DecodeDateTime(stored), {2000, 9, 10, 20, 8, 7});
  EXPECT_NEAR(EncodeDateTime(2000, 9, 10, 20, 8, 7), stored, 0.5 / 86400.0);
}

// Floating error must never turn a second into its neighbour: every second of
// a day, at dates small and large, reads back exactly.
TEST(DateTime, EverySecondOfADayReadsBackExactly) {
  // A day with negative values, an everyday one, and one near 2958465, where neighbouring doubles
  // lie about 40 microseconds apart and rounding has the least room.
  const Moment days[] = {{1899, 12, 29, 0, 0, 0}, {2000, 9, 10, 0, 0, 0}, {9999, 12, 31, 0, 0, 0}};
  for (const Moment& day : days) {
    SCOPED_TRACE(Describe(day));
    for (int second = 0; second < 86400; ++second) {
      const Moment m{day.year, day.month, day.day, second / 3600, second / 60 % 60, second % 60};
      const FileTimeFields fields = DecodeDateTime(Encode(m));
      // Year and month need no look of their own: a slip across midnight already changes the day.
      if (fields.Hour != m.hour || fields.Minute != m.minute || fields.Second != m.second ||
          fields.Day != m.day) {
        ADD_FAILURE() << "second " << second << " read back wrong";
        // One report per day is enough; without the break a systematic error could print 86400 of
        // them. The next day is still tried.
        break;
      }
    }
  }
}

TEST(DateTime, DecodesToTheNearestSecond) {
  // A tenth of this is 0.05 seconds, far nearer to the whole second than to either neighbour.
  const TDateTime halfSecond = 0.5 / 86400.0;
  ExpectFields(DecodeDateTime(36896.5625 - halfSecond / 10), {2001, 1, 5, 13, 30, 0});
  ExpectFields(DecodeDateTime(36896.5625 + halfSecond / 10), {2001, 1, 5, 13, 30, 0});
  // Rounding has to carry into the date: just under 36897 is still 5 January, and cutting the
  // fraction off would give 23:59:59 of that day.
  ExpectFields(DecodeDateTime(36897.0 - halfSecond / 10), {2001, 1, 6, 0, 0, 0});
}

TEST(DateTime, EachInvalidFieldThrows) {
  // Apart from the all-zero row, each row breaks a single field, so no other check can throw in
  // its place. 29 February fails in 2001 and also in 1900, a century year that 400 does not
  // divide.
  const Moment invalid[] = {
      {2001, 0, 1, 0, 0, 0},  {2001, 13, 1, 0, 0, 0}, {2001, 1, 0, 0, 0, 0},
      {2001, 1, 32, 0, 0, 0}, {2001, 4, 31, 0, 0, 0}, {2001, 2, 29, 0, 0, 0},
      {1900, 2, 29, 0, 0, 0}, {2001, 1, 1, 24, 0, 0}, {2001, 1, 1, -1, 0, 0},
      {2001, 1, 1, 0, 60, 0}, {2001, 1, 1, 0, -1, 0}, {2001, 1, 1, 0, 0, 60},
      {2001, 1, 1, 0, 0, -2}, {0, 0, 0, 0, 0, 0},
  };
  for (const Moment& m : invalid) {
    SCOPED_TRACE(Describe(m));
    EXPECT_THROW(Encode(m), Exception);
    // The same fields go through the second way in, which must refuse them too.
    const FileTimeFields fields{m.year, m.month, m.day, m.hour, m.minute, m.second};
    EXPECT_THROW(FileTimeToDateTime(fields), Exception);
  }
  // The accepted side of the same limits: 2000 is a leap year because 400 divides it, and 23:59:59
  // is the last time of a day.
  for (const Moment& m : {Moment{2000, 2, 29, 0, 0, 0}, Moment{2004, 2, 29, 23, 59, 59},
                          Moment{1979, 12, 31, 0, 0, 58}}) {
    SCOPED_TRACE(Describe(m));
    EXPECT_NO_THROW(Encode(m));
  }
}

TEST(DateTime, MessageNamesTheFieldAndItsValue) {
  try {
    EncodeDateTime(2001, 13, 1, 0, 0, 0);
    FAIL() << "no exception";
  } catch (const Exception& error) {
    const std::string message = error.what();
    // Looks only for the field's name and the value, so the rest of the wording may change.
    EXPECT_NE(message.find("month"), std::string::npos) << message;
    EXPECT_NE(message.find("13"), std::string::npos) << message;
  }
}

TEST(DateTime, ValuesThatAreNoDateThrow) {
  for (const TDateTime value :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300}) {
    // NaN compares false with every bound, so a check for "too small or too large" alone would let
    // it pass. 1e300 is finite but fits no integer day count.
    EXPECT_THROW(DecodeDateTime(value), Exception) << value;
  }
}

// The C library's locale is process-wide: pin it for the test, restore it after.
class DateTimeTextInCLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    // A null locale only asks for the current name. The text is copied because a later setlocale
    // may overwrite the C library's buffer.
    saved_ = std::setlocale(LC_TIME, nullptr);
    ASSERT_NE(std::setlocale(LC_TIME, "C"), nullptr);
  }
  void TearDown() override { std::setlocale(LC_TIME, saved_.c_str()); }

 private:
  std::string saved_;
};

TEST_F(DateTimeTextInCLocale, ShowsTheTimeUnlessItIsExactlyMidnight) {
  struct Case {
    TDateTime value;
    const char* text;
  };
  // Midnight is judged after rounding: 1e-9 of a day is about 86 microseconds, so the value just
  // before 6 January shows that date with no time, while one second past midnight shows it.
  const Case cases[] = {
      {EncodeDateTime(2001, 1, 5, 0, 0, 0), "01/05/01"},  // nothing after the date
      {EncodeDateTime(2001, 1, 5, 13, 30, 0), "01/05/01 13:30:00"},
      {EncodeDateTime(2000, 9, 10, 20, 8, 7), "09/10/00 20:08:07"},
      {EncodeDateTime(2001, 1, 5, 0, 0, 1), "01/05/01 00:00:01"},
      {EncodeDateTime(2001, 1, 6, 0, 0, 0) - 1e-9, "01/06/01"},  // rounds to midnight
      {EncodeDateTime(1969, 7, 20, 20, 17, 40), "07/20/69 20:17:40"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DateTimeText(c.value), c.text);
  }
}

}  // namespace
}  // namespace quarrix
