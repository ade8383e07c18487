// SPDX-License-Identifier: GPL-3.0-or-later
// quarrix-find on trees made to hurt a file finder, the way the people who
// maintain find, grep and ripgrep probe theirs: one row per hostile tree,
// each checking that nothing is opened that should not be, that nothing is
// lost, and that the search neither escapes the tree nor feeds on itself.
// Runs as root (device nodes, mounts), and drops to an unprivileged user
// where permissions are what is tested.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tests/cli/program_run.h"
#include "tests/support/fifo_writer.h"
#include "tests/support/folder_maker.h"
#include "tests/support/open_watch.h"
#include "tests/support/temp_tree.h"

namespace quarrix::testing {
namespace {

// Every tree is searched with each of these numbers of threads, whatever the
// CPUs: helpers read folders and open files ahead of the worker, and must
// keep to what it would open.
constexpr int kThreadCounts[] = {1, 2, 4, 16};
int threads = 4;  // the case's, set as it starts

ProgramOutcome RunFindWithScanners(ProgramSetup setup) {
  setup.Args.insert(setup.Args.begin(), "-j" + std::to_string(threads));
  return RunFind(setup);
}

int CountLines(const ProgramOutcome& run, const std::string& prefix) {
  const std::vector<std::string> lines = run.OutLines();
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.rfind(prefix, 0) == 0;
  }));
}

