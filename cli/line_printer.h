// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// LinePrinter: formats pane lines and writes them on a thread of its own.
//
// The worker replays every line in walk order, and it is the one thread that
// bounds a run over a large tree; formatting a line and writing it cost
// about as much as the replay itself. So the worker only records each line
// into a batch, and a printer thread formats and writes whole batches, in
// the order they were recorded. Two batches are in flight at most, one
// filling and one printing: when the printer falls behind (a slow pager),
// the worker waits for it instead of queueing without end.
//
// What a line costs the worker is mostly the memory it records it in, which
// the printer has just read: see Batch.
//
// The printer thread starts with the first full batch, so a run with little
// output starts none; where the process may start no thread, batches are
// printed on the thread that hands them over.
//
// Threads: Add and Drain come from one thread at a time (the port's lock
// orders them); the output buffer and the form are the printer's from an
// Add until the next Drain, which prints the last lines on its own thread.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/output_buffer.h"
#include "cli/output_form.h"
#include "engine/window_port.h"

namespace quarrix {

class LinePrinter {
 public:
  // A batch is handed over once it holds this much text or this many lines.
  static constexpr std::size_t kBatchText = 64 * 1024;
  static constexpr std::size_t kBatchLines = 4096;

  // outputFailed: called when a batch has been printed and a write into
  // output has failed (output.FailureCode()), on whichever thread printed;
  // no line after the failure is formatted.
  LinePrinter(OutputBuffer& output, OutputForm& form, std::function<void()> outputFailed);
  LinePrinter(const LinePrinter&) = delete;
  LinePrinter& operator=(const LinePrinter&) = delete;
  // Ends the thread once it has printed the batches handed over; lines not
  // drained are dropped.
  ~LinePrinter();

  void Add(std::string_view text, LineKind kind, const LineOrigin& origin);
  // Returns once every line added has been formatted and committed to the
  // output buffer (what is left under its capacity stays pending there).
  void Drain();

 private:
  // A line as a batch keeps it, in as few bytes as will do: the worker's
  // cost is the memory it records a line in (see Batch::Claim). Most lines
  // are a frame's, whose origin is three numbers beside the path; any other
  // origin is kept whole in Batch::Origins, in the order of the lines. Each
  // path is kept once per change of path, in Batch::Paths: a copy for every
  // line would move the path's reference count between the two threads'
  // caches at every line.
  // A batch's text stays far below 4 GiB: it is handed over past
  // kBatchText, and the longest line is a folder's header.
  struct Line {
    std::uint32_t TextEnd;
    std::uint32_t LineNumber;
    std::uint32_t FileLineNumber;
    std::uint16_t LineTextAt;
    LineKind Kind;
    std::uint8_t Flags;  // kNewPath, kWhole
  };
  static constexpr std::uint8_t kNewPath = 1;  // the next of Batch::Paths
  static constexpr std::uint8_t kWhole = 2;    // the next of Batch::Origins

  // On cache lines of its own, so that the worker's filling one batch never
  // shares a line with the printer's reading the other.
  struct alignas(64) Batch {
    std::string Text;
    std::vector<Line> Lines;
    std::vector<std::shared_ptr<const std::string>> Paths;
    std::vector<LineOrigin> Origins;  // without their paths

    void Record(std::string_view text, LineKind kind, const LineOrigin& origin);
    bool Full() const { return Text.size() >= kBatchText || Lines.size() >= kBatchLines; }
    // Writes the storage that the batch held last time once, before lines
    // are recorded in it. The printer read it last, so each first store of
    // the worker's into it waits for its cache line to come back from the
    // printer's CPU, and the locked instructions the worker runs at every
    // line (the engine's output lock, the port's) wait for such stores; one
    // sweep over the storage lets the misses overlap instead.
    void Claim();
    // Leaves the paths: a path may be held by the batch alone by now, and
    // its memory is best given back on the thread that took it, the
    // worker's, which lets them go as it records the batch's next first
    // line. Freed on the printer's thread, the memory would never come back
    // to the worker's cache of free memory.
    void Clear();

    struct Sizes {
      std::size_t Text = 0;
      std::size_t Lines = 0;
      std::size_t Origins = 0;
    };
    Sizes Held;  // when last cleared
  };

  static constexpr std::size_t kInFlight = 2;

  void HandOver();
  void Print(Batch& batch);
  void Serve();

  OutputBuffer& output_;
  OutputForm& form_;
  std::function<void()> outputFailed_;
  std::size_t filling_ = 0;  // the caller's batch

  alignas(64) std::mutex mutex_;
  std::condition_variable work_;  // a batch handed over, or the end
  std::condition_variable room_;  // a batch printed
  std::size_t printing_ = 0;      // the printer's next batch
  std::size_t queued_ = 0;        // batches handed over and not yet printed
  bool ending_ = false;
  bool threadless_ = false;  // no thread could be started
  std::thread thread_;

  Batch batches_[kInFlight];
};

}  // namespace quarrix
