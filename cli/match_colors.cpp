// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/match_colors.h"

#include <string_view>

namespace quarrix {

// Takes the colon-separated entries from left to right, and each usable ms= or mt= value replaces
// the one before it, so the last wins: "ms=32:mt=34" gives 34.
std::string MatchColorSequence(const char* grepColors) {
  std::string sgr = "01;31";
  std::string_view rest = grepColors != nullptr ? grepColors : "";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string_view entry = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (!entry.starts_with("ms=") && !entry.starts_with("mt=")) continue;
    const std::string_view value = entry.substr(3);
    // An empty value passes this test and leaves sgr empty.
    if (value.find_first_not_of("0123456789;") != std::string_view::npos) continue;
    sgr = value;
  }
  return sgr.empty() ? std::string() : "\033[" + sgr + "m";
}

}  // namespace quarrix
