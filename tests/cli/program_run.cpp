// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/cli/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace quarrix::testing {
namespace {

// Runs a program as a real child process and gathers what it writes and how it ends. FindArguments
// builds the command line before the fork; the child then sets up its descriptors and replaces
// itself through Exec, while the parent keeps the reading ends. RunningProgram works over two
// pipes and TerminalProgram over a pseudo-terminal, and both end in Finish, which drains the
// output before it waits. A descriptor or pid of -1 means already closed or reaped, and the
// destructors rely on that.
std::vector<std::string> Environment(const std::vector<std::string>& added) {
  const char* path = std::getenv("PATH");
  std::vector<std::string> environment = {
      std::string("PATH=") + (path != nullptr ? path : "/usr/bin:/bin"), "LC_ALL=C", "TZ=UTC0",
      "TERM=xterm"};
  for (const std::string& entry : added) {
    // The name keeps its '=', so an added "TERM=dumb" replaces "TERM=xterm" but would leave a
    // "TERMINFO=..." entry alone.
    const std::string name = entry.substr(0, entry.find('=') + 1);
    std::erase_if(environment, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
    environment.push_back(entry);
  }
  return environment;
}

// In the child, after fork: never returns.
[[noreturn]] void Exec(const std::vector<std::string>& args, const ProgramSetup& setup) {
  if (!setup.WorkingDir.empty() && chdir(setup.WorkingDir.c_str()) != 0) _exit(126);
  // An ignored signal stays ignored across exec, so the disposition is set either way rather than
  // inherited from whoever started the tests.
  std::signal(SIGPIPE, setup.IgnoreSigpipe ? SIG_IGN : SIG_DFL);
  std::vector<std::string> environment = Environment(setup.Environment);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  // The lookup uses the PATH of the calling process, not the one in envp.
  execvpe(argv[0], argv.data(), envp.data());
  // _exit runs no static destructors; exit could run the one that deletes the parent's shared copy
  // of the program.
  _exit(127);
}

// A copy of the program that any user may run: the build folder may lie
// where another user cannot reach it. Made once, removed at exit.
class ProgramForAnyUser {
 public:
  ProgramForAnyUser() {
    std::string folder = "/tmp/quarrix-find-XXXXXX";
    // mkdtemp fills in the X's in place and makes the folder with mode 0700, hence the chmod that
    // lets other users in.
    if (mkdtemp(folder.data()) == nullptr || chmod(folder.c_str(), 0755) != 0) {
      throw std::runtime_error("cannot make a folder for the program");
    }
    folder_ = folder;
    path_ = folder + "/quarrix-find";
    std::ifstream from(QUARRIX_FIND_PROGRAM, std::ios::binary);
    std::ofstream to(path_, std::ios::binary);
    to << from.rdbuf();
    // Closing flushes the copy, so that a failed write shows in the check below; Linux also
    // refuses to execute a file still open for writing.
    to.close();
    if (!from || !to || chmod(path_.c_str(), 0755) != 0) {
      throw std::runtime_error("cannot copy the program to " + path_);
    }
  }
  ~ProgramForAnyUser() {
    unlink(path_.c_str());
    rmdir(folder_.c_str());
  }
  const std::string& Path() const { return path_; }

 private:
  std::string folder_;
  std::string path_;
};

// The order is Wrapper, RunAs, program, Args: each part runs what follows it. With RunAs
// {"setpriv", "--reuid=nobody"} and Args {"-r", "x"}, the result is setpriv --reuid=nobody <copy>
// -r x.
std::vector<std::string> FindArguments(const ProgramSetup& setup) {
  std::vector<std::string> args = setup.Wrapper;
  args.insert(args.end(), setup.RunAs.begin(), setup.RunAs.end());
  if (setup.RunAs.empty()) {
    args.push_back(QUARRIX_FIND_PROGRAM);
  } else {
    // Made on the first run that has RunAs and shared by later ones. This happens in the parent,
    // before any fork, so its destructor runs when the test process exits.
    static const ProgramForAnyUser copy;
    args.push_back(copy.Path());
  }
  args.insert(args.end(), setup.Args.begin(), setup.Args.end());
  return args;
}

void MakePipe(int fds[2]) {
  // Close-on-exec keeps these ends out of executed programs, where a stray writing end would delay
  // the reader's end of file. The copies dup2 makes do not carry the flag.
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
}

// In the child: standard output to the file the setup names, if any.
void RedirectToStdoutPath(const ProgramSetup& setup) {
  if (setup.StdoutPath.empty()) return;
  // Without O_CREAT the file must already exist.
  const int fd = open(setup.StdoutPath.c_str(), O_WRONLY);
  if (fd < 0) _exit(126);
  dup2(fd, STDOUT_FILENO);
}

// Appends what one read gives; false at the end (or on a terminal's EIO).
bool ReadSome(int fd, std::string& into) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    into.append(buffer, static_cast<std::size_t>(got));
    return true;
  }
}

