// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The status bar of the search window, as one line on a terminal's standard
// error that is rewritten in place.
//
// A walk announces every folder it enters: tens of thousands per second on a
// warm cache, more than a terminal (or an SSH link) should have to draw.
// The line is therefore redrawn at most every kRedrawInterval; a text that
// arrives sooner waits until the next Show or Tick, so that the line
// still ends up naming the folder under way.
#include <chrono>
#include <string>
#include <string_view>

#include "cli/line_style.h"

namespace quarrix {

class ProgressLine {
 public:
  static constexpr std::chrono::milliseconds kRedrawInterval{100};

  ProgressLine(int fd, ControlSet controls);

  // A new status text; the empty text clears the line at once.
  void Show(std::string_view text);
  // Draws a text that waited for its turn, once its turn has come.
  void Tick();
  // Takes the line off the screen, because other output is about to be
  // written there; it comes back at a later Show or Tick.
  void Yield();
  // Takes the line off the screen for good.
  void Clear();

 private:
  void Draw();
  void Erase();
  std::size_t Columns() const;

  int fd_;
  ControlSet controls_;
  std::string text_;      // the text the worker showed last
  bool waiting_ = false;  // text_ is not on screen but should be
  bool visible_ = false;
  std::chrono::steady_clock::time_point lastDraw_{};
  std::string scratch_;
};

}  // namespace quarrix
