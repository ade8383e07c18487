// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// --time-style=iso. A listing's file line ends in ", Date " and the time in
// the locale's formats, which in many locales (C.UTF-8 among them) give the
// year in two digits. The line's origin tells where that time stands and
// what it is; here it is written in full as YYYY-MM-DD HH:MM:SS instead.
#include <string>
#include <string_view>

#include "engine/window_port.h"

namespace quarrix {

// The file line with its date in ISO form; the line unchanged when it shows
// no date.
std::string WithIsoDate(std::string_view fileLine, const LineOrigin& origin);

}  // namespace quarrix
