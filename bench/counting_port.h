// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A window port for benchmarks: counts the lines it is given and drops
// them, so that a figure measures the engine and the hand-over alone.
#include <cstdio>
#include <string_view>

#include "engine/window_port.h"

namespace quarrix::bench {

class CountingPort : public WindowPort {
 public:
  long Lines = 0;

  void AppendLine(std::string_view, const TextAttributes&, LineKind, const LineOrigin&) override {
    ++Lines;
  }
  void ShowError(std::string_view message) override {
    std::fprintf(stderr, "engine error: %.*s\n", static_cast<int>(message.size()), message.data());
  }
};

}  // namespace quarrix::bench
