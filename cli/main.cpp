// SPDX-License-Identifier: GPL-3.0-or-later
// quarrix-find: one search of the Quarrix engine, printed on a terminal.
// The main thread plays the search window's thread: it starts the worker,
// waits for the run's end, and turns Ctrl+C into the window's Esc. When the
// process may start no thread, the search runs on the main thread itself
// (ThreadDir's "Alone"), and prints the same.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/interrupt_watch.h"
#include "cli/line_style.h"
#include "cli/match_colors.h"
#include "cli/operand_hint.h"
#include "cli/output_buffer.h"
#include "cli/output_form.h"
#include "cli/progress_line.h"
#include "cli/signal_exit.h"
#include "cli/terminal_port.h"
#include "engine/date_time.h"
#include "engine/text/text_matcher.h"
#include "engine/thread_dir.h"

namespace quarrix {
namespace {

// grep's exit statuses.
constexpr int kExitFound = 0;
constexpr int kExitNothingFound = 1;
constexpr int kExitTrouble = 2;

constexpr const char* kUsage = "Usage: quarrix-find [OPTION]... FILESPEC [TEXT]\n";

constexpr const char* kHelp =
    "List the files that match FILESPEC, or show every line of them that holds\n"
    "TEXT (letters compared without regard to case) with four lines of context.\n"
    "\n"
    "FILESPEC is a folder followed by a name mask with * and ?, such as\n"
    "'src/*.h'; a mask alone means the current folder (and no subfolders).\n"
    "TEXT is taken exactly as given, blanks included; without it, or empty,\n"
    "the matching files are listed with their sizes.\n"
    "\n"
    "Search:\n"
    "  -r, --recursive        search the subfolders too\n"
    "  -s, --subdirs          the same as -r\n"
    "  -i, --ignore-case      compare letters without regard to case (the default)\n"
    "      --from WHEN        list only files modified at WHEN or later\n"
    "      --to WHEN          list only files modified at WHEN or earlier\n"
    "                         (WHEN: YYYY-MM-DD, YYYY-MM-DD HH:MM or\n"
    "                         YYYY-MM-DD HH:MM:SS, local time)\n"
    "      --case-sensitive   compare letters exactly (-i undoes it)\n"
    "  -E, --regexp           TEXT is a regular expression (RE2 syntax)\n"
    "  -w, --word-regexp      match only where no letter, digit or _ touches\n"
    "                         either side of the match\n"
    "      --size=[+-]N[kMG]  only files of at least (+), at most (-) or\n"
    "                         exactly N bytes; k, M, G: 1024 bytes, 1024 k,\n"
    "                         1024 M; may be repeated\n"
    "  -H, --hidden           enter hidden (dot) folders too\n"
    "      --exclude-dir=GLOB  never enter a folder whose name matches GLOB;\n"
    "                         may be repeated\n"
    "  -j, --threads=N        search TEXT with N threads (default: one for each\n"
    "                         CPU the program may use)\n"
    "\n"
    "Output:\n"
    "      --format=FORM      window (the default): the search window's lines;\n"
    "                         grep: path:line:text for lines that hold TEXT,\n"
    "                         path-line-text for the others, -- between frames,\n"
    "                         and one path per line in a listing\n"
    "  -A, --after-context=N  show N lines after each match (default: 4)\n"
    "  -B, --before-context=N  show the N lines read before each match (default: 4)\n"
    "  -C, --context=N        both; -A and -B say more\n"
    "  -l, --files-with-matches  print only the path of each file that holds TEXT\n"
    "  -0, --null             end each path with a NUL (with -l, --format=grep\n"
    "                         or a listing)\n"
    "      --time-style=STYLE  the listing's dates: locale (the default) or iso\n"
    "      --color[=WHEN]     colour the output: auto (default), always, never\n"
    "  -q, --quiet            print nothing; the exit status tells the outcome\n"
    "      --no-progress      show no progress line on standard error\n"
    "      --no-messages      do not name folders and files that cannot be opened\n"
    "  -h, --help             show this help and exit\n"
    "  -V, --version          show the version and exit\n"
    "\n"
    "Ctrl+C stops the search, prints the summary lines and ends the program as\n"
    "interrupted; a second Ctrl+C ends it at once. Exit status: 0 when something\n"
    "was found, 1 when nothing was, 2 after an error (also when a folder or file\n"
    "could not be opened or read).\n";

bool IsPipe(int fd) {
  struct stat status {};
  return fstat(fd, &status) == 0 && (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode));
}

bool ColorWanted(ColorChoice choice) {
  if (choice != ColorChoice::Auto) return choice == ColorChoice::Always;
  const char* noColor = std::getenv("NO_COLOR");
  const char* term = std::getenv("TERM");
  return isatty(STDOUT_FILENO) && (noColor == nullptr || *noColor == '\0') &&
         (term == nullptr || std::string(term) != "dumb");
}

// A progress line only where nothing else draws: not under -q, and not when
// standard output feeds another program, such as a pager, that shares the
// terminal.
bool ProgressWanted(const CommandLine& commandLine) {
  return !commandLine.Quiet && !commandLine.NoProgress && isatty(STDERR_FILENO) &&
         !IsPipe(STDOUT_FILENO);
}

void ConnectWorker(ThreadDir& worker, TerminalPort& port) {
  worker.OwnerWindow = &port;
  // Output redirected into a file that the search reaches would be read
  // back for as long as it grows: pass it over, as grep does.
  if (struct stat out{}; fstat(STDOUT_FILENO, &out) == 0 && S_ISREG(out.st_mode)) {
    worker.ExcludedFile = FileIdentity{out.st_dev, out.st_ino};
  }
}

int ExitStatus(const TerminalPort& port, bool quiet) {
  // As grep: in a quiet run, a result settles the outcome, whatever failed.
  if (quiet && port.FoundAnything()) return kExitFound;
  if (port.ErrorShown() || port.OpenFailed()) return kExitTrouble;
  return port.FoundAnything() ? kExitFound : kExitNothingFound;
}

int Search(const CommandLine& commandLine) {
  PrinterSettings settings;
  settings.Terminal = isatty(STDOUT_FILENO);
  settings.ErrorTerminal = isatty(STDERR_FILENO);
  settings.Controls = ControlSetOfEnvironment();
  settings.OpenFailureMessages = !commandLine.NoMessages;
  LinePainter painter;
  painter.Color = ColorWanted(commandLine.Color);
  painter.Escape = settings.Terminal;
  painter.Controls = settings.Controls;
  // On a terminal the matches inside a line that holds the text are marked,
  // as grep marks them; the engine's own matcher tells where they are. Output
  // into a file or a pipe keeps the lines' colours alone.
  std::unique_ptr<TextMatcher> matcher;
  if (painter.Color && settings.Terminal && !commandLine.Criteria.SearchText.empty()) {
    matcher = std::make_unique<TextMatcher>(commandLine.Criteria.SearchText,
                                            commandLine.Criteria.Matching);
    painter.Matcher = matcher.get();
    painter.MatchColor = MatchColorSequence(std::getenv("GREP_COLORS"));
  }

  OutputBuffer output(STDOUT_FILENO);
  const std::unique_ptr<OutputForm> form = MakeOutputForm(commandLine, painter);
  std::unique_ptr<ProgressLine> progress;
  if (ProgressWanted(commandLine)) {
    progress = std::make_unique<ProgressLine>(STDERR_FILENO, settings.Controls);
    EraseProgressOnTermination();
  }
  TerminalPort port(output, *form, progress.get(), STDERR_FILENO, settings);
  if (!commandLine.NoMessages) {
    if (const auto hint = OperandHint(commandLine.Criteria)) port.ShowNotice(*hint);
    if (const auto note = DateRangeNote(commandLine.Criteria)) port.ShowNotice(*note);
  }

  ThreadDir worker;
  ConnectWorker(worker, port);
  // The worker is one of the threads asked for; the others look ahead of it.
  if (commandLine.Threads) worker.LookAheadHelpers = *commandLine.Threads - 1;
  // A printer belongs to no thread, so the worker carries its own effects
  // out. Handing each line over to the main thread would cost a thread
  // wake-up per line, many times what printing it costs. The main thread
  // waits in ServeUntil, which the worker's park, the interrupt watch and a
  // quiet run's first result poke; so no notifier is needed.
  worker.Hand().SetInline(true);
  const auto tick = progress ? ProgressLine::kRedrawInterval : std::chrono::milliseconds(0);
  InterruptWatch interrupts([&worker] { worker.Hand().Poke(); }, tick, &worker.StopRequested);
  if (commandLine.Quiet) {
    port.OnFirstResult([&worker] {
      // A worker without a thread runs on this one, which cannot close it
      // until the search returns: it stops itself at once instead.
      if (worker.RunsAlone()) worker.RequestStopNow();
      worker.Hand().Poke();
    });
  }

  worker.StartSearch(commandLine.Criteria);
  bool closing = false;
  worker.Hand().ServeUntil([&] {
    // Repeated on every turn: a stop asked for before the run began would
    // be cleared when it begins.
    if (interrupts.Count() >= 1) worker.RequestStop();
    // A quiet run needs one result; a failed output makes the rest worthless.
    if (port.OutputFailed() || (commandLine.Quiet && port.FoundAnything())) {
      closing = true;
      return true;
    }
    port.Tick();
    return worker.IsIdle();
  });
  if (closing) worker.CloseFromWindow();
  port.Finish();
  if (!commandLine.NoMessages && !port.FoundAnything() && interrupts.Count() == 0) {
    if (const auto note = FolderNote(commandLine.Criteria)) port.ShowNotice(*note);
  }

  // Ended as an interrupted program ends, so that a calling script stops too.
  if (interrupts.Count() >= 1) EndBySignal(SIGINT);
  return ExitStatus(port, commandLine.Quiet);
}

}  // namespace
}  // namespace quarrix

