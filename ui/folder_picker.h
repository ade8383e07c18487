// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Choosing the folder that goes in front of the name mask.
#include <QString>

#include <functional>

class QWidget;

// Asks the user for a folder. Returns its path ("/" for the root, no
// trailing "/" otherwise), or an empty text when nothing was chosen.
// Held in a std::function so that tests can answer in the user's place.
using FolderPicker = std::function<QString(QWidget* parent)>;

// The desktop's folder dialog, modal over the application, titled
// "Select Directory", folders only.
QString ChooseFolderWithDialog(QWidget* parent);

// The file specification after the folder was chosen: the folder, a "/"
// unless the folder already ends with one, and the name mask of the old
// specification (its text after the last "/").
QString FileSpecInFolder(const QString& folder, const QString& oldSpec);
