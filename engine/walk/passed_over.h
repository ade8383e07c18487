// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a search passed over, and why: the answer to "why isn't my file
// found?". The worker counts as it walks and reports the counts at the end
// of each run (WindowPort::ReportPassedOverCounts); each front end decides
// how they look. Only what the search itself passes over counts: a helper
// that reads a folder ahead of it counts what it passed over there with
// the folder's facts, and the worker adds that when it takes them.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace quarrix {

enum class PassedOver : std::uint8_t {
  HiddenFolder,      // a dot folder, not entered without HiddenFolders
  SkippedFolder,     // a folder whose name matches a skip mask
  FolderLink,        // a link to a folder, which the walk never follows
  SpecialFile,       // a FIFO, socket or device that a text search never opens
  OtherFileSystem,   // a folder on another file system, not entered
  OutsideSizeRange,  // an entry the name mask passes, outside the size range
  Unreadable,        // a folder or file that could not be opened or read
};

inline constexpr std::size_t kPassedOverReasons = 7;

// Counts by reason, as plain numbers.
struct PassedOverCounts {
  std::array<std::uint64_t, kPassedOverReasons> ByReason{};

  std::uint64_t operator[](PassedOver reason) const {
    return ByReason[static_cast<std::size_t>(reason)];
  }
  std::uint64_t Total() const {
    std::uint64_t total = 0;
    for (const std::uint64_t count : ByReason) total += count;
    return total;
  }
  bool operator==(const PassedOverCounts&) const = default;
};

// Counted by one thread and read by any: a front end that gives up waiting
// for its worker (a read that hangs) still has the counts so far.
class PassedOverTally {
 public:
  void Add(PassedOver reason) {
    counts_[static_cast<std::size_t>(reason)].fetch_add(1, std::memory_order_relaxed);
  }
  void Add(const PassedOverCounts& counts) {
    for (std::size_t i = 0; i < kPassedOverReasons; ++i) {
      if (counts.ByReason[i] != 0) {
        counts_[i].fetch_add(counts.ByReason[i], std::memory_order_relaxed);
      }
    }
  }
  void Clear() {
    for (std::atomic<std::uint64_t>& count : counts_) count.store(0, std::memory_order_relaxed);
  }
  PassedOverCounts Snapshot() const {
    PassedOverCounts counts;
    for (std::size_t i = 0; i < kPassedOverReasons; ++i) {
      counts.ByReason[i] = counts_[i].load(std::memory_order_relaxed);
    }
    return counts;
  }

 private:
  std::array<std::atomic<std::uint64_t>, kPassedOverReasons> counts_{};
};

}  // namespace quarrix
