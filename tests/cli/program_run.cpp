#include "tests/cli/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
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

std::vector<std::string> Environment(const std::vector<std::string>& added) {
  const char* path = std::getenv("PATH");
  std::vector<std::string> environment = {
      std::string("PATH=") + (path != nullptr ? path : "/usr/bin:/bin"), "LC_ALL=C", "TZ=UTC0",
      "TERM=xterm"};
  for (const std::string& entry : added) {
    const std::string name = entry.substr(0, entry.find('=') + 1);
    std::erase_if(environment, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
    environment.push_back(entry);
  }
  return environment;
}

// In the child, after fork: never returns.
[[noreturn]] void Exec(const std::vector<std::string>& args, const ProgramSetup& setup) {
  if (!setup.WorkingDir.empty() && chdir(setup.WorkingDir.c_str()) != 0) _exit(126);
  std::signal(SIGPIPE, setup.IgnoreSigpipe ? SIG_IGN : SIG_DFL);
  std::vector<std::string> environment = Environment(setup.Environment);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  execvpe(argv[0], argv.data(), envp.data());
  _exit(127);
}

std::vector<std::string> FindArguments(const ProgramSetup& setup) {
  std::vector<std::string> args = setup.Wrapper;
  args.push_back(QUARRIX_FIND_PROGRAM);
  args.insert(args.end(), setup.Args.begin(), setup.Args.end());
  return args;
}

void MakePipe(int fds[2]) {
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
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

void Await(pid_t pid, ProgramOutcome& outcome) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) outcome.ExitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.Signal = WTERMSIG(status);
}

bool SignalPending(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("ShdPnd:", 0) == 0) {
      const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
      return (mask >> (signal - 1)) & 1U;
    }
  }
  return false;  // gone already
}

}  // namespace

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
    int stdoutFd = out[1];
    if (!setup.StdoutPath.empty()) stdoutFd = open(setup.StdoutPath.c_str(), O_WRONLY);
    dup2(stdoutFd, STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, STDIN_FILENO);
    Exec(args, setup);
  }
  close(out[1]);
  close(err[1]);
  outFd_ = out[0];
  errFd_ = err[0];
}

RunningProgram::~RunningProgram() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    ProgramOutcome ignored;
    Await(pid_, ignored);
  }
  if (outFd_ >= 0) close(outFd_);
  if (errFd_ >= 0) close(errFd_);
}

std::string RunningProgram::ReadOutput(std::size_t bytes) {
  while (outFd_ >= 0 && out_.size() < bytes) {
    if (!ReadSome(outFd_, out_)) break;
  }
  return out_;
}

void RunningProgram::CloseOutput() {
  close(outFd_);
  outFd_ = -1;
}

void RunningProgram::SendSignal(int signal) {
  kill(pid_, signal);
  while (SignalPending(pid_, signal)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ProgramOutcome RunningProgram::Finish() {
  std::vector<pollfd> open;
  for (;;) {
    open.clear();
    if (outFd_ >= 0) open.push_back({outFd_, POLLIN, 0});
    if (errFd_ >= 0) open.push_back({errFd_, POLLIN, 0});
    if (open.empty()) break;
    if (poll(open.data(), open.size(), -1) < 0) continue;
    for (const pollfd& entry : open) {
      if (entry.revents == 0) continue;
      const bool isOut = entry.fd == outFd_;
      if (!ReadSome(entry.fd, isOut ? out_ : err_)) {
        close(entry.fd);
        (isOut ? outFd_ : errFd_) = -1;
      }
    }
  }
  ProgramOutcome outcome;
  Await(pid_, outcome);
  pid_ = -1;
  outcome.Out = std::move(out_);
  outcome.Err = std::move(err_);
  return outcome;
}

ProgramOutcome RunFind(const ProgramSetup& setup) { return RunningProgram(setup).Finish(); }

ProgramOutcome RunFindOnTerminal(const ProgramSetup& setup) {
  const std::vector<std::string> args = FindArguments(setup);
  termios settings{};
  cfmakeraw(&settings);
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 24;
  int terminal = -1;
  const pid_t pid = forkpty(&terminal, nullptr, &settings, &size);
  if (pid < 0) throw std::runtime_error("forkpty failed");
  if (pid == 0) Exec(args, setup);
  ProgramOutcome outcome;
  while (ReadSome(terminal, outcome.Out)) {
  }
  close(terminal);
  Await(pid, outcome);
  return outcome;
}

std::string RunTool(const std::vector<std::string>& args) {
  int out[2];
  MakePipe(out);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    Exec(args, ProgramSetup{});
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

}  // namespace quarrix::testing
