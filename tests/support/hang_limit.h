// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How long, in milliseconds, a test waits for an event before it calls it a
// hang: a loaded machine may take its time, but never this long.
inline constexpr int kHang = 60000;
