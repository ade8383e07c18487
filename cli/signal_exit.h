// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Ending the process by a signal without leaving the progress line behind.
//
// A program that a signal ends (Ctrl+C, a closed pipe, kill) must still take
// its progress line off the terminal, or the shell's prompt lands in the
// middle of it. The progress line says here whether it may be on screen;
// whatever ends the process by a signal erases it first. Everything here may
// be called from a signal handler.
#include <string_view>

namespace quarrix {

// The progress line is about to be drawn on fd (before the write, so that a
// signal during the write still erases it) / has been taken off again.
void NoteProgressMayShow(int fd);
void NoteProgressGone();

// Writes what takes the line off the screen, if it may be on it.
void EraseProgressForExit();

// Erases the progress line and ends the process by signal's default action,
// as an uncaught signal would have: the caller's shell then sees 128 + signal.
[[noreturn]] void EndBySignal(int signal);

// From now on, termination signals other than SIGINT (SIGTERM, SIGHUP,
// SIGQUIT) erase the progress line before they end the process.
void EraseProgressOnTermination();

}  // namespace quarrix
