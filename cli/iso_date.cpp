// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/iso_date.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "engine/date_time.h"
#include "engine/exception.h"

namespace quarrix {
namespace {

constexpr std::string_view kDateLabel = ", Date ";

// As the listing takes an entry's time: a link's target's, or the link's own
// when it dangles; local time in two-second steps.
bool ModificationFields(const std::string& path, FileTimeFields& fields) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0 && lstat(path.c_str(), &status) != 0) return false;
  std::tm local{};
  if (localtime_r(&status.st_mtime, &local) == nullptr) return false;
  fields = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     std::min(local.tm_sec, 59) & ~1};
  return true;
}

}  // namespace

std::string WithIsoDate(std::string_view fileLine, const std::string& path) {
  // The name may hold the label too; the date, in any locale, does not.
  const std::size_t label = fileLine.rfind(kDateLabel);
  FileTimeFields fields;
  if (label == std::string_view::npos || !ModificationFields(path, fields)) {
    return std::string(fileLine);
  }
  const std::string_view shown = fileLine.substr(label + kDateLabel.size());
  try {
    if (DateTimeText(FileTimeToDateTime(fields)) != shown) return std::string(fileLine);
  } catch (const Exception&) {
    return std::string(fileLine);
  }
  char iso[64];
  std::snprintf(iso, sizeof iso, "%04d-%02d-%02d %02d:%02d:%02d", fields.Year, fields.Month,
                fields.Day, fields.Hour, fields.Minute, fields.Second);
  return std::string(fileLine.substr(0, label + kDateLabel.size())) + iso;
}

}  // namespace quarrix
