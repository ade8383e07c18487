// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/iso_date.h"

#include <cstdio>

namespace quarrix {

std::string WithIsoDate(std::string_view fileLine, const LineOrigin& origin) {
  // DateAt may equal the line's length, which appends the time; otherwise the ISO text takes the
  // place of everything from DateAt on.
  if (origin.DateAt > fileLine.size() || !origin.Modified) return std::string(fileLine);
  const FileTimeFields& time = *origin.Modified;
  char iso[64];
  std::snprintf(iso, sizeof iso, "%04d-%02d-%02d %02d:%02d:%02d", time.Year, time.Month, time.Day,
                time.Hour, time.Minute, time.Second);
  return std::string(fileLine.substr(0, origin.DateAt)) + iso;
}

}  // namespace quarrix
