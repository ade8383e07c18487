// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/line_printer.h"

#include <iterator>
#include <system_error>
#include <utility>

#include "engine/signals_blocked.h"

namespace quarrix {
namespace {

// LineOrigin::kNowhere in a Line's LineTextAt.
constexpr std::uint16_t kNowhere16 = UINT16_MAX;

}  // namespace

void LinePrinter::Batch::Record(std::string_view text, LineKind kind, const LineOrigin& origin) {
  // The bindings name every member, so that one added to LineOrigin stops
  // the build here until it is kept too.
  const auto& [path, lineNumber, fileLineNumber, nameAt, lineTextAt, size, modified, dateAt] =
      origin;
  if (Lines.empty()) Paths.clear();
  Text += text;
  Line& line = Lines.emplace_back();
  line.TextEnd = static_cast<std::uint32_t>(Text.size());
  line.Kind = kind;
  if (Paths.empty() || Paths.back() != path) {
    Paths.push_back(path);
    line.Flags = kNewPath;
  }
  const bool frameShaped = nameAt == LineOrigin::kNowhere && size == 0 && !modified &&
                           dateAt == LineOrigin::kNowhere && lineNumber <= UINT32_MAX &&
                           fileLineNumber <= UINT32_MAX &&
                           (lineTextAt == LineOrigin::kNowhere || lineTextAt < kNowhere16);
  if (frameShaped) {
    line.LineNumber = static_cast<std::uint32_t>(lineNumber);
    line.FileLineNumber = static_cast<std::uint32_t>(fileLineNumber);
    line.LineTextAt =
        lineTextAt == LineOrigin::kNowhere ? kNowhere16 : static_cast<std::uint16_t>(lineTextAt);
  } else {
    line.Flags |= kWhole;
    Origins.push_back(LineOrigin{nullptr, lineNumber, fileLineNumber, nameAt, lineTextAt, size,
                                 modified, dateAt});
  }
}

void LinePrinter::Batch::Claim() {
  Text.resize(Held.Text);
  Text.clear();
  Lines.resize(Held.Lines);
  Lines.clear();
  Origins.resize(Held.Origins);
  Origins.clear();
}

void LinePrinter::Batch::Clear() {
  Held = {Text.size(), Lines.size(), Origins.size()};
  Text.clear();
  Lines.clear();
  Origins.clear();
}

LinePrinter::LinePrinter(OutputBuffer& output, OutputForm& form, std::function<void()> outputFailed)
    : output_(output), form_(form), outputFailed_(std::move(outputFailed)) {}

LinePrinter::~LinePrinter() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  work_.notify_one();
  thread_.join();
}

void LinePrinter::Add(std::string_view text, LineKind kind, const LineOrigin& origin) {
  Batch& batch = batches_[filling_];
  batch.Record(text, kind, origin);
  if (batch.Full()) HandOver();
}

void LinePrinter::Drain() {
  {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [this] { return queued_ == 0; });
  }
  // The rest is printed here: a message on standard error comes after every
  // line before it, and waking the printer for a few lines would cost the
  // round trip to its thread and back at every message.
  Print(batches_[filling_]);
  batches_[filling_].Clear();
}

void LinePrinter::HandOver() {
  if (!thread_.joinable() && !threadless_) {
    // The printer takes no signal, so that each is handled where it was
    // before there was a printer. A closed pipe still ends the program: the
    // write fails with EPIPE, which the output buffer turns into the end by
    // SIGPIPE.
    const SignalsBlocked blocked;
    try {
      thread_ = std::thread([this] { Serve(); });
    } catch (const std::system_error&) {
      threadless_ = true;
    }
  }
  if (threadless_) {
    Print(batches_[filling_]);
    batches_[filling_].Clear();
    return;
  }
  {
    std::unique_lock lock(mutex_);
    ++queued_;
    work_.notify_one();
    room_.wait(lock, [this] { return queued_ < std::size(batches_); });
  }
  filling_ = (filling_ + 1) % std::size(batches_);
  batches_[filling_].Claim();
}

void LinePrinter::Serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return queued_ > 0 || ending_; });
    if (queued_ == 0) return;
    Batch& batch = batches_[printing_];
    lock.unlock();
    Print(batch);
    batch.Clear();
    lock.lock();
    printing_ = (printing_ + 1) % std::size(batches_);
    --queued_;
    room_.notify_one();
  }
}

void LinePrinter::Print(Batch& batch) {
  std::string& pending = output_.Pending();
  const std::string_view text = batch.Text;
  std::size_t begin = 0;
  auto nextPath = batch.Paths.begin();
  std::shared_ptr<const std::string>* path = nullptr;  // a batch's first line has kNewPath
  auto whole = batch.Origins.begin();
  LineOrigin origin;
  for (const Line& line : batch.Lines) {
    if (output_.FailureCode() != 0) break;
    if (line.Flags & kNewPath) path = &*nextPath++;
    if (line.Flags & kWhole) {
      origin = *whole++;
    } else {
      origin = LineOrigin{};
      origin.LineNumber = line.LineNumber;
      origin.FileLineNumber = line.FileLineNumber;
      if (line.LineTextAt != kNowhere16) origin.LineTextAt = line.LineTextAt;
    }
    // The path goes in and comes back by moves, which leave its count alone.
    origin.Path = std::move(*path);
    form_.Append(pending, text.substr(begin, line.TextEnd - begin), line.Kind, origin);
    *path = std::move(origin.Path);
    begin = line.TextEnd;
    output_.Commit();
  }
  if (output_.FailureCode() != 0) outputFailed_();
}

}  // namespace quarrix
