// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Colour and size of a result line.
#include <cstdint>

namespace quarrix {

struct PaneColor {
  std::uint8_t Red = 0;
  std::uint8_t Green = 0;
  std::uint8_t Blue = 0;
  friend bool operator==(const PaneColor&, const PaneColor&) = default;
};

inline constexpr PaneColor clBlack{0, 0, 0};
inline constexpr PaneColor clNavy{0, 0, 128};
inline constexpr PaneColor clBlue{0, 0, 255};
inline constexpr PaneColor clRed{255, 0, 0};

// The pane's current attributes: the next appended line takes them and keeps
// them. The engine sets colour and size only, never a style.
struct TextAttributes {
  PaneColor Color = clBlack;
  int Size = 8;  // whole points
  friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

}  // namespace quarrix
