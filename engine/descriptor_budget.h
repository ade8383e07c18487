// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How many more descriptors the process may open before the system refuses
// with EMFILE: its soft RLIMIT_NOFILE less those it holds now. A walk sizes
// its stack of held folders by it, and the helpers ahead of the worker start
// only when what they hold at most still leaves the worker its own.
#include <cstdint>

namespace quarrix {

// Descriptors the process may still open; a very large number when it has
// no limit.
std::uint64_t SpareDescriptors();

}  // namespace quarrix
