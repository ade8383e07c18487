// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/command_line.h"

#include <getopt.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>

#include "cli/date_bound.h"

namespace quarrix {
namespace {

// Codes of the options that have no letter.
enum : int {
  kNoProgress = 256,
  kFormat,
  kTimeStyle,
  kColor,
  kFrom,
  kTo,
  kCaseSensitive,
  kSize,
  kExcludeDir,
  kInclude,
  kExclude,
  kStats,
  kHelp,
};

constexpr char kShortOptions[] =
    ":rsiql0hVEwHxj:A:B:C:";  // the leading ':' reports a missing argument apart

const option kLongOptions[] = {
    {"recursive", no_argument, nullptr, 'r'},
    // -s was these before it became grep's -s.
    {"subdirs", no_argument, nullptr, 'r'},
    {"subfolders", no_argument, nullptr, 'r'},
    {"ignore-case", no_argument, nullptr, 'i'},
    {"quiet", no_argument, nullptr, 'q'},
    {"silent", no_argument, nullptr, 'q'},
    {"no-progress", no_argument, nullptr, kNoProgress},
    // The option's name before -q became grep's quiet.
    {"quiet-status", no_argument, nullptr, kNoProgress},
    {"no-messages", no_argument, nullptr, 's'},
    {"no-filename", no_argument, nullptr, 'h'},
    {"format", required_argument, nullptr, kFormat},
    {"files-with-matches", no_argument, nullptr, 'l'},
    {"null", no_argument, nullptr, '0'},
    {"time-style", required_argument, nullptr, kTimeStyle},
    {"color", optional_argument, nullptr, kColor},
    {"colour", optional_argument, nullptr, kColor},
    {"from", required_argument, nullptr, kFrom},
    {"to", required_argument, nullptr, kTo},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, 'V'},
    // How TEXT is compared, and which files and folders the search goes through.
    {"case-sensitive", no_argument, nullptr, kCaseSensitive},
    {"regexp", no_argument, nullptr, 'E'},
    {"word-regexp", no_argument, nullptr, 'w'},
    {"size", required_argument, nullptr, kSize},
    {"hidden", no_argument, nullptr, 'H'},
    {"exclude-dir", required_argument, nullptr, kExcludeDir},
    // Each an exact name of its own, which getopt prefers to any longer
    // name it begins: --exclude is never taken for --exclude-dir.
    {"include", required_argument, nullptr, kInclude},
    {"exclude", required_argument, nullptr, kExclude},
    {"one-file-system", no_argument, nullptr, 'x'},
    {"stats", no_argument, nullptr, kStats},
    {"threads", required_argument, nullptr, 'j'},
    // How many lines a frame shows around its match, as in grep.
    {"after-context", required_argument, nullptr, 'A'},
    {"before-context", required_argument, nullptr, 'B'},
    {"context", required_argument, nullptr, 'C'},
    {nullptr, 0, nullptr, 0},
};

bool SameOption(const option& a, const option& b) {
  return a.has_arg == b.has_arg && a.flag == b.flag && a.val == b.val;
}

// The long options that a typed "--name" or "--name=value" may mean, as
// getopt_long decides: an exact name alone, else every option the prefix
// starts, where names for the same option count once.
std::vector<const option*> Candidates(std::string_view typed) {
  std::string_view name = typed.substr(2);
  name = name.substr(0, name.find('='));
  std::vector<const option*> found;
  for (const option* o = kLongOptions; o->name != nullptr; ++o) {
    if (name == o->name) return {o};
  }
  for (const option* o = kLongOptions; o->name != nullptr; ++o) {
    if (std::string_view(o->name).starts_with(name) &&
        (found.empty() || !SameOption(*found.front(), *o))) {
      found.push_back(o);
    }
  }
  return found;
}

std::string OptionName(std::string_view typed) {
  const std::vector<const option*> candidates = Candidates(typed);
  return candidates.empty() ? std::string(typed) : "--" + std::string(candidates.front()->name);
}

bool IsOptionCode(int code) {
  return code >= kNoProgress ||
         (code > 0 && std::string_view(kShortOptions + 1).find(static_cast<char>(code)) !=
                          std::string_view::npos);
}

// getopt_long's own messages, which it would print itself with opterr set.
// lastArg: the argument before optind, which is the long option in every
// case that names one (getopt has stepped past it).
[[noreturn]] void RejectOption(int code, int optionCode, std::string_view lastArg) {
  if (code == ':') {
    if (!lastArg.starts_with("--")) {  // -j at the end, alone or bundled (-rj)
      throw UsageError(std::string("option requires an argument -- '") +
                       static_cast<char>(optionCode) + "'");
    }
    throw UsageError("option '" + OptionName(lastArg) + "' requires an argument");
  }
  if (IsOptionCode(optionCode)) {  // a known option can only fail for an attached value
    throw UsageError("option '" + OptionName(lastArg) + "' doesn't allow an argument");
  }
  if (optionCode != 0) {
    throw UsageError(std::string("invalid option -- '") + static_cast<char>(optionCode) + "'");
  }
  const std::vector<const option*> candidates = Candidates(lastArg);
  if (candidates.size() > 1) {
    std::string message = "option '" + std::string(lastArg) + "' is ambiguous; possibilities:";
    for (const option* o : candidates) message += " '--" + std::string(o->name) + "'";
    throw UsageError(message);
  }
  throw UsageError("unrecognized option '" + std::string(lastArg) + "'");
}

[[noreturn]] void RejectArgument(std::string_view value, std::string_view option,
                                 std::string_view choices) {
  throw UsageError("invalid argument '" + std::string(value) + "' for --" + std::string(option) +
                   " (use " + std::string(choices) + ")");
}

ColorChoice ParseColorChoice(const char* when) {
  if (when == nullptr) return ColorChoice::Auto;
  const std::string_view choice(when);
  if (choice == "auto") return ColorChoice::Auto;
  if (choice == "always") return ColorChoice::Always;
  if (choice == "never") return ColorChoice::Never;
  RejectArgument(choice, "color", "auto, always or never");
}

OutputFormat ParseFormat(std::string_view format) {
  if (format == "window") return OutputFormat::Window;
  if (format == "grep") return OutputFormat::Grep;
  RejectArgument(format, "format", "window or grep");
}

TimeStyle ParseTimeStyle(std::string_view style) {
  if (style == "locale") return TimeStyle::Locale;
  if (style == "iso") return TimeStyle::Iso;
  RejectArgument(style, "time-style", "locale or iso");
}

// --size=[+-]N[kMG]: at least (+), at most (-) or exactly N bytes; k, M and
// G count 1024 bytes, 1024 k and 1024 M. Repeated, each sets its bound.
void TakeSize(SearchCriteria& criteria, std::string_view value) {
  std::string_view number = value;
  const char sign = !number.empty() && (number[0] == '+' || number[0] == '-') ? number[0] : '\0';
  if (sign != 0) number.remove_prefix(1);
  std::int64_t unit = 1;
  if (!number.empty()) {
    switch (number.back()) {
      case 'k':
      case 'K': unit = std::int64_t{1} << 10; break;
      case 'm':
      case 'M': unit = std::int64_t{1} << 20; break;
      case 'g':
      case 'G': unit = std::int64_t{1} << 30; break;
      default: break;
    }
    if (unit != 1) number.remove_suffix(1);
  }
  std::int64_t count = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), count);
  if (number.empty() || error != std::errc() || end != number.data() + number.size() || count < 0 ||
      count > std::numeric_limits<std::int64_t>::max() / unit) {
    RejectArgument(value, "size", "[+-]N with an optional k, M or G, such as +10k or -2M");
  }
  const std::int64_t bytes = count * unit;
  if (sign != '-') criteria.MinSize = bytes;
  if (sign != '+') criteria.MaxSize = bytes;
}

