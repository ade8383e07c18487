// SPDX-License-Identifier: GPL-3.0-or-later
// The hand-over between a worker and its window's thread.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "engine/hand_over.h"

namespace quarrix {
namespace {

TEST(HandOver, EffectsRunOnTheServingThreadInOrderAndFailuresComeBack) {
  HandOver channel;
  const std::thread::id window = std::this_thread::get_id();
  std::vector<int> order;
  bool sawFailure = false;
  std::atomic<bool> ended{false};
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i)
      channel.Run([&] {
        EXPECT_EQ(std::this_thread::get_id(), window);
        order.push_back(i);
      });
    try {
      channel.Run([] { throw std::runtime_error("pane full"); });
    } catch (const std::runtime_error& failure) {
      sawFailure = std::string(failure.what()) == "pane full";
    }
    ended = true;
    channel.MarkWorkerEnded();
  });
  channel.WaitForEnd();
  worker.join();
  EXPECT_TRUE(ended);
  EXPECT_TRUE(sawFailure);
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
}

// A modal effect (an error box) runs a nested event loop, which serves
// hand-overs again: the effect under way must not run a second time.
TEST(HandOver, ANestedServeDoesNotRunTheEffectUnderWayAgain) {
  HandOver channel;
  int runs = 0;
  std::thread worker([&] {
    channel.Run([&] {
      ++runs;
      EXPECT_EQ(channel.ServePending(), 0);
    });
    channel.MarkWorkerEnded();
  });
  channel.WaitForEnd();
  worker.join();
  EXPECT_EQ(runs, 1);
}

TEST(HandOver, TheNotifierIsToldWhenNobodyIsServing) {
  HandOver channel;
  std::atomic<int> notices{0};
  channel.SetNotifier([&] { notices.fetch_add(1); });
  std::thread worker([&] {
    channel.Run([] {});
    channel.MarkWorkerEnded();
  });
  while (notices.load() == 0) std::this_thread::yield();
  channel.WaitForEnd();
  worker.join();
  EXPECT_GE(notices.load(), 1);
}

}  // namespace
}  // namespace quarrix
