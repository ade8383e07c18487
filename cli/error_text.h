// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The C library's text for an errno value. strerror may hand back a buffer
// that another thread overwrites, and quarrix-find reports errors from the
// worker's thread and the main thread alike; so every message takes its text
// from here.
#include <string>

namespace quarrix {

std::string ErrorText(int errorNumber);

}  // namespace quarrix
