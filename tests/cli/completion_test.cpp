// SPDX-License-Identifier: GPL-3.0-or-later
// The shell completions and the man page against the parser's own option
// table, so that none of them falls behind; and the bash and fish
// completions run in their shells (zsh's is only parsed: driving its
// completion system takes a terminal session).
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>

#include "cli/command_line.h"
#include "tests/cli/program_run.h"
#include "tests/support/temp_tree.h"

namespace quarrix::testing {
namespace {

const std::string kCompletions = QUARRIX_COMPLETIONS_DIR;
const std::string kBash = kCompletions + "/quarrix-find.bash";
const std::string kZsh = kCompletions + "/_quarrix-find";
const std::string kFish = kCompletions + "/quarrix-find.fish";

std::string Contents(const std::string& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// name occurs as a whole option: not as the start of a longer one.
bool Mentions(const std::string& text, const std::string& name) {
  for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
    const std::size_t after = at + name.size();
    if (after == text.size() || (!std::isalnum(static_cast<unsigned char>(text[after])) &&
                                 text[after] != '-' && text[after] != '\\')) {
      return true;
    }
  }
  return false;
}

// "--no-progress" as roff writes it: "\-\-no\-progress".
std::string InRoff(const std::string& option) {
  std::string escaped;
  for (const char c : option) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
  return escaped;
}

TEST(Completions, OfferEveryLongOptionAndTheManPageDescribesIt) {
  const std::string bash = Contents(kBash), zsh = Contents(kZsh), fish = Contents(kFish);
  const std::string man = Contents(QUARRIX_MAN_PAGE);
  for (const std::string_view name : LongOptionNames()) {
    const std::string option = "--" + std::string(name);
    SCOPED_TRACE(option);
    EXPECT_TRUE(Mentions(bash, option));
    EXPECT_TRUE(Mentions(zsh, option));
    EXPECT_TRUE(Mentions(fish, "-l " + std::string(name)));
    EXPECT_TRUE(Mentions(man, InRoff(option)));
  }
}

// words: the command line so far, the word under completion last, split as
// bash splits it (at '=' too); run in workingDir with bash-completion loaded,
// as an interactive shell has it. The offers come sorted, as bash shows
// them: file names stand in the order the folder yields them, which differs
// from one file system to another.
std::string BashCompletes(const std::vector<std::string>& words, const std::string& workingDir) {
  std::string line, list;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const bool joined = i == 0 || words[i] == "=" || words[i - 1] == "=";
    line += (joined ? "" : " ") + words[i];
    list += "'" + words[i] + "' ";
  }
  const std::string script = "source /usr/share/bash-completion/bash_completion; source '" + kBash +
                             "'; COMP_LINE='" + line + "'; COMP_POINT=${#COMP_LINE}; COMP_WORDS=(" +
                             list + "); COMP_CWORD=" + std::to_string(words.size() - 1) +
                             "; _quarrix_find; printf '%s\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort";
  return RunTool({"bash", "-c", script + " 2>/dev/null"}, workingDir);
}

TEST(Completions, BashCompletesOptionsAndTheirValues) {
  struct Case {
    std::vector<std::string> Words;
    std::string Offered;
  };
  TempTree tree;
  tree.AddFile("my dir/a.txt", "");
  tree.AddFile("my.txt", "");
  const std::vector<Case> cases = {
      {{"quarrix-find", "--form"}, "--format=\n"},
      {{"quarrix-find", "--format", "=", ""}, "grep\nwindow\n"},
      {{"quarrix-find", "--format", "=", "g"}, "grep\n"},
      {{"quarrix-find", "--format", ""}, "grep\nwindow\n"},
      {{"quarrix-find", "--time-style", "=", "i"}, "iso\n"},
      {{"quarrix-find", "--color", "=", "a"}, "always\nauto\n"},
      {{"quarrix-find", "--color", "my"}, "my dir\nmy.txt\n"},  // its value needs the '='
      {{"quarrix-find", "--no-"}, "--no-filename\n--no-messages\n--no-progress\n"},
      {{"quarrix-find", "--exc"}, "--exclude-dir=\n--exclude=\n"},
      {{"quarrix-find", "--include", "=", "my"}, "\n"},  // a mask: no file names
      {{"quarrix-find", "--from", ""}, "\n"},
      {{"quarrix-find", "--thr"}, "--threads=\n"},
      {{"quarrix-find", "-j", ""}, "\n"},  // a number: no file names
      {{"quarrix-find", "--threads", "=", ""}, "\n"},
      {{"quarrix-find", "--cont"}, "--context=\n"},
      {{"quarrix-find", "-B", ""}, "\n"},  // a number of lines
      {{"quarrix-find", "--after-context", "=", ""}, "\n"},
      {{"quarrix-find", "-V"}, "-V\n"},
      // A name with a blank completes whole.
      {{"quarrix-find", "my"}, "my dir\nmy.txt\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.Words));
    EXPECT_EQ(BashCompletes(c.Words, tree.Root()), c.Offered);
  }
}

TEST(Completions, FishCompletesOptionsAndTheirValues) {
  struct Case {
    std::string Line;
    std::string Offered;
  };
  const std::vector<Case> cases = {
      {"quarrix-find --form", "--format\tThe form of the output\n"},
      {"quarrix-find --format=",
       "--format=grep\tThe form of the output\n--format=window\tThe form of the output\n"},
      {"quarrix-find --time-style ",
       "iso\tThe dates of a listing\nlocale\tThe dates of a listing\n"},
      {"quarrix-find --files",
       "--files-with-matches\tPrint only the path of each file that holds TEXT\n"},
      {"quarrix-find --color=",
       "--color=always\tColour the output\n--color=auto\tColour the output\n"
       "--color=never\tColour the output\n"},
      {"quarrix-find --colour=n", "--colour=never\tColour the output\n"},
      {"quarrix-find --thr", "--threads\tSearch TEXT with N threads (1 to 1024)\n"},
      {"quarrix-find -j ", ""},
      {"quarrix-find -C ", ""},
      {"quarrix-find --before", "--before-context\tShow N lines before each match\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line);
    EXPECT_EQ(RunTool({"fish", "--no-config", "-c",
                       "source '" + kFish + "'; complete -C '" + c.Line + "'"}),
              c.Offered);
  }
}

TEST(Completions, ZshParsesItsCompletion) {
  EXPECT_EQ(RunTool({"zsh", "-c", "zsh -n '" + kZsh + "' && echo parsed"}), "parsed\n");
}

}  // namespace
}  // namespace quarrix::testing
