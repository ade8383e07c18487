// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// --time-style=iso. A listing's file line ends in ", Date " and the time in
// the locale's formats, which in many locales (C.UTF-8 among them) give the
// year in two digits. The engine writes that text; here the entry's time is
// read again and, when it still shows as that text, written in full as
// YYYY-MM-DD HH:MM:SS instead.
#include <string>
#include <string_view>

namespace quarrix {

// The file line with its date in ISO form; the line unchanged when it has
// no date, or when the entry has gone or changed since it was listed.
std::string WithIsoDate(std::string_view fileLine, const std::string& path);

}  // namespace quarrix