int main(int argc, char** argv) {
  using namespace quarrix;
  // A closed pipe ends the program by SIGPIPE, as it ends any filter. A
  // caller that ignores SIGPIPE asks to hear of it as a write error instead
  // (OutputBuffer::Flush), as grep then reports it; so it stays ignored.
  UseEnvironmentTimeLocale();

  CommandLine commandLine;
  try {
    commandLine = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const UsageError& error) {
    std::cerr << "quarrix-find: " << error.what() << '\n'
              << kUsage << "Try 'quarrix-find --help' for more information.\n";
    return kExitTrouble;
  }
  if (commandLine.ShowHelp) {
    std::cout << kUsage << kHelp;
    return std::cout.flush() ? kExitFound : kExitTrouble;
  }
  if (commandLine.ShowVersion) {
    std::cout << "quarrix-find " QUARRIX_VERSION "\n";
    return std::cout.flush() ? kExitFound : kExitTrouble;
  }
  if (!commandLine.Criteria.SearchText.empty()) {
    const std::string error =
        PatternError(commandLine.Criteria.SearchText, commandLine.Criteria.Matching);
    if (!error.empty()) {
      std::cerr << "quarrix-find: invalid pattern: " << error << '\n';
      return kExitTrouble;
    }
  }
  return Search(commandLine);
}