// More threads than this only share the same CPUs and files; a larger number
// is far more likely a typing mistake than a wish.
constexpr std::int64_t kMaxThreads = 1024;

std::size_t ParseThreads(std::string_view value) {
  std::int64_t count = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), count);
  if (value.empty() || error != std::errc() || end != value.data() + value.size() || count < 1 ||
      count > kMaxThreads) {
    RejectArgument(value, "threads", "a whole number from 1 to " + std::to_string(kMaxThreads));
  }
  return static_cast<std::size_t>(count);
}

// A frame's lines on one side of its match: any whole number, 0 included;
// one too large to count is as many as there can be.
std::size_t ParseContext(std::string_view value, std::string_view option) {
  const bool digits =
      !value.empty() && value.find_first_not_of("0123456789") == std::string_view::npos;
  if (!digits) RejectArgument(value, option, "a whole number of lines, 0 or more");
  std::size_t lines = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), lines);
  return error == std::errc() ? lines : std::numeric_limits<std::size_t>::max();
}

class Parser {
 public:
  explicit Parser(const std::vector<std::string>& args) {
    storage_.reserve(args.size() + 1);
    storage_.push_back("quarrix-find");
    storage_.insert(storage_.end(), args.begin(), args.end());
    for (std::string& arg : storage_) argv_.push_back(arg.data());
    argv_.push_back(nullptr);
  }