bool Shows(const ProgramOutcome& run, const std::string& text) {
  return run.Out.find(text) != std::string::npos;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

// Polls until done holds; false only after a minute, which only a hang
// outlasts.
bool WaitUntil(const std::function<bool()>& done) {
  const auto hang = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > hang) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The fault-injecting FUSE file system (tests/support/fault_fs.py, whose
// header gives its layout), mounted for one case and unmounted after it.
// Skip() says why it could not be mounted.
class FaultFileSystem {
 public:
  FaultFileSystem() {
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
      skip_ = "no usable /dev/fuse here, so no FUSE file system can be mounted";
      return;
    }
    if (std::system("/usr/bin/python3 -c 'import fuse' 2>/dev/null") != 0) {
      skip_ = "Debian's python3-fuse is not installed (scripts/install-deps test)";
      return;
    }
    mount_ = tree_.AddDir("mnt");
    pid_ = fork();
    if (pid_ == 0) {
      setenv("FAULT_FS_LOG", tree_.Path("touched").c_str(), 1);
      setenv("FAULT_FS_RELEASE", tree_.Path("release").c_str(), 1);
      execl("/usr/bin/python3", "python3", QUARRIX_FAULT_FS, mount_.c_str(), "-f", nullptr);
      _exit(127);
    }
    struct stat root {};
    stat(tree_.Root().c_str(), &root);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (struct stat mounted{};
         stat(mount_.c_str(), &mounted) != 0 || mounted.st_dev == root.st_dev;) {
      if (std::chrono::steady_clock::now() > deadline || waitpid(pid_, nullptr, WNOHANG) == pid_) {
        skip_ = "the FUSE file system did not mount (no permission to mount here?)";
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    mounted_ = true;
  }
  ~FaultFileSystem() {
    Release();
    // Lazily, since the file system's process may be gone already.
    if (mounted_) umount2(mount_.c_str(), MNT_DETACH);
    if (pid_ > 0) {
      for (int i = 0; i < 100 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      if (kill(pid_, SIGKILL) == 0) waitpid(pid_, nullptr, 0);
    }
  }
  FaultFileSystem(const FaultFileSystem&) = delete;
  FaultFileSystem& operator=(const FaultFileSystem&) = delete;

  const std::string& Skip() const { return skip_; }
  std::string Path(const std::string& relPath) const { return mount_ + "/" + relPath; }
  // Lets the hung folder answer.
  void Release() const { std::ofstream(tree_.Path("release")); }
  // "opendir /a", one line per folder opened or read so far.
  std::string Touched() const { return ReadFile(tree_.Path("touched")); }

 private:
  TempTree tree_;
  std::string mount_;
  std::string skip_;
  pid_t pid_ = -1;
  bool mounted_ = false;
};

// Runs wait, which waits for the program. Were the program to wait for what
// hangs on the disk, it would wait until this lets it answer, a minute on:
// long past the end of a worker however loaded the machine is. Whether it
// had to.
bool ReleasedWhile(const FaultFileSystem& disk, const std::function<void()>& wait) {
  std::mutex mutex;
  std::condition_variable changed;
  bool ended = false;
  bool released = false;
  std::thread hangWatch([&] {
    std::unique_lock lock(mutex);
    if (changed.wait_for(lock, std::chrono::seconds(60), [&] { return ended; })) return;
    released = true;
    disk.Release();
  });
  wait();
  {
    std::lock_guard lock(mutex);
    ended = true;
  }
  changed.notify_all();
  hangWatch.join();
  return released;
}

// A FIFO whose writer already waits in its open: opening the FIFO releases
// the writer, and closing it unread loses the data (EPIPE). Through a link
// alike.
void FifoWithAWaitingWriter() {
  TempTree tree;
  tree.AddFile("note.txt", "needle\n");
  const std::string data(100000, 'w');
  FifoWriter writer(tree.AddFifo("pipe.txt"), data);
  tree.AddSymlink("pipe-link.txt", "pipe.txt");
  OpenWatch watch(tree.Root());

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-r", tree.Path("*.txt"), "needle"}, {"-r", tree.Path("*.txt")}}) {
    const ProgramOutcome run = RunFindWithScanners({args});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.OutLines().back(), "Found 3 file(s)");
  }
  EXPECT_EQ(watch.Opened(), std::set<std::string>{"note.txt"});
  const std::string arrived = writer.Drain();
  EXPECT_EQ(arrived.size(), data.size()) << "the writer's data must arrive whole";
  EXPECT_EQ(writer.Error(), 0);
}

// Device nodes (made here with the numbers of /dev/null, /dev/zero,
// /dev/random, /dev/kmsg and /dev/tty), a FIFO nobody writes to, a socket,
// and links to them: none is ever opened, so none can block, flood or act.
void DevicesFifosAndSocketsAreNeverOpened() {
  TempTree tree;
  tree.AddCharDevice("null.txt", 1, 3);
  tree.AddCharDevice("zero.txt", 1, 5);
  tree.AddCharDevice("random.txt", 1, 8);
  tree.AddCharDevice("kmsg.txt", 1, 11);
  tree.AddCharDevice("tty.txt", 5, 0);
  tree.AddSymlink("zero-link.txt", "zero.txt");
  tree.AddFifo("lonely.txt");
  tree.AddSocket("socket.txt");
  OpenWatch watch(tree.Root());

  const ProgramOutcome run = RunFindWithScanners({{"-r", tree.Path("*.txt"), "needle"}});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Out, "Found 8 file(s)\n");
  EXPECT_EQ(watch.Opened(), std::set<std::string>{});
}

// 3,000 levels, far past the 4,096-byte path limit, under a limit of 64
// descriptors: every planted file is listed and searched.
void ADeepTreeUnderALowDescriptorLimit() {
  // In memory where there is room: a disk file system may take seconds to
  // remove 3,000 folders.
  TempTree tree(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "");
  FolderMaker folder(tree.AddDir("deep"));
  for (int level = 0; level <= 3000; ++level) {
    if (level % 300 == 0) folder.File("n" + std::to_string(level) + ".txt", "x\nneedle\n");
    if (level < 3000) folder = folder.Make("d");
  }
  ProgramSetup listing{{"-r", tree.Path("deep/*.txt")}};
  listing.Wrapper = {"prlimit", "--nofile=64", "--"};
  const ProgramOutcome listed = RunFindWithScanners(listing);
  EXPECT_EQ(listed.ExitCode, 0);
  EXPECT_EQ(CountLines(listed, "  File : n"), 11);
  EXPECT_TRUE(Shows(
      listed, "<Directory> " + tree.Path("deep/") + [] {
        std::string path;
        for (int level = 0; level < 3000; ++level) path += "d/";
        return path;
      }() + "\n  File : n3000.txt 9 Bytes\n"));

  ProgramSetup search{{"-r", tree.Path("deep/*.txt"), "needle"}};
  search.Wrapper = listing.Wrapper;
  const ProgramOutcome searched = RunFindWithScanners(search);
  EXPECT_EQ(searched.ExitCode, 0);
  EXPECT_EQ(CountLines(searched, "\t--- BEGIN Line 2"), 11);
  EXPECT_EQ(searched.Err, "");
}

// A thread swaps a folder and a link to a folder outside the tree, as fast
// as it can, while searches run: none may show what lies outside.
void AFolderSwappedForALink() {
  TempTree tree;
  tree.AddFile("t/flip/inside.txt", "needle\n");
  tree.AddFile("outside/secret.txt", "needle\n");
  tree.AddSymlink("t/flop", "../outside");
  std::atomic<bool> done{false};
  std::atomic<int> swaps{0};
  std::thread flipper([&] {
    const std::string flip = tree.Path("t/flip"), flop = tree.Path("t/flop");
    while (!done)
      swaps += renameat2(AT_FDCWD, flip.c_str(), AT_FDCWD, flop.c_str(), RENAME_EXCHANGE) == 0;
  });
  int runs = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (runs < 300 && std::chrono::steady_clock::now() < deadline) {
    const ProgramOutcome run =
        RunFindWithScanners({{"-r", tree.Path("t/*.txt"), runs % 2 == 0 ? "needle" : ""}});
    ++runs;
    if (Shows(run, "secret")) {
      ADD_FAILURE() << "run " << runs << " left the tree:\n" << run.Out;
      break;
    }
  }
  done = true;
  flipper.join();
  EXPECT_GT(swaps.load(), 0);
}

// Output redirected into a file below the searched folder: read back, it
// would grow for as long as it is read.
void OutputIntoTheSearchedTree() {
  TempTree tree;
  tree.AddFile("a.txt", "TODO one\n");
  tree.AddFile("sub/b.txt", "TODO two\n");
  const std::string out = tree.AddFile("out/todo.txt");
  ProgramSetup setup{{"-r", tree.Path("*.txt"), "TODO"}};
  setup.StdoutPath = out;
  const ProgramOutcome run = RunFindWithScanners(setup);
  EXPECT_EQ(run.ExitCode, 2);  // as grep, which counts it an error
  EXPECT_EQ(run.Err, "quarrix-find: " + out + ": input file is also the output\n");
  const std::string written = ReadFile(out);
  EXPECT_NE(written.find("  File : a.txt 9 Bytes\n"), std::string::npos) << written;
  EXPECT_NE(written.find("  File : b.txt 9 Bytes\n"), std::string::npos) << written;
  EXPECT_EQ(written.find("todo.txt"), std::string::npos) << written;
  EXPECT_NE(written.find("Found 3 file(s)\n"), std::string::npos) << written;
}

// Permission holes, seen by a user who is not root: a folder nobody may
// read, a file nobody may read, a folder that may be read but not searched.
void PermissionHolesForAnUnprivilegedUser() {
  TempTree tree;
  tree.AddFile("open.txt", "needle\n");
  tree.AddFile("closed.txt", "needle\n");
  tree.AddFile("locked/inside.txt", "needle\n");
  tree.AddFile("listonly/in.txt", "needle\n");
  tree.AddFile("fine/deeper.txt", "needle\n");
  for (const auto& [path, mode] :
       std::vector<std::pair<std::string, mode_t>>{{"", 0755},
                                                   {"open.txt", 0644},
                                                   {"closed.txt", 0},
                                                   {"locked", 0},
                                                   {"listonly", 0444},
                                                   {"fine", 0755},
                                                   {"fine/deeper.txt", 0644}}) {
    ASSERT_EQ(chmod(tree.Path(path).c_str(), mode), 0) << path;
  }
  const std::vector<std::string> nobody = {"setpriv", "--reuid=65534", "--regid=65534",
                                           "--clear-groups", "--"};

  ProgramSetup search{{"-r", tree.Path("*.txt"), "needle"}};
  search.Wrapper = nobody;
  const ProgramOutcome searched = RunFindWithScanners(search);
  // What could not be opened is said, as grep says it, and makes the status 2.
  EXPECT_EQ(searched.ExitCode, 2);
  EXPECT_NE(searched.Err.find(tree.Path("closed.txt") + ": Permission denied"), std::string::npos)
      << searched.Err;
  EXPECT_NE(searched.Err.find(tree.Path("locked") + ": Permission denied"), std::string::npos)
      << searched.Err;
  EXPECT_EQ(CountLines(searched, "  File : "), 2) << searched.Out;
  EXPECT_TRUE(Shows(searched, "  File : open.txt 7 Bytes\n"));
  EXPECT_TRUE(Shows(searched, "  File : deeper.txt 7 Bytes\n"));
  // closed.txt, listonly/in.txt (its name is read, it cannot be opened) and
  // the two found.
  EXPECT_EQ(searched.OutLines().back(), "Found 4 file(s)");

  ProgramSetup listing{{"-r", tree.Path("*")}};
  listing.Wrapper = nobody;
  const ProgramOutcome listed = RunFindWithScanners(listing);
  EXPECT_EQ(listed.ExitCode, 2);
  EXPECT_FALSE(Shows(listed, "inside.txt"));
  EXPECT_FALSE(Shows(listed, "in.txt"));  // its size cannot be read
  EXPECT_TRUE(Shows(listed, "  File : deeper.txt 7 Bytes\n"));
}

// Links in circles, links to nowhere and links back up the tree: the walk
// ends, lists them, and searches none of them, without a word.
void LinkLoopsAndDanglingLinks() {
  TempTree tree;
  tree.AddFile("real.txt", "needle\n");
  tree.AddSymlink("here", ".");
  tree.AddSymlink("sub/up", "..");
  tree.AddSymlink("a.txt", "b.txt");
  tree.AddSymlink("b.txt", "a.txt");
  tree.AddSymlink("self.txt", "self.txt");
  tree.AddSymlink("dangling.txt", "nowhere");
  const ProgramOutcome listed = RunFindWithScanners({{"-r", tree.Path("*")}});
  EXPECT_EQ(listed.ExitCode, 0);
  EXPECT_EQ(CountLines(listed, "<Directory> "), 2) << listed.Out;  // the top and sub, once each
  EXPECT_EQ(listed.OutLines().back(), "Found 8 file(s)");

  const ProgramOutcome searched = RunFindWithScanners({{"-r", tree.Path("*.txt"), "needle"}});
  // Links that lead nowhere are passed over silently, as grep -r and rg pass
  // them over: there is nothing to search.
  EXPECT_EQ(searched.ExitCode, 0);
  EXPECT_EQ(searched.Err, "");
  EXPECT_EQ(CountLines(searched, "  File : "), 1);
  EXPECT_EQ(searched.OutLines().back(), "Found 5 file(s)");
  const ProgramOutcome nothing = RunFindWithScanners({{"-r", tree.Path("*.txt"), "zzqq"}});
  EXPECT_EQ(nothing.ExitCode, 1);
  EXPECT_EQ(nothing.Err, "");
}

// proc, sysfs and devtmpfs mounted inside the tree (in a mount namespace of
// the run's own) are not entered; a tmpfs, which holds real files, is; and
// a search that starts inside proc walks proc.
void PseudoFileSystemsInTheTree() {
  // The mounts go into a namespace that shares them with nobody; where none
  // can be had (in a chroot whose root is no mount point, the root's
  // propagation cannot be changed), the case cannot run.
  if (std::system("unshare --mount --propagation private true 2>/dev/null") != 0) {
    GTEST_SKIP() << "no mount namespace of its own to be had here";
  }
  TempTree tree;
  for (const char* mountPoint : {"p", "s", "d", "t"}) tree.AddDir(mountPoint);
  const std::vector<std::string> mounted = {
      "unshare",
      "--mount",
      "--propagation",
      "private",
      "sh",
      "-c",
      "mount -t proc proc \"$1/p\" && mount -t sysfs sysfs \"$1/s\" && "
      "mount -t devtmpfs devtmpfs \"$1/d\" && mount -t tmpfs tmpfs \"$1/t\" && "
      "echo real > \"$1/t/real.txt\" && shift && exec \"$@\"",
      "sh",
      tree.Root()};

  ProgramSetup fromOutside{{"-r", tree.Path("*")}};
  fromOutside.Wrapper = mounted;
  const ProgramOutcome outside = RunFindWithScanners(fromOutside);
  EXPECT_EQ(outside.ExitCode, 0) << outside.Err;
  EXPECT_TRUE(Shows(outside, "<Directory> " + tree.Path("t/") + "\n  File : real.txt 5 Bytes\n"));
  for (const char* pseudo : {"p/", "s/", "d/"}) {
    EXPECT_FALSE(Shows(outside, "<Directory> " + tree.Path(pseudo))) << pseudo;
  }
  EXPECT_EQ(CountLines(outside, "<Directory> "), 2) << outside.Out;

  // On one file system the tmpfs is left out too; each mount left out counts.
  const auto otherFileSystems = [](const ProgramOutcome& run) {
    const std::string label = "  folders on other file systems: ";
    const std::size_t at = run.Err.find(label);
    return at == std::string::npos ? -1 : std::stoi(run.Err.substr(at + label.size()));
  };
  EXPECT_EQ(otherFileSystems(RunFindWithScanners({{"--stats", "-r", tree.Path("*")}})), 0)
      << "without the namespace's mounts nothing to count";
  ProgramSetup counted{{"--stats", "-r", tree.Path("*")}};
  counted.Wrapper = mounted;
  const ProgramOutcome all = RunFindWithScanners(counted);
  EXPECT_EQ(all.Out, outside.Out);
  EXPECT_EQ(otherFileSystems(all), 3) << all.Err;
  ProgramSetup oneFileSystem{{"--stats", "-x", "-r", tree.Path("*")}};
  oneFileSystem.Wrapper = mounted;
  const ProgramOutcome one = RunFindWithScanners(oneFileSystem);
  EXPECT_EQ(one.ExitCode, 0) << one.Err;
  EXPECT_FALSE(Shows(one, "real.txt"));
  EXPECT_EQ(CountLines(one, "<Directory> "), 1) << one.Out;
  EXPECT_EQ(otherFileSystems(one), 4) << one.Err;
  // Started inside a mount, the walk stays on that one.
  ProgramSetup insideTmpfs{{"-x", "-r", tree.Path("t/*")}};
  insideTmpfs.Wrapper = mounted;
  EXPECT_TRUE(Shows(RunFindWithScanners(insideTmpfs), "  File : real.txt 5 Bytes\n"));

  ProgramSetup fromInside{{"-r", tree.Path("p/sys/fs/*")}};
  fromInside.Wrapper = mounted;
  const ProgramOutcome inside = RunFindWithScanners(fromInside);
  EXPECT_EQ(inside.ExitCode, 0) << inside.Err;
  EXPECT_TRUE(Shows(inside, "<Directory> " + tree.Path("p/sys/fs/inotify/") + "\n"));
}

// A disk whose reads fail: what was read before the failure is shown, the
// failure is named as grep names it, the search goes on with the next file,
// and the status is 2. -l lists no file that failed before its first match.
void ReadErrorsOnAFaultyDisk() {
  FaultFileSystem disk;
  if (!disk.Skip().empty()) GTEST_SKIP() << disk.Skip();
  const ProgramOutcome run = RunFindWithScanners({{disk.Path("*.txt"), "needle"}});
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_EQ(run.Err, "quarrix-find: " + disk.Path("bad.txt") + ": Input/output error\n" +
                         "quarrix-find: " + disk.Path("dead.txt") + ": Input/output error\n");
  // bad.txt fails from 256 KiB on: 22 of its 44 frames lie before.
  EXPECT_TRUE(Shows(run, "\t--- BEGIN Line 21001\n"));
  EXPECT_FALSE(Shows(run, "\t--- BEGIN Line 22001\n"));
  EXPECT_TRUE(Shows(run, "  File : ok.txt 7 Bytes\n\t--- BEGIN Line 1\n"));
  EXPECT_FALSE(Shows(run, "dead.txt"));
  EXPECT_EQ(run.OutLines().back(), "Found 3 file(s)");

  const ProgramOutcome listed = RunFindWithScanners({{"-l", disk.Path("*.txt"), "needle"}});
  EXPECT_EQ(listed.ExitCode, 2);
  EXPECT_EQ(listed.Out, disk.Path("bad.txt") + "\n" + disk.Path("ok.txt") + "\n");
}

// A folder of a hung file system comes after the one the worker is in: no
// helper reads ahead into it, so Ctrl+C ends the program as soon as the
// worker is free, in a listing (a folder that takes two seconds to read) and
// in a text search (a file that takes two seconds to read): the program
// ends while the hung folder still hangs.
void AHungFileSystemIsNotReadAhead() {
  FaultFileSystem disk;
  if (!disk.Skip().empty()) GTEST_SKIP() << disk.Skip();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-r", disk.Path("*")}, {"-r", disk.Path("*.txt"), "needle"}}) {
    SCOPED_TRACE(args.size() == 2 ? "listing" : "text search");
    // Lines "opendir /a" and "readdir /a" so far.
    const auto slowFolderTouches = [&] {
      std::istringstream touched(disk.Touched());
      int count = 0;
      for (std::string line; std::getline(touched, line);)
        count += line.size() > 3 && line.compare(line.size() - 3, 3, " /a") == 0;
      return count;
    };
    const auto before = slowFolderTouches();
    RunningProgram program{ProgramSetup{args}};
    // In the slow folder, which comes before the hung one.
    ASSERT_TRUE(WaitUntil([&] { return slowFolderTouches() > before; })) << disk.Touched();
    program.SendSignal(SIGINT);
    ProgramOutcome run;
    EXPECT_FALSE(ReleasedWhile(disk, [&] { run = program.Finish(); }))
        << "the program waited for the hung folder";
    EXPECT_EQ(run.Signal, SIGINT);
    EXPECT_EQ(disk.Touched().find("b-hang"), std::string::npos) << disk.Touched();
  }
}

