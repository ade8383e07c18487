// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A command line that the shell may have spoiled before quarrix-find saw it.
// An unquoted mask that the shell expanded into two names gives a FILESPEC
// and a TEXT that both name files; grep's habit gives the search text first
// and the mask second. Either way the search still runs as given: the hint
// only says what the user probably meant.
#include <optional>
#include <string>

#include "engine/search_criteria.h"

namespace quarrix {

// The hint's text (without the program's name), or nothing.
std::optional<std::string> OperandHint(const SearchCriteria& criteria);

// A text search reads files of every date: a note that --from or --to was
// given in vain, or nothing.
std::optional<std::string> DateRangeNote(const SearchCriteria& criteria);

// For a search that found nothing: FILESPEC names a folder, which grep's
// and rg's habit takes as the place to search, while here it is a mask in
// the current folder. A note that says how to search inside, or nothing.
std::optional<std::string> FolderNote(const SearchCriteria& criteria);

// For a search whose FILESPEC matched nothing: TEXT names a folder, as when
// grep's order (TEXT first, then where) was given. A note with the order
// meant, or nothing.
std::optional<std::string> ReversedOperandsNote(const SearchCriteria& criteria);

}  // namespace quarrix
