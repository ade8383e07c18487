#pragma once
// How a pane line looks on a terminal: its colour as ANSI escape sequences,
// and its control characters made visible so that a file name or a line of a
// file cannot move the cursor, retitle the window or reprogram the terminal.
#include <string>
#include <string_view>

#include "engine/text_attributes.h"

namespace quarrix {

// The sequence that starts a line in these attributes: the pane's colour
// (red, blue, navy as dim blue; black as the terminal's own colour) and bold
// for a size above the pane's default size. Empty when the line is plain.
std::string ColorSequence(const TextAttributes& attributes, int defaultSize);

// Ends what ColorSequence started.
inline constexpr std::string_view kColorReset = "\033[0m";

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