// The first Ctrl+C while a read hangs in the middle of a frame: the program
// ends the frame and writes the summary and its counts with the read still
// hanging, in both forms, and ends by SIGINT. (The system lets the process
// go only once the file system answers the read it has taken.)
void ACtrlCWhileAReadHangs() {
  for (const bool grep : {false, true}) {
    SCOPED_TRACE(grep ? "grep" : "window");
    // A disk of its own for each, as a released read never hangs again.
    FaultFileSystem disk;
    if (!disk.Skip().empty()) GTEST_SKIP() << disk.Skip();
    const std::string path = disk.Path("r-hang/stuck.txt");
    ProgramSetup setup{{"--stats", disk.Path("r-hang/*.txt"), "needle"}};
    std::string expected =
        "  File : stuck.txt 1048576 Bytes\n\t--- BEGIN Line 1\n\t\tneedle\n\t\tline 2\n"
        "\t--- END\nProcess halted by user\nFound 1 file(s)\n";
    if (grep) {
      setup.Args.insert(setup.Args.begin(), "--format=grep");
      expected = path + ":1:needle\n" + path + "-2-line 2\n";
    }
    RunningProgram program(setup);
    ASSERT_TRUE(WaitUntil([&] {
      return disk.Touched().find("read /r-hang/stuck.txt\n") != std::string::npos;
    })) << disk.Touched();
    program.SendSignal(SIGINT);
    std::string shown;
    EXPECT_FALSE(ReleasedWhile(disk, [&] { shown = program.ReadOutput(expected.size() + 1); }))
        << "the program waited for the read";
    EXPECT_EQ(shown, expected) << "the output should have ended";
    disk.Release();
    const ProgramOutcome run = program.Finish();
    EXPECT_EQ(run.Signal, SIGINT) << "exit code " << run.ExitCode;
    EXPECT_EQ(run.Out, expected);
    EXPECT_EQ(run.Err.rfind("Passed over:\n", 0), 0u) << run.Err;
  }
}

