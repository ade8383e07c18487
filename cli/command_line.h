#pragma once
// The command line of quarrix-find: options, the file specification and the
// search text, turned into the criteria a search window would copy into its
// worker. Parsing is pure (no I/O), so every form can be tested in a table.
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/search_criteria.h"

namespace quarrix {

enum class ColorChoice { Auto, Always, Never };

struct CommandLine {
  SearchCriteria Criteria;
  ColorChoice Color = ColorChoice::Auto;
  bool QuietStatus = false;
  bool ShowHelp = false;
  bool ShowVersion = false;
};

// A malformed command line; what() is the one-line message for the user.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// args: the arguments after the program's name. Options may stand before,
// between or after the two operands, as GNU tools allow, until "--".
// Throws UsageError.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

}  // namespace quarrix
