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
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/error_text.h"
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
#include "engine/usable_cpus.h"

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
    "'src/*.h'; a mask alone means the current folder (and no subfolders);\n"
    "- searches standard input, as one file named (standard input).\n"
    "TEXT is taken exactly as given, blanks included; without it, or empty,\n"
    "the matching files are listed with their sizes.\n"
    "\n"
    "Search:\n"
    "  -r, --recursive        search the subfolders too (also --subdirs)\n"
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
    "      --include=GLOB     only files whose name matches GLOB (one of them,\n"
    "                         when repeated), beside the mask of FILESPEC\n"
    "      --exclude=GLOB     no file whose name matches GLOB; may be repeated\n"
    "  -x, --one-file-system  enter no folder on another file system\n"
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
    "  -h, --no-filename      no paths in the lines of --format=grep\n"
    "      --time-style=STYLE  the listing's dates: locale (the default) or iso\n"
    "      --color[=WHEN]     colour the output: auto (default), always, never\n"
    "  -q, --quiet            print nothing; the exit status tells the outcome\n"
    "      --no-progress      show no progress line on standard error\n"
    "  -s, --no-messages      do not name folders and files that cannot be opened\n"
    "      --stats            after the summary, count on standard error what was\n"
    "                         passed over, by reason\n"
    "      --help             show this help and exit\n"
    "  -V, --version          show the version and exit\n"
    "\n"
    "Ctrl+C stops the search at once (a frame being printed is ended), prints\n"
    "the summary lines and ends the program as interrupted; a second Ctrl+C\n"
    "ends it without them. Exit status: 0 when something was found, 1 when\n"
    "nothing was, 2 after an error (also when a folder or file could not be\n"
    "opened or read).\n";

// How long a stopped worker may take to come back before the program writes
// the summary itself. A worker that is free stops within one read of a file;
// only one held by a call that hangs (a read on a stuck mount) takes longer.
constexpr std::chrono::milliseconds kStopPatience(250);

// --stats: every reason, in a fixed order, a count for each.
void PrintPassedOver(const PassedOverCounts& counts) {
  struct Row {
    PassedOver Reason;
    const char* Label;
  };
  static constexpr Row kRows[] = {
      {PassedOver::HiddenFolder, "hidden folders"},
      {PassedOver::SkippedFolder, "skipped folders"},
      {PassedOver::FolderLink, "links to folders not followed"},
      {PassedOver::SpecialFile, "special files not opened"},
      {PassedOver::OtherFileSystem, "folders on other file systems"},
      {PassedOver::OutsideSizeRange, "outside the size range"},
      {PassedOver::Unreadable, "unreadable"},
  };
  static_assert(std::size(kRows) == kPassedOverReasons, "a row for every reason");
  std::string text = "Passed over:\n";
  for (const Row& row : kRows) {
    text += "  ";
    text += row.Label;
    text += ": " + std::to_string(counts[row.Reason]) + "\n";
  }
  WriteBestEffort(STDERR_FILENO, text);
}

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
  // A thread of its own prints the lines of a text search, which come
  // faster than they are printed: not with -j1 or on one CPU, where one
  // thread does everything, as the option says, and not in a listing, whose
  // lines come no faster than the walk's calls for each entry, so that
  // recording them costs what printing them does.
  settings.PrinterThread =
      !commandLine.Criteria.SearchText.empty() && commandLine.Threads.value_or(UsableCpus()) > 1;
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
  InterruptWatch interrupts([&worker] { worker.Hand().Poke(); }, tick, &worker.StopRequested,
                            &worker.StopNowRequested);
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
  bool gaveUp = false;
  std::optional<std::chrono::steady_clock::time_point> giveUpAt;
  worker.Hand().ServeUntil([&] {
    if (interrupts.Count() >= 1) {
      // Repeated on every turn: a stop asked for before the run began would
      // be cleared when it begins.
      worker.RequestStopNow();
      const auto now = std::chrono::steady_clock::now();
      if (!giveUpAt) giveUpAt = now + kStopPatience;
      if (now >= *giveUpAt && !worker.IsIdle()) {
        gaveUp = true;
        return true;
      }
    }
    // A quiet run needs one result; a failed output makes the rest worthless.
    if (port.OutputFailed() || (commandLine.Quiet && port.FoundAnything())) {
      closing = true;
      return true;
    }
    port.Tick();
    return worker.IsIdle();
  });
  // The worker is held where no request reaches it: the summary is written
  // here, and the end by signal below leaves the worker where it is.
  if (gaveUp) port.TakeOver(worker.FilesSoFar());
  if (closing) worker.CloseFromWindow();
  port.Finish();
  if (!commandLine.NoMessages && !port.FoundAnything() && interrupts.Count() == 0) {
    if (const auto note = FolderNote(commandLine.Criteria)) port.ShowNotice(*note);
    if (worker.FilesSoFar() == 0) {
      if (const auto note = ReversedOperandsNote(commandLine.Criteria)) port.ShowNotice(*note);
    }
  }
  if (commandLine.Stats && !commandLine.Quiet) {
    PrintPassedOver(gaveUp ? worker.PassedOverSoFar()
                           : port.ReportedPassedOver().value_or(worker.PassedOverSoFar()));
  }

  // Ended as an interrupted program ends, so that a calling script stops too.
  if (interrupts.Count() >= 1) {
    // The system may hold the process until the read that holds the worker
    // comes back (a FUSE file system that has taken the read); a reader of
    // the output need not wait for that to see its end.
    if (gaveUp) {
      ::close(STDOUT_FILENO);
      ::close(STDERR_FILENO);
    }
    EndBySignal(SIGINT);
  }
  return ExitStatus(port, commandLine.Quiet);
}

// --help and --version: a failed write is named, as a search's is.
int PrintInformation(std::string_view text) {
  OutputBuffer output(STDOUT_FILENO);
  output.Pending() += text;
  output.Flush();
  if (output.FailureCode() == 0) return kExitFound;
  std::cerr << "quarrix-find: write error: " << ErrorText(output.FailureCode()) << '\n';
  return kExitTrouble;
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
  if (commandLine.ShowHelp) return PrintInformation(std::string(kUsage) + kHelp);
  if (commandLine.ShowVersion) return PrintInformation("quarrix-find " QUARRIX_VERSION "\n");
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
