#include "cli/command_line.h"

#include <optional>
#include <string_view>

#include "cli/date_bound.h"

namespace quarrix {
namespace {

ColorChoice ParseColorChoice(std::string_view when) {
  if (when == "auto") return ColorChoice::Auto;
  if (when == "always") return ColorChoice::Always;
  if (when == "never") return ColorChoice::Never;
  throw UsageError("invalid argument '" + std::string(when) +
                   "' for --color (use auto, always or never)");
}

class Parser {
 public:
  explicit Parser(const std::vector<std::string>& args) : args_(args) {}

  CommandLine Parse() {
    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (next_ = 0; next_ < args_.size();) {
      const std::string& arg = args_[next_++];
      if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
        operands.push_back(arg);
      } else if (arg == "--") {
        optionsEnded = true;
      } else if (arg[1] == '-') {
        LongOption(arg);
      } else {
        ShortOptions(arg);
      }
      if (result_.ShowHelp || result_.ShowVersion) return result_;
    }
    if (operands.empty()) throw UsageError("missing file specification");
    if (operands.size() > 2) {
      throw UsageError("too many arguments, starting at '" + operands[2] +
                       "' (quote a FILESPEC with wildcards, and a TEXT with blanks)");
    }
    result_.Criteria.FileSpec = operands[0];
    if (operands.size() == 2) result_.Criteria.SearchText = operands[1];
    SearchCriteria& criteria = result_.Criteria;
    criteria.UseDateTime = from_ || to_;
    criteria.RangeStart = from_.value_or(kOpenRangeStart);
    criteria.RangeEnd = to_.value_or(kOpenRangeEnd);
    return result_;
  }

 private:
  void LongOption(const std::string& arg) {
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    std::optional<std::string> attached;
    if (equals != std::string::npos) attached = arg.substr(equals + 1);

    if (name == "--color" || name == "--colour") {
      result_.Color = attached ? ParseColorChoice(*attached) : ColorChoice::Auto;
      return;
    }
    if (name == "--from" || name == "--to") {
      const std::string when = attached ? *attached : TakeValue(name);
      if (name == "--from") {
        from_ = ParseRangeBound(when, RangeSide::From);
      } else {
        to_ = ParseRangeBound(when, RangeSide::To);
      }
      return;
    }
    bool* flag = nullptr;
    if (name == "--subdirs") flag = &result_.Criteria.SearchSubDirs;
    if (name == "--quiet-status") flag = &result_.QuietStatus;
    if (name == "--help") flag = &result_.ShowHelp;
    if (name == "--version") flag = &result_.ShowVersion;
    if (flag == nullptr) throw UsageError("unrecognized option '" + name + "'");
    if (attached) throw UsageError("option '" + name + "' doesn't allow an argument");
    *flag = true;
  }

  void ShortOptions(const std::string& arg) {
    for (std::size_t i = 1; i < arg.size(); ++i) {
      switch (arg[i]) {
        case 's': result_.Criteria.SearchSubDirs = true; break;
        case 'q': result_.QuietStatus = true; break;
        case 'h': result_.ShowHelp = true; return;
        default:
          throw UsageError(std::string("invalid option -- '") + arg[i] + "'");
      }
    }
  }

  std::string TakeValue(const std::string& name) {
    if (next_ >= args_.size()) throw UsageError("option '" + name + "' requires an argument");
    return args_[next_++];
  }

  const std::vector<std::string>& args_;
  std::size_t next_ = 0;
  CommandLine result_;
  std::optional<TDateTime> from_;
  std::optional<TDateTime> to_;
};

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  return Parser(args).Parse();
}

}  // namespace quarrix
