// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a pane line looks on a terminal: its colour as ANSI escape sequences,
// and its control characters made visible so that a file name or a line of a
// file cannot move the cursor, retitle the window or reprogram the terminal.
#include <string>
#include <string_view>

#include "engine/window_port.h"

namespace quarrix {

// The sequence that starts a line of this kind, in the window's colours as a
// terminal has them: folder headers red, file lines bold (the window shows
// them larger), frame begin and end dim blue, lines that hold the text blue.
// Empty for a plain line.
std::string_view ColorSequence(LineKind kind);

// Ends what ColorSequence started.
inline constexpr std::string_view kColorReset = "\033[0m";

// Back to the start of the line, and the line emptied: what draws and
// erases the progress line.
inline constexpr std::string_view kReturnAndClear = "\r\033[K";

// Which bytes a terminal may take as controls.
enum class ControlSet {
  // C0 (bar TAB) and DEL, plus C1 as UTF-8 encodes it (C2 80..C2 9F).
  Utf8,
  // C0 (bar TAB) and DEL, plus the raw bytes 80..9F, which an 8-bit
  // terminal reads as C1 controls (9B is a CSI).
  EightBit,
};

// Appends text to out with every control byte of the set written as \xHH.
void AppendEscaped(std::string& out, std::string_view text, ControlSet controls);

// The set that fits the character set of the user's environment (LC_CTYPE,
// looked up without changing the process's locale).
ControlSet ControlSetOfEnvironment();

}  // namespace quarrix
