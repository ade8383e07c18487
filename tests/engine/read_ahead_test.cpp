// SPDX-License-Identifier: GPL-3.0-or-later
// The read-ahead, of a text search's files and of a listing's folders: what
// it opens, how far ahead it goes, and that it stops at once; and that a
// search shows the same with it or without.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/file_identity.h"
#include "engine/read_ahead/file_read_ahead.h"
#include "engine/read_ahead/file_warmer.h"
#include "engine/read_ahead/folder_read_ahead.h"
#include "engine/unique_fd.h"
#include "engine/walk/file_system_type.h"
#include "engine/walk/folder_entries.h"
#include "engine/walk/folder_source.h"
#include "engine/walk/walk_plan.h"
#include "tests/support/fifo_writer.h"
#include "tests/support/open_watch.h"
#include "tests/support/recording_port.h"
#include "tests/support/temp_tree.h"

namespace quarrix {
namespace {

using namespace std::chrono_literals;
using testing::FifoWriter;
using testing::OpenWatch;
using testing::RecordedWorker;

// How long a wait for the helpers may last before it counts as a hang: a
// loaded machine may keep them from running for a long while.
constexpr auto kHang = 60s;

// Records what it is asked to read in, as the worker's position was then,
// and can hold the caller in a call, as a hung file system would.
class RecordingWarmer : public FileWarmer {
 public:
  RecordingWarmer(std::uint64_t askedPerFile, bool held)
      : askedPerFile_(askedPerFile), hold_(held) {}

  WarmOutcome Warm(int, const char* name, std::uint64_t limit) override {
    std::unique_lock lock(mutex_);
    names_.push_back(name);
    if (onCall_) onCall_(names_.size());
    const std::uint64_t at = worker->load();
    if (names_.size() > at) mostAhead_ = std::max<std::uint64_t>(mostAhead_, names_.size() - at);
    const std::uint64_t asked = std::min(askedPerFile_, limit);
    bytesWhileWorkerIdle_ += worker->load() == 0 ? asked : 0;
    changed_.notify_all();
    ++held_;
    changed_.wait(lock, [&] { return !hold_; });
    --held_;
    return {true, false, asked};
  }

  // Waits until `count` files were asked for; false only when the helpers
  // hang.
  bool WaitForCalls(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kHang, [&] { return names_.size() >= count; });
  }
  // Callers waiting in a call now.
  std::size_t Held() {
    std::lock_guard lock(mutex_);
    return held_;
  }
  std::vector<std::string> Names() {
    std::lock_guard lock(mutex_);
    return names_;
  }
  std::uint64_t MostAhead() {
    std::lock_guard lock(mutex_);
    return mostAhead_;
  }
  std::uint64_t BytesWhileWorkerIdle() {
    std::lock_guard lock(mutex_);
    return bytesWhileWorkerIdle_;
  }
  void Hold(bool hold) {
    std::lock_guard lock(mutex_);
    hold_ = hold;
    changed_.notify_all();
  }

  // Called with the number of calls so far, under the warmer's lock.
  void OnCall(std::function<void(std::size_t)> onCall) {
    std::lock_guard lock(mutex_);
    onCall_ = std::move(onCall);
  }

  const std::atomic<std::uint64_t>* worker = nullptr;  // the test's own count, moved first

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> names_;
  std::uint64_t askedPerFile_;
  std::uint64_t mostAhead_ = 0;
  std::uint64_t bytesWhileWorkerIdle_ = 0;
  bool hold_;
  std::size_t held_ = 0;
  std::function<void(std::size_t)> onCall_;
};

bool WaitUntil(const std::function<bool()>& done) {
  const auto hang = std::chrono::steady_clock::now() + kHang;
  while (!done() && std::chrono::steady_clock::now() < hang) std::this_thread::sleep_for(2ms);
  return done();
}

// A folder of `count` files f000.txt... in one folder.
void AddFiles(TempTree& tree, const std::string& folder, int count) {
  for (int i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%03d.txt", i);
    tree.AddFile(folder + "/" + name, "some text\n");
  }
}

// A text search's read-ahead, with a warmer that records.
struct Helper {
  std::atomic<bool> stop{false};
  std::atomic<bool> quit{false};
  std::atomic<std::uint64_t> worker{0};
  std::shared_ptr<RecordingWarmer> warmer;
  std::unique_ptr<FileReadAhead> readAhead;
  std::weak_ptr<const void> helpers;

