// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How much the result pane holds. Past either limit it refuses further
// result lines, so that a runaway search cannot take all of the machine's
// memory; the two summary lines of a run are taken all the same.
#include <QtGlobal>

struct ResultPaneCapacity {
  qsizetype Lines = 0;
  qsizetype Characters = 0;
};

// A million lines of typical length (file lines, context lines of source
// code) fit; so do a quarter of a million of the longest context lines.
inline constexpr ResultPaneCapacity kResultPaneCapacity{1'000'000, 150'000'000};
