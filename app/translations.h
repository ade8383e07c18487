// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The windows' texts in the user's language: the program's own catalogue,
// built into the program, and Qt's, for its dialogs, buttons and key names.
// Each follows the first of the locale's languages it has a catalogue for;
// without one the texts stay as written, in English.
#include <QLocale>

// Installs both translators on the application object, which keeps them.
// Returns whether the program's own catalogue was found for locale.
bool InstallTranslators(const QLocale& locale);