// Reads every descriptor to its end, each into its own text; closes them.
void ReadAll(std::vector<std::pair<int*, std::string*>> sources) {
  std::vector<pollfd> open;
  for (;;) {
    open.clear();
    for (const auto& [fd, text] : sources) {
      if (*fd >= 0) open.push_back({*fd, POLLIN, 0});
    }
    if (open.empty()) return;
    if (poll(open.data(), open.size(), -1) < 0) continue;
    for (const pollfd& entry : open) {
      // Any event counts, not just POLLIN: a hang-up may come alone, and only a read then reports
      // the end.
      if (entry.revents == 0) continue;
      for (auto& [fd, text] : sources) {
        if (*fd != entry.fd || ReadSome(*fd, *text)) continue;
        close(*fd);
        *fd = -1;
      }
    }
  }
}

// An exit with status 2 sets ExitCode to 2 and leaves Signal at 0; death by SIGINT leaves ExitCode
// at -1 and sets Signal to 2.
void Await(pid_t pid, ProgramOutcome& outcome) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) outcome.ExitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.Signal = WTERMSIG(status);
}

void Kill(pid_t pid) {
  kill(pid, SIGKILL);
  ProgramOutcome ignored;
  Await(pid, ignored);
}

bool SignalPending(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // A program that has ended keeps a signal that came too late pending
    // for good: it will take none.
    if (line.rfind("State:", 0) == 0 && line.find_first_of("ZX", 6) != std::string::npos) {
      return false;
    }
    if (line.rfind("ShdPnd:", 0) == 0) {
      // The mask is hexadecimal, with signal n at bit n - 1: for SIGINT (2), a mask of ...0002
      // shifted right by 1 gives 1, so it is pending.
      const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
      return (mask >> (signal - 1)) & 1U;
    }
  }
  return false;  // gone already
}

}  // namespace

// Empty lines are kept, and a last line without a line feed counts too. Empty output gives no
// lines.
std::vector<std::string> ProgramOutcome::OutLines() const {
  std::vector<std::string> lines;
  std::istringstream stream(Out);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

RunningProgram::RunningProgram(const ProgramSetup& setup) {
  const std::vector<std::string> args = FindArguments(setup);
  int out[2], err[2];
  MakePipe(out);
  MakePipe(err);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    dup2(out[1], STDOUT_FILENO);
    // Must follow the dup2 above, since a named file takes the pipe's place as standard output.
    RedirectToStdoutPath(setup);
    dup2(err[1], STDERR_FILENO);
    int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, STDIN_FILENO);
    Exec(args, setup);
  }
  // The parent must give up its writing ends, or its reads would never see the end of the output.
  close(out[1]);
  close(err[1]);
  outFd_ = out[0];
  errFd_ = err[0];
}

RunningProgram::~RunningProgram() {
  // The guard matters: kill with pid -1 would signal every process the user may signal.
  if (pid_ > 0) Kill(pid_);
  if (outFd_ >= 0) close(outFd_);
  if (errFd_ >= 0) close(errFd_);
}

// Returns everything read so far, which can exceed `bytes`, as one read takes up to 65536. The
// text stays in out_, so Finish reports it again.
std::string RunningProgram::ReadOutput(std::size_t bytes) {
  while (outFd_ >= 0 && out_.size() < bytes) {
    if (!ReadSome(outFd_, out_)) break;
  }
  return out_;
}

void RunningProgram::CloseOutput() {
  close(outFd_);
  // With -1 here, ReadOutput and Finish pass over standard output, and the destructor does not
  // close it twice.
  outFd_ = -1;
}

void RunningProgram::SendSignal(int signal) {
  kill(pid_, signal);
  AwaitSignalTaken(pid_, signal);
}

