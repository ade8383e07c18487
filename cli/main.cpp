// quarrix-find: one search of the Quarrix engine, printed on a terminal.
// The main thread plays the search window's thread: it starts the worker,
// waits for the run's end, and turns Ctrl+C into the window's Esc and close.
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
#include "cli/output_buffer.h"
#include "cli/progress_line.h"
#include "cli/terminal_port.h"
#include "engine/date_time.h"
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
    "Options:\n"
    "  -s, --subdirs          search the subfolders too\n"
    "      --from WHEN        list only files modified at WHEN or later\n"
    "      --to WHEN          list only files modified at WHEN or earlier\n"
    "                         (WHEN: YYYY-MM-DD, YYYY-MM-DD HH:MM or\n"
    "                         YYYY-MM-DD HH:MM:SS, local time)\n"
    "      --color[=WHEN]     colour the output: auto (default), always, never\n"
    "  -q, --quiet-status     show no progress line on standard error\n"
    "  -h, --help             show this help and exit\n"
    "      --version          show the version and exit\n"
    "\n"
    "Ctrl+C stops the search (the summary lines still follow); a second Ctrl+C\n"
    "ends the program. Exit status: 0 when something was found, 1 when nothing\n"
    "was, 2 after an error.\n";

bool ColorWanted(ColorChoice choice) {
  if (choice != ColorChoice::Auto) return choice == ColorChoice::Always;
  const char* noColor = std::getenv("NO_COLOR");
  const char* term = std::getenv("TERM");
  return isatty(STDOUT_FILENO) && (noColor == nullptr || *noColor == '\0') &&
         (term == nullptr || std::string(term) != "dumb");
}

int Search(const CommandLine& commandLine) {
  PrinterSettings settings;
  settings.Terminal = isatty(STDOUT_FILENO);
  settings.ErrorTerminal = isatty(STDERR_FILENO);
  settings.Color = ColorWanted(commandLine.Color);
  settings.Controls = ControlSetOfEnvironment();

  OutputBuffer output(STDOUT_FILENO);
  std::unique_ptr<ProgressLine> progress;
  if (settings.ErrorTerminal && !commandLine.QuietStatus) {
    progress = std::make_unique<ProgressLine>(STDERR_FILENO, settings.Controls);
  }
  TerminalPort port(output, progress.get(), STDERR_FILENO, settings);

  ThreadDir worker;
  worker.OwnerWindow = &port;
  // Output redirected into a file that the search reaches would be read
  // back for as long as it grows: pass it over, as grep does.
  if (struct stat out {}; fstat(STDOUT_FILENO, &out) == 0 && S_ISREG(out.st_mode)) {
    worker.ExcludedFile = FileIdentity{out.st_dev, out.st_ino};
    worker.OnExcludedFile = [&port](const std::string& path) {
      port.ShowError(path + ": input file is also the output");
    };
  }
  // A printer belongs to no thread, so the worker carries its own effects
  // out. Handing each line over to the main thread would cost a thread
  // wake-up per line, many times what printing it costs. The main thread
  // waits in ServeUntil, which the worker's park and the interrupt watch
  // poke; so no notifier is needed.
  worker.Hand().SetInline(true);
  const auto tick = progress ? ProgressLine::kRedrawInterval : std::chrono::milliseconds(0);
  InterruptWatch interrupts([&worker] { worker.Hand().Poke(); }, tick);

  worker.StartSearch(commandLine.Criteria);
  bool closing = false;
  worker.Hand().ServeUntil([&] {
    const int interruptCount = interrupts.Count();
    // Repeated on every turn: a stop asked for before the run began would
    // be cleared when it begins.
    if (interruptCount >= 1) worker.RequestStop();
    if (interruptCount >= 2 || port.OutputFailed()) {
      closing = true;
      return true;
    }
    port.Tick();
    return worker.IsIdle();
  });
  const bool quitByUser = interrupts.Count() >= 2;
  if (quitByUser) InterruptWatch::LetNextInterruptKill();
  if (closing) worker.CloseFromWindow();
  port.Finish();

  // Ended as an interrupted program ends, so that a calling script stops too.
  if (quitByUser) std::raise(SIGINT);
  if (port.ErrorShown()) return kExitTrouble;
  return port.FoundAnything() ? kExitFound : kExitNothingFound;
}

}  // namespace
}  // namespace quarrix

int main(int argc, char** argv) {
  using namespace quarrix;
  // A closed pipe must end the program, even when the caller ignores SIGPIPE.
  std::signal(SIGPIPE, SIG_DFL);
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
  return Search(commandLine);
}
