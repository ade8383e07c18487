// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How each pane line the worker writes becomes bytes on standard output: the
// window's own lines, grep's lines, or paths alone. A form goes by each
// line's kind and origin; only the window's form prints the text as it is.
#include <memory>
#include <string>
#include <string_view>

#include "cli/command_line.h"
#include "cli/line_style.h"
#include "engine/text/text_matcher.h"
#include "engine/window_port.h"

namespace quarrix {

// How text reaches standard output: in colour or not, and with its control
// characters made visible when the output is a terminal.
struct LinePainter {
  bool Color = false;
  bool Escape = false;
  ControlSet Controls = ControlSet::Utf8;

  // With colour: what finds the matches inside a line that holds the text
  // (null: none to mark), and the sequence that marks them (match_colors.h).
  const TextMatcher* Matcher = nullptr;
  std::string MatchColor;
  // Appends text in color (a ColorSequence; empty for none).
  void Append(std::string& out, std::string_view text, std::string_view color) const;
  // The same for a line that holds the text, whose file's text starts at
  // textAt: each match in it is marked in MatchColor.
  void AppendMatchLine(std::string& out, std::string_view text, std::size_t textAt,
                       std::string_view color) const;
};

class OutputForm {
 public:
  virtual ~OutputForm() = default;
  // Appends what the pane line becomes, its ending included; nothing for a
  // line the form leaves out. One line at a time, in the worker's order.
  virtual void Append(std::string& out, std::string_view text, LineKind kind,
                      const LineOrigin& origin) = 0;
};

// The form the command line asks for.
std::unique_ptr<OutputForm> MakeOutputForm(const CommandLine& commandLine,
                                           const LinePainter& painter);

// The forms themselves, each in its own file.
// isoDates: a listing's dates as YYYY-MM-DD HH:MM:SS.
std::unique_ptr<OutputForm> MakeWindowForm(const LinePainter& painter, bool isoDates);
// nullAfterPath: a NUL between path and line number in place of ':' or '-';
// withPaths false: no path at all, the line number first.
std::unique_ptr<OutputForm> MakeGrepForm(const LinePainter& painter, bool nullAfterPath,
                                         bool withPaths);
// The path of each file or folder once, at the first line of kind namedBy
// about it, followed by terminator.
std::unique_ptr<OutputForm> MakePathForm(const LinePainter& painter, LineKind namedBy,
                                         char terminator);

}  // namespace quarrix
