// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The engine's one failure type. Walk, listing and report catch it where it
// arises, show its message and turn it into a stop; other types are not handled.
#include <stdexcept>

namespace quarrix {

class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace quarrix