  // onCall: installed before the helper starts, so that it sees every call.
  Helper(const TempTree& tree, ReadAheadLimits limits, std::uint64_t askedPerFile = 0,
         bool held = false, const std::function<void(Helper&, std::size_t)>& onCall = {})
      : warmer(std::make_shared<RecordingWarmer>(askedPerFile, held)) {
    warmer->worker = &worker;
    if (onCall) warmer->OnCall([this, onCall](std::size_t calls) { onCall(*this, calls); });
    readAhead = std::make_unique<FileReadAhead>(WalkPlan(tree.Path(), "*.txt", true, true), warmer,
                                                stop, quit, limits);
    helpers = readAhead->Helpers();
    readAhead->FolderVisited();
  }
  void WorkerExamines(int entries) {
    for (int i = 0; i < entries; ++i) {
      ++worker;
      readAhead->EntryExamined();
    }
  }
  // Stops the helper and waits until all its threads have let go.
  bool Ended() {
    readAhead.reset();
    return WaitUntil([&] { return helpers.expired(); });
  }
};

// A listing's read-ahead, in `folder`.
struct Readers {
  std::atomic<bool> stop{false};
  std::atomic<bool> quit{false};
  std::unique_ptr<FolderReadAhead> readAhead;
  std::weak_ptr<const void> helpers;

