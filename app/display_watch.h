// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Qt ends the process with abort() and a paragraph about platform plugins
// when the application object finds no windowing system. While a
// DisplayWatch lives, such an end becomes one line on stderr and exit status
// 1: with no display named, the line says how to name one; with one named
// that could not be opened, Qt's own lines say which. Whatever else Qt says
// meanwhile is passed on when the watch ends.
#include <string>

class DisplayWatch {
 public:
  DisplayWatch();
  ~DisplayWatch();
  DisplayWatch(const DisplayWatch&) = delete;
  DisplayWatch& operator=(const DisplayWatch&) = delete;
};

// The line for a start without a windowing system, when the environment
// names no display; empty when it names one.
std::string NoDisplayLine();
