// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SearchOptionsRow: what a search may say beyond the file specification and
// the text: match case, pattern, whole words, the lines of context around a
// match, hidden folders, staying on one file system, folders to skip and a
// size range. A "More options" button in the options panel opens
// and closes a row of controls below the form's top panel; closed, the form
// keeps its own look, and a short note beside the button tells when any
// option differs from its default, so that no search is surprising.
#include <QList>
#include <QObject>

#include "engine/search_criteria.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;
class QWidget;

class SearchOptionsRow : public QObject {
  Q_OBJECT

 public:
  // The button and its note go into togglePanel; the row into window.
  SearchOptionsRow(QWidget* window, QWidget* togglePanel);

  bool IsOpen() const;
  void SetOpen(bool open);
  // The row's height across width while open, 0 while closed (pixels at 96
  // dots per inch): three lines, or more where its texts need more room.
  int Height(int width) const;
  // Puts the row at top across the window's width.
  void Place(int top, int width);
  // Adds the options to criteria. Throws quarrix::Exception, with the
  // library's reason, for a pattern that does not compile.
  void ApplyTo(quarrix::SearchCriteria& criteria) const;
  // How many options differ from their defaults.
  int OptionsOn() const;
  // The row's controls in Tab order.
  QList<QWidget*> Controls() const;

  QToolButton* Toggle = nullptr;
  QLabel* Note = nullptr;
  QFrame* Row = nullptr;
  QCheckBox* MatchCase = nullptr;
  QCheckBox* Pattern = nullptr;
  QCheckBox* WholeWords = nullptr;
  QLabel* ContextLinesLabel = nullptr;
  QSpinBox* ContextLines = nullptr;  // before and after each match, alike
  QCheckBox* HiddenFolders = nullptr;
  QCheckBox* OneFileSystem = nullptr;
  QLabel* SkipFoldersLabel = nullptr;
  QLineEdit* SkipFolders = nullptr;
  QLabel* SizeFromLabel = nullptr;
  QLineEdit* SizeFrom = nullptr;
  QLabel* SizeToLabel = nullptr;
  QLineEdit* SizeTo = nullptr;
  QComboBox* SizeUnit = nullptr;

 signals:
  // Opened or closed: the window lays itself out again.
  void HeightChanged();

 private:
  void UpdateNote();
  // Lays the controls out across width, placing them when place is set;
  // returns the height they take.
  int Flow(int width, bool place) const;
};
