// SPDX-License-Identifier: GPL-3.0-or-later
// The hand-over between a worker and its window's thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/hand_over/hand_over.h"
#include "engine/hand_over/spin_budget.h"
#include "tests/support/one_cpu.h"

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

// On one CPU the side it waits for cannot run while it spins: it must go
// to sleep at once, whatever its recent waits were.
TEST(SpinBudget, NeverSpinsOnASingleCpu) {
  OneCpu pinned;
  SpinBudget budget;
  for (int wait = 0; wait < 100; ++wait) {
    int looks = 0;
    EXPECT_FALSE(budget.Spin([&] { return ++looks > 1000000; }));
    EXPECT_EQ(looks, 1);
    budget.Slept();
  }
}

// The window's event loop as the hand-over sees it: notices arrive from the
// worker's thread, and each one leads to a ServePending on this thread.
class NoticeLoop {
 public:
  void Notify() {
    {
      std::lock_guard lock(mutex_);
      pending_ = true;
    }
    noticed_.notify_one();
  }
  // Serves on notices until stop() holds; tests stop now and then too.
  template <class Stop>
  void ServeUntil(HandOver& channel, Stop stop) {
    while (!stop()) {
      std::unique_lock lock(mutex_);
      noticed_.wait_for(lock, std::chrono::milliseconds(1), [this] { return pending_; });
      const bool pending = std::exchange(pending_, false);
      lock.unlock();
      if (pending) channel.ServePending();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable noticed_;
  bool pending_ = false;
};

void BusyFor(std::chrono::microseconds time) {
  const auto end = std::chrono::steady_clock::now() + time;
  while (std::chrono::steady_clock::now() < end) {
  }
}

// Thousands of effects of uneven cost, with pauses on the worker's side and
// pokes from a third thread: served first through notices, as an event loop
// serves them, then by the close wait. Each effect runs once, on the
// window's thread, in order, and has run when its Run returns, whether each
// side found the other spinning, yielding or asleep.
void RunUnevenEffects() {
  constexpr int kEffects = 20000;
  HandOver channel;
  NoticeLoop loop;
  channel.SetNotifier([&] { loop.Notify(); });
  const std::thread::id window = std::this_thread::get_id();
  std::vector<int> ran;  // window's thread only
  std::atomic<int> lastRun{-1};
  std::atomic<int> posted{0};
  std::atomic<bool> ended{false};
  int wrongThread = 0;
  int notRunOnReturn = 0;
  int failuresBack = 0;

  std::thread worker([&] {
    for (int i = 0; i < kEffects; ++i) {
      if (i % 13 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
      posted = i;
      try {
        channel.Run([&] {
          if (std::this_thread::get_id() != window) ++wrongThread;
          ran.push_back(i);
          if (i % 7 == 0) BusyFor(std::chrono::microseconds(20));
          lastRun = i;
          if (i % 101 == 0) throw std::runtime_error(std::to_string(i));
        });
      } catch (const std::runtime_error& failure) {
        failuresBack += failure.what() == std::to_string(i);
      }
      notRunOnReturn += lastRun.load() != i;
    }
    ended = true;
    channel.MarkWorkerEnded();
  });
  std::thread poker([&] {
    while (!ended) {
      channel.Poke();
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  });

  loop.ServeUntil(channel, [&] { return posted.load() >= kEffects / 2; });
  channel.WaitForEnd();
  worker.join();
  poker.join();

  EXPECT_EQ(wrongThread, 0);
  EXPECT_EQ(notRunOnReturn, 0);
  EXPECT_EQ(failuresBack, (kEffects + 100) / 101);
  ASSERT_EQ(ran.size(), std::size_t(kEffects));
  for (int i = 0; i < kEffects; ++i) ASSERT_EQ(ran[i], i);
}

TEST(HandOverStress, UnevenEffectsArriveOnceInOrderThroughNoticesAndTheCloseWait) {
  RunUnevenEffects();
}

// Sharing a CPU, a side that waited by spinning would starve the other.
TEST(HandOverStress, UnevenEffectsArriveOnceInOrderWhenBothSidesShareOneCpu) {
  OneCpu pinned;
  RunUnevenEffects();
}

}  // namespace
}  // namespace quarrix
