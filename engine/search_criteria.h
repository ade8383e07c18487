// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a window copies into its worker before every start.
#include <string>

#include "engine/date_time.h"

namespace quarrix {

struct SearchCriteria {
  std::string FileSpec;    // folder part and name mask, as typed
  std::string SearchText;  // empty: list only
  bool SearchSubDirs = false;
  bool UseDateTime = false;
  TDateTime RangeStart = 0;  // inclusive
  TDateTime RangeEnd = 0;    // inclusive
};

}  // namespace quarrix