// A FIFO whose writer waits, swapped with a regular file over and over
// (renameat2 RENAME_EXCHANGE) while the search runs: the type checked must
// be the type opened, so the writer is never released.
void AFifoSwappedWithAFileInARace() {
  TempTree tree;
  tree.AddFile("t/a.txt", "needle\n");
  FifoWriter writer(tree.AddFifo("t/b.txt"), std::string(100000, 'w'));
  std::atomic<bool> done{false};
  std::atomic<int> swaps{0};
  std::thread swapper([&] {
    const std::string a = tree.Path("t/a.txt"), b = tree.Path("t/b.txt");
    while (!done)
      swaps += renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
  });
  int runs = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (runs < 300 && std::chrono::steady_clock::now() < deadline) {
    RunFindWithScanners({{"-r", tree.Path("t/*.txt"), "needle"}});
    ++runs;
    if (!writer.StillWaits()) {
      ADD_FAILURE() << "run " << runs << " released the writer";
      break;
    }
  }
  done = true;
  swapper.join();
  EXPECT_GT(swaps.load(), 0);
  // The FIFO back under its own name, for the writer to be drained.
  if (struct stat fifo{};
      lstat(tree.Path("t/b.txt").c_str(), &fifo) == 0 && !S_ISFIFO(fifo.st_mode)) {
    ASSERT_EQ(renameat2(AT_FDCWD, tree.Path("t/a.txt").c_str(), AT_FDCWD,
                        tree.Path("t/b.txt").c_str(), RENAME_EXCHANGE),
              0);
  }
  EXPECT_EQ(writer.Drain().size(), 100000u);
  EXPECT_EQ(writer.Error(), 0);
}

