// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a window copies into its worker before every start.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/date_time.h"

namespace quarrix {

// How the search text is compared with a line's text (text_matcher.h).
struct MatchOptions {
  bool MatchCase = false;   // letters compared exactly
  bool Pattern = false;     // the text is a regular expression
  bool WholeWords = false;  // no letter, digit or '_' on either side of a match
  // How many lines a frame shows around its match (text_search.h): read
  // before it, and after it. Any number; the ring that holds the lines
  // before a match grows with LinesBefore.
  std::size_t LinesBefore = 4;
  std::size_t LinesAfter = 4;
};

struct SearchCriteria {
  std::string FileSpec;    // folder part and name mask, as typed
  std::string SearchText;  // empty: list only
  bool SearchSubDirs = false;
  bool UseDateTime = false;
  TDateTime RangeStart = 0;  // inclusive
  TDateTime RangeEnd = 0;    // inclusive
  MatchOptions Matching;
  // Only regular files of at least / at most this many bytes are listed or
  // searched; no bound: every entry, as always.
  std::optional<std::int64_t> MinSize;
  std::optional<std::int64_t> MaxSize;
  bool HiddenFolders = false;  // dot folders are entered too
  // Wildcard masks (wildcard_mask.h): a subfolder whose name matches one is
  // never entered.
  std::vector<std::string> SkipFolders;
  // Wildcard masks of entry names, beside the name mask: with any to
  // include, only an entry whose name matches one of them is listed or
  // searched; an entry whose name matches one to exclude never is.
  std::vector<std::string> IncludeNames;
  std::vector<std::string> ExcludeNames;
  bool OneFileSystem = false;  // no folder of another file system is entered
  // A descriptor open for reading (a front end's standard input) that a
  // text search reads as one file named FileSpec, in place of a walk; -1:
  // none, the walk as always.
  int InputDescriptor = -1;
};

}  // namespace quarrix