ProgramOutcome RunningProgram::Finish() {
  // Draining comes before waiting: a program blocked on a full pipe would never exit.
  ReadAll({{&outFd_, &out_}, {&errFd_, &err_}});
  ProgramOutcome outcome;
  Await(pid_, outcome);
  pid_ = -1;
  outcome.Out = std::move(out_);
  outcome.Err = std::move(err_);
  return outcome;
}

// Runs args exactly as given: Args, Wrapper and RunAs in setup are not applied here, so
// RunFindOnTerminal passes the result of FindArguments.
TerminalProgram::TerminalProgram(const std::vector<std::string>& args, const ProgramSetup& setup) {
  termios settings{};
  cfmakeraw(&settings);
  // A user's terminal in the ways that matter here: Ctrl+C is SIGINT, and it
  // is echoed as "^C" once the signal has gone out. Output pending at that
  // moment is kept, so that the test sees all the program wrote.
  settings.c_lflag |= ISIG | ECHO | ECHOCTL | NOFLSH;
  settings.c_cc[VINTR] = 003;
  settings.c_cc[VQUIT] = 034;
  settings.c_cc[VMIN] = 1;
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 24;
  int out[2] = {-1, -1};
  if (setup.StdoutToPipe) MakePipe(out);
  // The child starts with standard input, output and error all on the terminal, which is also its
  // controlling terminal; that is what turns a typed Ctrl+C into a signal.
  pid_ = forkpty(&terminal_, nullptr, &settings, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    if (setup.StdoutToPipe) dup2(out[1], STDOUT_FILENO);
    RedirectToStdoutPath(setup);
    Exec(args, setup);
  }
  if (setup.StdoutToPipe) {
    close(out[1]);
    pipe_ = out[0];
  }
}

TerminalProgram::~TerminalProgram() {
  if (pid_ > 0) Kill(pid_);
  if (terminal_ >= 0) close(terminal_);
  if (pipe_ >= 0) close(pipe_);
}

std::string TerminalProgram::ReadUntil(std::string_view text) {
  // The whole text is searched each time, because a match may be split between two reads. Text
  // that has already arrived returns without reading.
  while (terminal_ >= 0 && out_.find(text) == std::string::npos) {
    if (!ReadSome(terminal_, out_)) break;
  }
  return out_;
}

void TerminalProgram::Type(std::string_view keys) {
  if (write(terminal_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
    throw std::runtime_error("cannot type on the terminal");
  }
}

// Polls the kernel's list each millisecond and returns its first entry. It has no time limit, so
// call it only where a child will appear and last long enough to be seen.
pid_t TerminalProgram::Child() const {
  const std::string children =
      "/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/children";
  for (;;) {
    std::ifstream list(children);
    pid_t child = 0;
    if (list >> child) return child;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

ProgramOutcome TerminalProgram::Finish() {
  ProgramOutcome outcome;
  // Text already taken by ReadUntil goes in first, so that ReadAll appends the rest in order.
  outcome.Out = std::move(out_);
  ReadAll({{&terminal_, &outcome.Out}, {&pipe_, &outcome.Piped}});
  Await(pid_, outcome);
  pid_ = -1;
  return outcome;
}

void AwaitSignalTaken(pid_t pid, int signal) {
  while (SignalPending(pid, signal)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ProgramOutcome RunFind(const ProgramSetup& setup) { return RunningProgram(setup).Finish(); }

ProgramOutcome RunFindOnTerminal(const ProgramSetup& setup) {
  return TerminalProgram(FindArguments(setup), setup).Finish();
}

std::string FindProgram() { return QUARRIX_FIND_PROGRAM; }

// Only standard output is captured: standard error goes where the test's own goes, and the exit
// status is dropped, so a tool that cannot start yields an empty string.
std::string RunTool(const std::vector<std::string>& args, const std::string& workingDir) {
  int out[2];
  MakePipe(out);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    Exec(args, ProgramSetup({}, workingDir));
  }
  close(out[1]);
  std::string output;
  while (ReadSome(out[0], output)) {
  }
  close(out[0]);
  ProgramOutcome ignored;
  Await(pid, ignored);
  return output;
}

std::vector<std::string> AsNobody() {
  // Changing the user alone would keep the caller's supplementary groups, which could still grant
  // access to files meant to be unreadable.
  return {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
}

}  // namespace quarrix::testing
