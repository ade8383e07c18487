// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/walk/file_open.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "tests/support/fifo_writer.h"
#include "tests/support/open_watch.h"
#include "tests/support/temp_tree.h"

namespace quarrix {
namespace {

using testing::FifoWriter;
using testing::OpenWatch;

// The one-call open and the step-by-step one must agree on every kind of
// entry: which they open, and the error they give for the rest. Where the
// kernel has no one-call open the first falls back on the second, and the
// table still holds.
TEST(OpenRegularFile, BothWaysAgreeOnEveryKindOfEntry) {
  TempTree tree;
  tree.AddFile("a.txt", "text");
  tree.AddDir("folder");
  tree.AddFifo("pipe");
  tree.AddSymlink("to-file", "a.txt");
  tree.AddSymlink("to-folder", "folder");
  tree.AddSymlink("to-pipe", "pipe");
  tree.AddSymlink("dangling", "missing.txt");
  tree.AddSymlink("loop", "loop");
  const int folder = ::open(tree.Root().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  const struct {
    const char* name;
    LinkRule links;
    bool opens;
    int error;  // when it does not open; 0: there, but no regular file
  } cases[] = {
      {"a.txt", LinkRule::Follow, true, 0},
      {"a.txt", LinkRule::NoFollow, true, 0},
      {"folder", LinkRule::Follow, false, 0},
      {"pipe", LinkRule::Follow, false, 0},
      {"to-file", LinkRule::Follow, true, 0},
      {"to-file", LinkRule::NoFollow, false, 0},
      {"to-folder", LinkRule::Follow, false, 0},
      {"to-pipe", LinkRule::Follow, false, 0},
      // A link that leads nowhere passes silently; a file that is gone does not.
      {"dangling", LinkRule::Follow, false, 0},
      {"dangling", LinkRule::NoFollow, false, 0},
      {"loop", LinkRule::Follow, false, 0},
      {"missing.txt", LinkRule::Follow, false, ENOENT},
      {"missing.txt", LinkRule::NoFollow, false, ENOENT},
      {"a.txt/b", LinkRule::Follow, false, ENOTDIR},
  };
  for (const auto& c : cases) {
    const std::string what =
        std::string(c.name) + (c.links == LinkRule::Follow ? "" : " (no follow)");
    for (const auto open : {OpenRegularFile, OpenRegularFileStepByStep}) {
      const OpenedFile opened = open(folder, c.name, c.links);
      EXPECT_EQ(opened.Fd.IsOpen(), c.opens) << what;
      EXPECT_EQ(opened.Error, c.error) << what;
      if (opened.Fd.IsOpen()) {
        EXPECT_EQ(opened.Status.st_size, 4) << what;
      }
    }
  }
  ::close(folder);
}

// Not even the one call may open a FIFO: its waiting writer would be let go
// into a closed pipe.
TEST(OpenRegularFile, LeavesAWaitingWriterWaiting) {
  TempTree tree;
  FifoWriter writer(tree.AddFifo("pipe"), "data");
  OpenWatch watch(tree.Root());
  for (const LinkRule links : {LinkRule::Follow, LinkRule::NoFollow}) {
    EXPECT_FALSE(OpenRegularFile(AT_FDCWD, tree.Path("pipe").c_str(), links).Fd.IsOpen());
  }
  EXPECT_TRUE(writer.StillWaits());
  EXPECT_EQ(watch.Opened().count("pipe"), 0u);
  EXPECT_EQ(writer.Drain(), "data");
}

}  // namespace
}  // namespace quarrix
