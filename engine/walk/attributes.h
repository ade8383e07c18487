// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Attribute bits of a directory entry, as the enumeration reports them.

namespace quarrix {

inline constexpr int faReadOnly = 0x01;   // the owner's write bit is clear
inline constexpr int faHidden = 0x02;     // the name starts with "." (not "." or "..")
inline constexpr int faSysFile = 0x04;    // device, FIFO, socket, or a link to a folder
inline constexpr int faVolumeID = 0x08;   // never set on this platform
inline constexpr int faDirectory = 0x10;  // a folder, or a link to one
inline constexpr int faArchive = 0x20;    // a regular file, or a link to one (dangling too)
inline constexpr int faAnyFile = 0x3F;    // all six: a filter that passes over nothing

}  // namespace quarrix
