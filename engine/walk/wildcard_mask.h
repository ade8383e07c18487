// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Name matching of the enumeration.
#include <string_view>

namespace quarrix {

// "*" matches any run (also an empty one) and "?" any one character; every
// other character matches itself, letters without regard to case by
// Unicode's simple case folding. Characters are UTF-8 sequences when the
// name and the mask are both well-formed UTF-8; otherwise they are single
// bytes and only ASCII letters fold, as the C library's matching does. "*.*"
// matches every name, also one without a dot; an empty mask matches nothing.
// Runs in time linear in name.size() * mask.size() at worst, never
// exponential, whatever the mask.
bool MatchesMask(std::string_view name, std::string_view mask);

}  // namespace quarrix
