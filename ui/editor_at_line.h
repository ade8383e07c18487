// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Opening a file at one of its lines in the user's text editor.
//
// The desktop's default application for plain text comes first; when the
// desktop names none, $VISUAL, then $EDITOR. Each editor says "go to line N"
// its own way, so only editors whose way is known here are used; for any
// other the caller opens the file as it would without a line. An editor
// that needs a terminal (Terminal=true in its desktop entry, or one such as
// nano or vim) runs in the user's terminal, when one can be found.
//
// Programs are started from argument vectors, never through a shell, so no
// file name can change the command.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

// One program to start: its name (looked up on PATH) or path, and its
// arguments.
struct ProgramCall {
  QString Program;
  QStringList Arguments;
  bool operator==(const ProgramCall&) const = default;
};

// What this system says about the user's editors.
struct EditorChoices {
  // The Exec key of the desktop entry of the default application for
  // text/plain, as written there; empty when the desktop names none.
  QString DesktopExec;
  // That entry's Terminal key.
  bool DesktopTerminal = false;
  // $VISUAL and $EDITOR, as set.
  QString Visual;
  QString Editor;
  // A terminal that runs the program given after "-e"; empty when none.
  QString Terminal;
};

// Asks the desktop (xdg-mime) and the environment. Runs a small program,
// so it is called when the user opens a line, not at every line.
EditorChoices EditorChoicesOfThisSystem();

// The call that opens path (absolute) at line (counted from 1), or nothing
// when no editor of choices is known to take a line.
std::optional<ProgramCall> OpenAtLineCall(const EditorChoices& choices, const QString& path,
                                          std::uint64_t line);

// The words of a desktop entry's Exec key, its quoting and escapes undone
// (field codes such as %F are left as they are).
QStringList ExecWords(const QString& exec);

// The Exec and Terminal keys of the [Desktop Entry] group of a desktop
// entry's text.
struct DesktopLaunch {
  QString Exec;
  bool Terminal = false;
};
DesktopLaunch ReadDesktopLaunch(const QString& entryText);

// Starts a call detached from this program; false when it could not start.
// Held in a std::function so that tests see the call and nothing starts.
using ProgramStarter = std::function<bool(const ProgramCall&)>;
bool StartDetached(const ProgramCall& call);
