// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/error_text.h"

#include <cstring>

namespace quarrix {
namespace {

// strerror_r comes in two kinds: the GNU one returns the text (which may or
// may not be the buffer), the POSIX one fills the buffer and returns 0.
[[maybe_unused]] const char* TextOf(const char* result, const char*) { return result; }
[[maybe_unused]] const char* TextOf(int result, const char* buffer) {
  return result == 0 ? buffer : "Unknown error";
}

}  // namespace

std::string ErrorText(int errorNumber) {
  char buffer[256] = {};
  return TextOf(strerror_r(errorNumber, buffer, sizeof buffer), buffer);
}

}  // namespace quarrix
