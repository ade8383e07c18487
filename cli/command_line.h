// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line of quarrix-find: options, the file specification and the
// search text, turned into the criteria a search window would copy into its
// worker, and the choices of how the terminal shows the result. Parsing reads
// no files and writes no messages, so every form can be tested in a table.
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/search_criteria.h"

namespace quarrix {

enum class ColorChoice { Auto, Always, Never };

// What the lines on standard output look like.
enum class OutputFormat {
  Window,  // the search window's lines
  Grep,    // path:line:text and path-line-text; a listing gives one path per line
};

enum class TimeStyle { Locale, Iso };

struct CommandLine {
  SearchCriteria Criteria;
  ColorChoice Color = ColorChoice::Auto;
  OutputFormat Format = OutputFormat::Window;
  bool FilesWithMatches = false;  // -l: the path of each file with a match
  bool NullAfterPaths = false;    // -0: a NUL after each path instead of its usual ending
  bool Quiet = false;             // -q: no output at all, the exit status only
  bool NoProgress = false;
  bool NoMessages = false;   // -s: no message about what could not be opened
  bool NoFileNames = false;  // -h: grep's lines without their path
  bool Stats = false;        // what was passed over, after the summary
  // FILESPEC "-": standard input is searched, as one file of this name.
  bool StandardInput = false;
  TimeStyle Times = TimeStyle::Locale;
  // -j: how many threads a text search runs, its worker included; none
  // leaves the worker's own choice, one per CPU the process may use.
  std::optional<std::size_t> Threads;
  bool ShowHelp = false;
  bool ShowVersion = false;
};

// A malformed command line; what() is the one-line message for the user.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// args: the arguments after the program's name. GNU getopt rules: options
// may stand before, between or after the two operands until "--", long
// options may be abbreviated to any unambiguous prefix, and short ones
// bundled. Throws UsageError with GNU getopt's wording.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The name standard input goes by in the output, as grep names it.
inline constexpr char kStandardInputName[] = "(standard input)";

// Every long option's name, without the dashes: what shell completions offer.
std::vector<std::string_view> LongOptionNames();

}  // namespace quarrix