  Readers(const std::string& folder, ReadAheadLimits limits, const std::string& mask) {
    readAhead = std::make_unique<FolderReadAhead>(WalkPlan(folder + "/", mask, true, false), stop,
                                                  quit, limits);
    helpers = readAhead->Helpers();
    readAhead->FolderVisited({});
  }
  bool Ended() {
    readAhead.reset();
    return WaitUntil([&] { return helpers.expired(); });
  }
};

// Called on what no search may open, the real warmer opens nothing and
// leaves a FIFO's waiting writer waiting.
TEST(FileWarmer, OpensRegularFilesOnlyAndNeverFollowsALink) {
  TempTree tree;
  tree.AddFile("w/plain.txt", "text\n");
  tree.AddSymlink("w/link.txt", "plain.txt");
  FifoWriter writer(tree.AddFifo("w/pipe.txt"), "data");
  tree.AddCharDevice("w/zero.txt", 1, 5);
  tree.AddSocket("w/socket.txt");
  tree.AddDir("w/folder.txt");
  OpenWatch watch(tree.Path("w"));
  UniqueFd folder(::open(tree.Path("w").c_str(), O_RDONLY | O_DIRECTORY));
  const auto warmer = SystemFileWarmer();
  const struct {
    const char* name;
    bool opened;
  } cases[] = {{"plain.txt", true},   {"link.txt", false},   {"pipe.txt", false},
               {"zero.txt", false},   {"socket.txt", false}, {"folder.txt", false},
               {"missing.txt", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(warmer->Warm(folder.Get(), c.name, 1 << 20).Opened, c.opened) << c.name;
  }
  EXPECT_EQ(watch.Opened(), std::set<std::string>{"plain.txt"});
  EXPECT_EQ(writer.Drain(), "data");
  EXPECT_EQ(writer.Error(), 0);
}

// Only regular files that pass the mask; FIFOs, devices, links, sockets and folders are never
// handed on.
TEST(FileReadAhead, HandsOnOnlyTheRegularFilesTheSearchOpens) {
  TempTree tree;
  tree.AddFile("a.txt", "x");
  tree.AddFile("skip.doc", "x");
  tree.AddFifo("pipe.txt");
  tree.AddCharDevice("zero.txt", 1, 5);
  tree.AddSymlink("link.txt", "a.txt");
  tree.AddSocket("socket.txt");
  tree.AddFile("sub/b.txt", "x");
  tree.AddFile(".hidden/c.txt", "x");  // the walk passes hidden folders over
  Helper helper(tree, {});
  ASSERT_TRUE(helper.warmer->WaitForCalls(3));
  std::this_thread::sleep_for(50ms);  // time to hand on more, were it to
  EXPECT_TRUE(helper.Ended());
  const std::vector<std::string> names = helper.warmer->Names();
  // The link leads to a regular file, as the search sees it; the real warmer
  // does not follow it (above).
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
            (std::set<std::string>{"a.txt", "link.txt", "b.txt"}));
  EXPECT_EQ(names.size(), 3u);
}

// Never more entries ahead of the worker than the bound, nor more bytes
// asked for than the bound while the worker stays put; as the worker moves
// on, so does the read-ahead, to the last file.
TEST(FileReadAhead, StaysWithinItsBoundsAheadOfTheWorker) {
  TempTree tree;
  AddFiles(tree, "one", 40);
  AddFiles(tree, "two", 40);
  struct {
    const char* what;
    ReadAheadLimits limits;
    std::uint64_t askedPerFile;
    std::size_t whileIdle;  // files asked for while the worker stays put
  } cases[] = {
      {"by entries", {.Entries = 8}, 0, 8},
      {"by bytes", {.Entries = 64, .Bytes = 10'000, .BytesPerFile = 4'000}, 4'000, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Helper helper(tree, c.limits, c.askedPerFile);
    ASSERT_TRUE(helper.warmer->WaitForCalls(c.whileIdle));
    std::this_thread::sleep_for(50ms);  // time to go too far, were it to
    EXPECT_EQ(helper.warmer->Names().size(), c.whileIdle);
    EXPECT_LE(helper.warmer->BytesWhileWorkerIdle(), c.limits.Bytes);
    for (int i = 0; i < 80; ++i) {
      helper.WorkerExamines(1);
      if (i % 4 == 0) std::this_thread::sleep_for(1ms);
    }
    EXPECT_LE(helper.warmer->MostAhead(), c.limits.Entries);
    EXPECT_GT(helper.warmer->Names().size(), c.whileIdle);
    EXPECT_TRUE(helper.Ended());
  }
}

// Stop() returns at once, with the helper still held in its call; nothing
// more is asked for after it. The worker's own stop request ends it as well.
TEST(FileReadAhead, StopsAtOnceAndNeverHoldsUpTheWorker) {
  TempTree tree;
  AddFiles(tree, "many", 50);
  {
    Helper helper(tree, {}, 0, true);
    ASSERT_TRUE(helper.warmer->WaitForCalls(1));
    helper.readAhead->Stop();
    EXPECT_GE(helper.warmer->Held(), 1u);  // Stop() did not wait for it
    helper.warmer->Hold(false);
    helper.readAhead.reset();
    EXPECT_TRUE(helper.Ended());
    EXPECT_LE(helper.warmer->Names().size(), ReadAheadLimits{}.Warmers);
  }
  for (const bool byQuit : {false, true}) {
    Helper helper(tree, {}, 0, false, [byQuit](Helper& h, std::size_t calls) {
      if (calls == 3) (byQuit ? h.quit : h.stop) = true;
    });
    ASSERT_TRUE(helper.warmer->WaitForCalls(3));
    std::this_thread::sleep_for(50ms);  // time to hand on more, were it to
    EXPECT_LE(helper.warmer->Names().size(), 3 + ReadAheadLimits{}.Warmers);
    EXPECT_TRUE(helper.Ended());
  }
}

// A listing's readers open the folders the worker comes to next, no more
// than the bound ahead of it, and nothing else: no FIFO (whose writer would
// be released), no folder through a link. The worker's stop or quit request
// ends them, with nothing more opened.
TEST(FolderReadAhead, ReadsTheNextFoldersWithinTheBoundAndStops) {
  TempTree tree;
  for (int i = 0; i < 30; ++i) tree.AddFile("t/s" + std::to_string(100 + i) + "/a.txt", "x");
  tree.AddFile("outside/b.txt", "x");
  tree.AddSymlink("t/link", "../outside");
  for (const bool byQuit : {false, true}) {
    SCOPED_TRACE(byQuit ? "quit" : "stop");
    FifoWriter writer(tree.AddFifo("t/pipe" + std::to_string(byQuit) + ".txt"), "data");
    OpenWatch watch(tree.Path("t"));
    OpenWatch outside(tree.Path("outside"));
    Readers helper(tree.Path("t"), {.Folders = 4}, "*.txt");
    const auto opened = [&] { return watch.Opened().size(); };
    ASSERT_TRUE(WaitUntil([&] { return opened() >= 4; }));
    std::this_thread::sleep_for(50ms);  // time to go too far, were it to
    EXPECT_EQ(opened(), 4u);
    for (std::uint32_t i = 0; i < 10; ++i) {
      helper.readAhead->FolderVisited(WalkPosition{i});
      ASSERT_TRUE(WaitUntil([&] { return opened() >= 5 + i; }));
    }
    (byQuit ? helper.quit : helper.stop) = true;
    helper.readAhead->FolderVisited(WalkPosition{10});
    std::this_thread::sleep_for(50ms);  // time to read on, were they to
    EXPECT_EQ(opened(), 14u);
    EXPECT_TRUE(outside.Opened().empty());
    EXPECT_EQ(writer.Drain(), "data");
    EXPECT_TRUE(helper.Ended());
  }
}

// A folder read ahead goes to the worker, open and read, only when it is
// the very one the worker is about to enter: the same parent, the same name,
// at the same place in the walk. Anything else, the worker opens itself.
TEST(FolderReadAhead, HandsAFolderOverOnlyToTheWalkThatComesToIt) {
  TempTree tree;
  for (const char* name : {"a", "b", "c"}) tree.AddFile(std::string("t/") + name + "/x.txt", "x");
  const auto identityOf = [](const std::string& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return FileIdentity{status.st_dev, status.st_ino};
  };
  // Where each subfolder comes, as the walk lists them.
  UniqueFd top(open(tree.Path("t").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  FolderEntries topEntries;
  ASSERT_EQ(topEntries.Read(SystemFolders(), top.Get()), 0);
  std::vector<std::string> order;
  WalkPlan(tree.Path("t") + "/", "*", true, false).AppendSubfolders(topEntries, top.Get(), order);
  ASSERT_EQ(order.size(), 3u);
  const FileIdentity parent = identityOf(tree.Path("t"));

  // The worker comes to a folder once: asking moves it there, and a read
  // that ends later is dropped. So each try waits longer for the reads, for
  // as long as a loaded machine may keep the readers from running.
  const auto hang = std::chrono::steady_clock::now() + kHang;
  for (int attempt = 1;; ++attempt) {
    ASSERT_LT(std::chrono::steady_clock::now(), hang) << "no folder was handed over";
    OpenWatch watch(tree.Path("t"));
    Readers helper(tree.Path("t"), {.Folders = 8}, "*.txt");
    const auto take = [&](std::uint32_t index, const FileIdentity& in, const std::string& name,
                          FolderEntries& into, FileIdentity& found) {
      return helper.readAhead->TakeFolder(WalkPosition{index}, in, name, into, found);
    };
    ASSERT_TRUE(WaitUntil([&] { return watch.Opened().size() >= 3; }));  // a, b and c
    std::this_thread::sleep_for(attempt * 10ms);

    FolderEntries entries;
    FileIdentity identity;
    EXPECT_FALSE(
        take(0, identityOf(tree.Path("t/" + order[1])), order[0], entries, identity).IsOpen())
        << "another parent";
    EXPECT_FALSE(take(1, parent, order[0], entries, identity).IsOpen()) << "another name";
    const UniqueFd fd = take(2, parent, order[2], entries, identity);
    if (!fd.IsOpen()) continue;
    const FileIdentity expected = identityOf(tree.Path("t/" + order[2]));
    EXPECT_EQ(identity, expected);
    struct stat status {};
    ASSERT_EQ(fstat(fd.Get(), &status), 0);
    EXPECT_EQ((FileIdentity{status.st_dev, status.st_ino}), expected);
    std::vector<std::string> names;
    FolderEntry entry;
    for (std::size_t at = 0; entries.Next(at, entry);) names.emplace_back(entry.Name);
    EXPECT_NE(std::find(names.begin(), names.end(), "x.txt"), names.end());
    // Once at most.
    EXPECT_FALSE(take(2, parent, order[2], entries, identity).IsOpen());
    EXPECT_TRUE(helper.Ended());
    break;
  }
}

// Over folders already cached the readers soon end by themselves, the
// worker never moving, as a warm run must not pay for them.
TEST(FolderReadAhead, ReadersEndOverCachedFolders) {
  TempTree tree;
  for (int i = 0; i < 200; ++i) tree.AddFile("t/s" + std::to_string(i) + "/a.txt", "x");
  OpenWatch watch(tree.Path("t"));
  Readers helper(tree.Path("t"), {.Folders = 1000}, "*.txt");
  ASSERT_TRUE(WaitUntil([&] { return watch.Opened().size() >= 40; }));
  std::this_thread::sleep_for(100ms);  // time to read them all, were they to
  EXPECT_LT(watch.Opened().size(), 200u);
}

// The search and the listing show the same lines, in the same order, with
// read-ahead and without, here with files on either side of folders and a
// FIFO among them.
TEST(ReadAhead, ChangesNothingTheSearchShows) {
  TempTree tree;
  AddFiles(tree, "t", 30);
  tree.AddFile("t/x/hit.txt", "a\nneedle\nb\n");
  tree.AddFile("t/y/z/deep.txt", "needle\n");
  tree.AddFifo("t/y/pipe.txt");
  tree.AddFile("t/y/last.txt", "no\nneedle here\n");
  for (int i = 0; i < 20; ++i) AddFiles(tree, "t/w/" + std::to_string(i), 3);
  for (const char* text : {"needle", ""}) {
    SCOPED_TRACE(text);
    std::vector<std::string> seen[2];
    for (int withReadAhead = 0; withReadAhead < 2; ++withReadAhead) {
      RecordedWorker run;
      if (withReadAhead == 0) run.Worker.Warmer = nullptr;
      SearchCriteria criteria;
      criteria.FileSpec = tree.Path("t/*.txt");
      criteria.SearchText = text;
      criteria.SearchSubDirs = true;
      run.Run(criteria);
      seen[withReadAhead] = run.Port.Texts();
    }
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[1].back(), "Found 94 file(s)");
  }
}

// The read-ahead keeps to file systems whose reads end. One not yet entered
// is told by the mount table, so that a hung file system is never asked; the
// start, which the worker reads anyway, by its own folder.
TEST(ReadAheadFileSystems, OnlyLocalDiskFileSystemsAreReadAhead) {
  for (const char* local : {"ext4", "xfs", "btrfs", "tmpfs", "overlay"}) {
    EXPECT_TRUE(WalkPlan::ReadsAheadOn(local)) << local;
  }
  for (const char* other :
       {"nfs", "nfs4", "cifs", "smb3", "fuse", "fuse.sshfs", "9p", "proc", "devtmpfs", ""}) {
    EXPECT_FALSE(WalkPlan::ReadsAheadOn(other)) << other;
  }
  TempTree tree;
  // The tests' own trees lie on a disk.
  for (const auto& [path, local] : {std::pair{std::string("/proc"), false}, {tree.Root(), true}}) {
    const UniqueFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat status {};
    ASSERT_EQ(::fstat(folder.Get(), &status), 0) << path;
    EXPECT_EQ(WalkPlan::ReadsAheadOnFolder(folder.Get(), status.st_dev), local) << path;
  }
}

// In a chroot whose root is no mount point the mount table lacks the root's
// file system, as it lacks any that the process reaches only below its
// root; the start's file system is told all the same. Here a tmpfs, in a
// mount namespace of the child's own, is entered below its root, with no
// /proc at all to read a table from.
TEST(ReadAheadFileSystems, StartMissingFromTheMountTableIsReadAhead) {
  TempTree tree;
  tree.AddDir("m");
  const std::string mountPoint = tree.Path("m");
  constexpr int kCannot = 77, kTableHoldsIt = 3, kRefused = 1;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, nullptr) != 0 ||
        ::mkdir((mountPoint + "/below").c_str(), 0700) != 0 ||
        ::chroot((mountPoint + "/below").c_str()) != 0 || ::chdir("/") != 0) {
      ::_exit(kCannot);
    }
    const int start = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat status {};
    if (start < 0 || ::fstat(start, &status) != 0) ::_exit(kCannot);
    if (MountedFileSystemTypeOf(status.st_dev)) ::_exit(kTableHoldsIt);
    ::_exit(WalkPlan::ReadsAheadOnFolder(start, status.st_dev) ? 0 : kRefused);
  }
  int wait = 0;
  ASSERT_EQ(::waitpid(child, &wait, 0), child);
  ASSERT_TRUE(WIFEXITED(wait));
  if (WEXITSTATUS(wait) == kCannot) GTEST_SKIP() << "no mount namespace or chroot to be had here";
  EXPECT_EQ(WEXITSTATUS(wait), 0) << "1: refused; 3: the mount table held the device";
}

}  // namespace
}  // namespace quarrix