struct HostileTree {
  const char* Name;
  void (*Check)();
};

const HostileTree kHostileTrees[] = {
    {"FifoWithAWaitingWriter", FifoWithAWaitingWriter},
    {"DevicesFifosAndSocketsAreNeverOpened", DevicesFifosAndSocketsAreNeverOpened},
    {"ADeepTreeUnderALowDescriptorLimit", ADeepTreeUnderALowDescriptorLimit},
    {"AFolderSwappedForALink", AFolderSwappedForALink},
    {"OutputIntoTheSearchedTree", OutputIntoTheSearchedTree},
    {"PermissionHolesForAnUnprivilegedUser", PermissionHolesForAnUnprivilegedUser},
    {"LinkLoopsAndDanglingLinks", LinkLoopsAndDanglingLinks},
    {"PseudoFileSystemsInTheTree", PseudoFileSystemsInTheTree},
    {"ReadErrorsOnAFaultyDisk", ReadErrorsOnAFaultyDisk},
    {"AHungFileSystemIsNotReadAhead", AHungFileSystemIsNotReadAhead},
    {"ACtrlCWhileAReadHangs", ACtrlCWhileAReadHangs},
    {"AFifoSwappedWithAFileInARace", AFifoSwappedWithAFileInARace},
};

void PrintTo(const HostileTree& tree, std::ostream* out) { *out << tree.Name; }

class Hostile : public ::testing::TestWithParam<std::tuple<HostileTree, int>> {};

TEST_P(Hostile, Tree) {
  threads = std::get<1>(GetParam());
  std::get<0>(GetParam()).Check();
}

INSTANTIATE_TEST_SUITE_P(Trees, Hostile,
                         ::testing::Combine(::testing::ValuesIn(kHostileTrees),
                                            ::testing::ValuesIn(kThreadCounts)),
                         [](const ::testing::TestParamInfo<Hostile::ParamType>& info) {
                           return std::string(std::get<0>(info.param).Name) + "_j" +
                                  std::to_string(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace quarrix::testing
