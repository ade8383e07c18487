// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A writer waiting on a FIFO for its reader, as `printf ... > fifo` does:
// its open blocks until somebody opens the FIFO for reading, then it writes
// its data and closes. A program that opens the FIFO and closes it again
// without reading releases the writer into a closed pipe, and the data is
// lost (EPIPE).
//
//   FifoWriter writer(tree.AddFifo("pipe"), "data");  // waits in its open
//   ... run the search ...
//   EXPECT_EQ(writer.Drain(), "data");
//   EXPECT_EQ(writer.Error(), 0);
#include <atomic>
#include <string>
#include <thread>

namespace quarrix::testing {

class FifoWriter {
 public:
  // Returns once the writer's thread waits in its open.
  FifoWriter(std::string path, std::string data);
  ~FifoWriter();
  FifoWriter(const FifoWriter&) = delete;
  FifoWriter& operator=(const FifoWriter&) = delete;

  // Reads the FIFO to its end as a reader that came at last, and waits for
  // the writer to finish; returns what it read.
  std::string Drain();
  // Whether the writer still waits in its open: no reader has come.
  bool StillWaits() const;
  // The errno value that ended the writing early (EPIPE: its reader had
  // gone), or 0.
  int Error() const { return error_; }

 private:
  void Write();

  std::string path_;
  std::string data_;
  std::atomic<int> threadId_{0};
  std::atomic<int> error_{0};
  bool drained_ = false;
  std::thread thread_;
};

}  // namespace quarrix::testing
