// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the quarrix-find under test as a real process: with pipes for its
// output, or on a pseudo-terminal. The environment is fixed (C locale, UTC,
// no NO_COLOR) so that outputs can be compared byte for byte.
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarrix::testing {

struct ProgramSetup {
  ProgramSetup(std::vector<std::string> args = {}, std::string workingDir = {})
      : Args(std::move(args)), WorkingDir(std::move(workingDir)) {}

  std::vector<std::string> Args;
  // A program with its arguments that runs quarrix-find (prlimit, setpriv,
  // unshare ...): put before quarrix-find's own path.
  std::vector<std::string> Wrapper;
  std::string WorkingDir;                // empty: the test's own
  std::vector<std::string> Environment;  // added "NAME=value" entries
  std::string StdoutPath;                // a file to open for standard output instead of a pipe
  bool IgnoreSigpipe = false;            // start it with SIGPIPE ignored, as some callers do
  // On a terminal: standard output into a pipe, as `quarrix-find ... | less`
  // has it, while standard error stays on the terminal.
  bool StdoutToPipe = false;
  // Like Wrapper, for another user ({"setpriv", "--reuid=nobody", ...}): the
  // program then runs from a copy that any user may reach.
  std::vector<std::string> RunAs;
};

struct ProgramOutcome {
  std::string Out;    // standard output; on a terminal, all the terminal received
  std::string Err;    // standard error (empty on a terminal)
  std::string Piped;  // on a terminal with StdoutToPipe: what standard output carried
  int ExitCode = -1;  // -1 when a signal ended it
  int Signal = 0;     // the signal that ended it, or 0

  std::vector<std::string> OutLines() const;
};

// A started program whose output is read as the test chooses.
class RunningProgram {
 public:
  explicit RunningProgram(const ProgramSetup& setup);
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  ~RunningProgram();  // kills a program still running

  // Reads standard output until it holds at least `bytes` bytes or ends.
  std::string ReadOutput(std::size_t bytes);
  // Closes the reading end of standard output, as `| head` does.
  void CloseOutput();
  // Sends a signal and returns once the program has taken it (it is no
  // longer pending), so that two signals in a row are never merged.
  void SendSignal(int signal);
  // Reads both outputs to their end and waits for the program.
  ProgramOutcome Finish();

 private:
  pid_t pid_ = -1;
  int outFd_ = -1;
  int errFd_ = -1;
  std::string out_;
  std::string err_;
};

// A program on a pseudo-terminal of 80 columns that a user types into: the
// terminal turns Ctrl+C into SIGINT for the programs in its foreground, and
// echoes nothing. Newlines are not translated.
class TerminalProgram {
 public:
  // args[0] is looked up on PATH.
  TerminalProgram(const std::vector<std::string>& args, const ProgramSetup& setup);
  TerminalProgram(const TerminalProgram&) = delete;
  TerminalProgram& operator=(const TerminalProgram&) = delete;
  ~TerminalProgram();  // kills a program still running

  // Reads what the terminal shows until it holds text or the program has
  // ended; returns all read so far.
  std::string ReadUntil(std::string_view text);
  void Type(std::string_view keys);
  // The program's own child (a shell's command), once it has started.
  pid_t Child() const;
  // Reads to the end and waits for the program.
  ProgramOutcome Finish();

 private:
  pid_t pid_ = -1;
  int terminal_ = -1;
  int pipe_ = -1;  // standard output with StdoutToPipe
  std::string out_;
};

// Returns once the process has taken the signal (it is no longer pending).
void AwaitSignalTaken(pid_t pid, int signal);

ProgramOutcome RunFind(const ProgramSetup& setup);

// Runs quarrix-find with standard input, output and error on one
// pseudo-terminal (standard output in a pipe with StdoutToPipe).
ProgramOutcome RunFindOnTerminal(const ProgramSetup& setup);

// The path of the quarrix-find under test.
std::string FindProgram();

// Runs another program (grep, find) and returns its standard output.
std::string RunTool(const std::vector<std::string>& args, const std::string& workingDir = {});

// The command that runs a program as the unprivileged user "nobody".
std::vector<std::string> AsNobody();

}  // namespace quarrix::testing
