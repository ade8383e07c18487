// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application's error display: a modal box with the message, an error
// icon, an OK button and the application's name as caption. It returns once
// the user has dismissed it; meanwhile the event loop keeps running, so the
// workers of other windows go on being served.
#include <QString>

class QMessageBox;
class QWidget;

// The message as shown: a full stop is added when its last character sorts
// after ".", so "Disk full" reads "Disk full." while "Stop!" stays as it is.
QString MessageWithFullStop(const QString& message);

void ShowErrorMessage(QWidget* parent, const QString& message);

// The same box, made but not shown, for a caller that shows it without
// waiting: its text is taken as it stands.
QMessageBox* NewErrorBox(QWidget* parent, const QString& text);
