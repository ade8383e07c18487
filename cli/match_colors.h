// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The colour of the matched text inside a line that holds it, as grep colours
// it: bold red unless GREP_COLORS says otherwise with ms= (or mt=).
#include <string>

namespace quarrix {

// The escape sequence that starts a match, from a GREP_COLORS value (null:
// unset). Empty when the value turns the highlight off (ms= with nothing).
// A value with anything but digits and ';' is passed over, so that the
// variable cannot send other controls to the terminal.
std::string MatchColorSequence(const char* grepColors);

}  // namespace quarrix
