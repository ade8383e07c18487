// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The --from and --to values: a local date with an optional time of day.
#include <string_view>

#include "engine/date_time.h"

namespace quarrix {

enum class RangeSide { From, To };

// Accepts YYYY-MM-DD, YYYY-MM-DD HH:MM and YYYY-MM-DD HH:MM:SS. Missing
// fields close the bound inclusively on its own side: a date alone is the
// day's first second for From and its last for To, and HH:MM likewise takes
// second 0 or 59. Throws UsageError on any other form or an impossible date.
TDateTime ParseRangeBound(std::string_view text, RangeSide side);

// Bounds for a side the user left open: below and above every file time.
inline constexpr TDateTime kOpenRangeStart = -1.0e9;
inline constexpr TDateTime kOpenRangeEnd = 1.0e9;

}  // namespace quarrix