  CommandLine Parse() {
    const int argc = static_cast<int>(storage_.size());
    optind = 0;  // starts getopt afresh, also after an earlier parse
    opterr = 0;  // its messages come back as UsageError instead
    for (;;) {
      const int code = getopt_long(argc, argv_.data(), kShortOptions, kLongOptions, nullptr);
      if (code == -1) break;
      if (code == '?' || code == ':') RejectOption(code, optopt, argv_[optind - 1]);
      TakeOption(code, optarg);
      if (result_.ShowHelp || result_.ShowVersion) return result_;
    }
    TakeOperands(std::vector<std::string>(argv_.begin() + optind, argv_.begin() + argc));
    Check();
    return result_;
  }

 private:
  void TakeOption(int code, const char* value) {
    switch (code) {
      case 'r': result_.Criteria.SearchSubDirs = true; break;
      case 's': result_.NoMessages = true; break;
      case 'i':
        result_.Criteria.Matching.MatchCase = false;
        break;  // the last of -i and --case-sensitive counts
      case 'q': result_.Quiet = true; break;
      case 'l': result_.FilesWithMatches = true; break;
      case '0': result_.NullAfterPaths = true; break;
      case 'h': result_.NoFileNames = true; break;
      case kHelp: result_.ShowHelp = true; break;
      case kNoProgress: result_.NoProgress = true; break;
      case kFormat: result_.Format = ParseFormat(value); break;
      case kTimeStyle: result_.Times = ParseTimeStyle(value); break;
      case kColor: result_.Color = ParseColorChoice(value); break;
      case kFrom: from_ = ParseRangeBound(value, RangeSide::From); break;
      case kTo: to_ = ParseRangeBound(value, RangeSide::To); break;
      case 'V': result_.ShowVersion = true; break;
      case kCaseSensitive: result_.Criteria.Matching.MatchCase = true; break;
      case 'E': result_.Criteria.Matching.Pattern = true; break;
      case 'w': result_.Criteria.Matching.WholeWords = true; break;
      case kSize: TakeSize(result_.Criteria, value); break;
      case 'H': result_.Criteria.HiddenFolders = true; break;
      case kExcludeDir: result_.Criteria.SkipFolders.emplace_back(value); break;
      case kInclude: result_.Criteria.IncludeNames.emplace_back(value); break;
      case kExclude: result_.Criteria.ExcludeNames.emplace_back(value); break;
      case 'x': result_.Criteria.OneFileSystem = true; break;
      case kStats: result_.Stats = true; break;
      case 'j': result_.Threads = ParseThreads(value); break;
      case 'A': after_ = ParseContext(value, "after-context"); break;
      case 'B': before_ = ParseContext(value, "before-context"); break;
      case 'C': context_ = ParseContext(value, "context"); break;
    }
  }

  void TakeOperands(const std::vector<std::string>& operands) {
    if (operands.empty()) throw UsageError("missing file specification");
    if (operands.size() > 2) {
      throw UsageError("too many arguments, starting at '" + operands[2] +
                       "' (quote a FILESPEC with wildcards, and a TEXT with blanks)");
    }
    SearchCriteria& criteria = result_.Criteria;
    criteria.FileSpec = operands[0];
    if (operands.size() == 2) criteria.SearchText = operands[1];
    if (criteria.FileSpec == "-") {
      // A stream has no name, size or date to list: it can only be searched.
      if (criteria.SearchText.empty()) {
        throw UsageError("FILESPEC '-' reads standard input, which needs a TEXT to search for");
      }
      result_.StandardInput = true;
      criteria.FileSpec = kStandardInputName;
      criteria.InputDescriptor = STDIN_FILENO;
    }
    criteria.UseDateTime = from_ || to_;
    criteria.RangeStart = from_.value_or(kOpenRangeStart);
    criteria.RangeEnd = to_.value_or(kOpenRangeEnd);
    // As in grep, -A and -B say more than -C, in any order.
    MatchOptions& matching = criteria.Matching;
    matching.LinesBefore = before_.value_or(context_.value_or(matching.LinesBefore));
    matching.LinesAfter = after_.value_or(context_.value_or(matching.LinesAfter));
  }

  void Check() const {
    // A frame's lines have no path of their own to end with a NUL.
    const bool pathsOnly = result_.Criteria.SearchText.empty() || result_.FilesWithMatches ||
                           result_.Format == OutputFormat::Grep;
    if (result_.NullAfterPaths && !pathsOnly) {
      throw UsageError("option '--null' needs -l or --format=grep in a text search");
    }
  }

  std::vector<std::string> storage_;
  std::vector<char*> argv_;
  CommandLine result_;
  std::optional<TDateTime> from_;
  std::optional<TDateTime> to_;
  std::optional<std::size_t> after_;
  std::optional<std::size_t> before_;
  std::optional<std::size_t> context_;
};

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) { return Parser(args).Parse(); }

std::vector<std::string_view> LongOptionNames() {
  std::vector<std::string_view> names;
  for (const option* o = kLongOptions; o->name != nullptr; ++o) names.emplace_back(o->name);
  return names;
}

}  // namespace quarrix
