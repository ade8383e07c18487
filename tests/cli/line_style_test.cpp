// SPDX-License-Identifier: GPL-3.0-or-later
// Colours and the escaping of control characters, in-process.
#include "cli/line_style.h"

#include <gtest/gtest.h>

namespace quarrix {
namespace {

// Checks each listed kind against its exact escape sequence. An empty Expected means that no
// sequence is given at all, as for context lines and the summary.
TEST(LineStyle, EachKindOfLineTakesTheWindowsColourAsATerminalHasIt) {
  struct Case {
    LineKind Kind;
    std::string_view Expected;
  };
  const std::vector<Case> cases = {
      {LineKind::DirectoryHeader, "\033[31m"},
      {LineKind::FileLine, "\033[1m"},
      {LineKind::FrameBegin, "\033[2;34m"},
      {LineKind::ContextLine, ""},
      {LineKind::MatchLine, "\033[34m"},
      {LineKind::FrameEnd, "\033[2;34m"},
      {LineKind::Summary, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColorSequence(c.Kind), c.Expected) << static_cast<int>(c.Kind);
  }
}

// A tab passes, but a line feed or carriage return is escaped, so one text cannot break or
// overwrite a line. On a UTF-8 terminal C2 9B is a C1 control and both its bytes are escaped,
// while C2 A0 lies just past the C1 range and is kept, as is a final C2 with no byte after it.
TEST(LineStyle, ControlBytesAreShownEscapedAndEverythingElseKept) {
  struct Case {
    std::string Text;
    ControlSet Controls;
    std::string Expected;
  };
  const std::vector<Case> cases = {
      {"plain\ttext", ControlSet::Utf8, "plain\ttext"},
      {"a\033[2Jb", ControlSet::Utf8, "a\\x1b[2Jb"},
      {"\033]2;owned\007", ControlSet::Utf8, "\\x1b]2;owned\\x07"},
      {"cr\rlf\n", ControlSet::Utf8, "cr\\x0dlf\\x0a"},
      {"del\x7f", ControlSet::Utf8, "del\\x7f"},
      {std::string("nul\0x", 5), ControlSet::Utf8, "nul\\x00x"},
      // C1 controls: UTF-8 encoded on a UTF-8 terminal, raw on an 8-bit one.
      {"csi\xc2\x9b"
       "2J",
       ControlSet::Utf8, "csi\\xc2\\x9b2J"},
      {"csi\x9b"
       "2J",
       ControlSet::EightBit, "csi\\x9b2J"},
      {"caf\xc3\xa9 \xc4\x85 \xc2\xa0", ControlSet::Utf8, "caf\xc3\xa9 \xc4\x85 \xc2\xa0"},
      {"latin \xe9\xa0", ControlSet::EightBit, "latin \xe9\xa0"},
      {"ends in \xc2", ControlSet::Utf8, "ends in \xc2"},
  };
  for (const Case& c : cases) {
    // The text already there shows that AppendEscaped adds to its target and neither clears nor
    // escapes what it held.
    std::string escaped = "kept:";
    AppendEscaped(escaped, c.Text, c.Controls);
    EXPECT_EQ(escaped, "kept:" + c.Expected);
  }
}

}  // namespace
}  // namespace quarrix
