// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/progress_line.h"

#include <sys/ioctl.h>

#include "cli/output_buffer.h"
#include "cli/signal_exit.h"

namespace quarrix {
namespace {

// The longest prefix of text of at most limit bytes that does not split a
// UTF-8 sequence.
std::string_view ClipToBytes(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

ProgressLine::ProgressLine(int fd, ControlSet controls) : fd_(fd), controls_(controls) {}

void ProgressLine::Show(std::string_view text) {
  text_.assign(text);
  if (text_.empty()) {
    Clear();
    return;
  }
  waiting_ = true;
  Tick();
}

void ProgressLine::Tick() {
  if (waiting_ && std::chrono::steady_clock::now() - lastDraw_ >= kRedrawInterval) Draw();
}

void ProgressLine::Yield() {
  if (!visible_) return;
  Erase();
  waiting_ = true;
}

void ProgressLine::Clear() {
  Erase();
  waiting_ = false;
}

void ProgressLine::Erase() {
  if (!visible_) return;
  WriteBestEffort(fd_, kReturnAndClear);
  visible_ = false;
  NoteProgressGone();
}

void ProgressLine::Draw() {
  scratch_.assign(kReturnAndClear);
  // One column short of the width, so that the cursor never wraps.
  const std::size_t columns = Columns();
  std::string escaped;
  AppendEscaped(escaped, text_, controls_);
  scratch_.append(ClipToBytes(escaped, columns > 1 ? columns - 1 : 0));
  NoteProgressMayShow(fd_);
  WriteBestEffort(fd_, scratch_);
  visible_ = true;
  waiting_ = false;
  lastDraw_ = std::chrono::steady_clock::now();
}

std::size_t ProgressLine::Columns() const {
  winsize size{};
  if (ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

}  // namespace quarrix
