// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tfrm_dax: the search window, in which one search is described, started,
// stopped and read. It never searches itself: Search copies its controls into
// its worker (SearchThread) and wakes it; the worker writes into the result
// pane and the status bar through the window's port, on this window's thread.
#include <QWidget>

#include <QPointer>

#include <chrono>
#include <memory>

#include "engine/search_criteria.h"
#include "ui/folder_picker.h"

namespace quarrix {
class ThreadDir;
class WindowPort;
}  // namespace quarrix

class FindFileAnimation;
class HandOverPump;
class PassedOverNote;
class QCheckBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QStatusBar;
class QTimeEdit;
class QTimer;
class QToolButton;
class ResultPane;
class SearchOptionsRow;
class SearchWindowPort;

class Tfrm_dax : public QWidget {
  Q_OBJECT

 public:
  explicit Tfrm_dax(QWidget* parent = nullptr);
  ~Tfrm_dax() override;

  // What the worker's OwnerWindow points at.
  quarrix::WindowPort& Port();

  // Event handlers.
  void FormCreate();
  void SpeedButtonSearchClick();
  void SpeedButtonDirClick();
  // Key is Qt's key code; modifiers are not looked at.
  void EditSearchKeyDown(int Key);
  // Esc asks the run to stop after its current file; a second Esc in the
  // same run stops it inside the file.
  void FormKeyDown(int Key);
  void FormResize();
  void FormClose();

  // Closed, but still waiting, hidden, for a worker that the file system
  // holds; the window is released once the worker is back.
  bool WaitingForWorker();

 signals:
  // The window has closed and hides, but is not released yet: its worker is
  // still away.
  void ClosedWithWorkerAway();

 public:
  // Controls, children of the window.
  QFrame* Panel1 = nullptr;
  QToolButton* SpeedButtonSearch = nullptr;
  QLabel* Label1 = nullptr;
  QToolButton* SpeedButtonDir = nullptr;
  QLineEdit* EditSearch = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* EditTextSearch = nullptr;
  QFrame* PanelOptions = nullptr;
  FindFileAnimation* Animate1 = nullptr;
  QCheckBox* cb_subdir = nullptr;
  QCheckBox* CheckBoxDateTimeSearch = nullptr;
  QLabel* Label3 = nullptr;
  QDateEdit* DateTimePickerBeg = nullptr;
  QLabel* Label4 = nullptr;
  QDateEdit* DateTimePickerEnd = nullptr;
  QLabel* Label5 = nullptr;
  QTimeEdit* DateTimePickerTimeBeg = nullptr;
  QLabel* Label6 = nullptr;
  QTimeEdit* DateTimePickerTimeEnd = nullptr;
  // "More options": its button in PanelOptions, its row below Panel1.
  SearchOptionsRow* MoreOptions = nullptr;
  QFrame* Panel2 = nullptr;
  ResultPane* RichEditSearch = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  // In StatusBar1: what the last search passed over.
  PassedOverNote* LabelPassedOver = nullptr;

  // The window's own worker, created by FormCreate and never replaced.
  quarrix::ThreadDir* SearchThread = nullptr;

  // How SpeedButtonDirClick asks for a folder.
  FolderPicker ChooseFolder = ChooseFolderWithDialog;

  // How long the close waits for a busy worker before the window hides and
  // leaves it to the event loop. A worker asked to quit is back within
  // milliseconds unless the file system holds it; on a machine short of
  // processor time that may take longer, so tests that close a busy window
  // and expect it closed, not hidden, give it all the time it needs.
  static constexpr std::chrono::milliseconds kCloseWaitLimit{300};
  std::chrono::milliseconds CloseWaitLimit = kCloseWaitLimit;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Key preview: sees each key before the focused control does.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The stored form: every control with its properties (search_window_form.cpp).
  void CreateControls();
  // Accessible names and label buddies, for screen readers and the like.
  void NameControlsForAssistiveTools();
  void SetTabOrder();
  void PreviewKeysOfEveryControl();
  // Whether the key event reaches the filter for the first time: it comes
  // by again for each control it passes on its way up to the window.
  bool FirstSightOf(QObject* watched, QEvent* event);
  void SelectTextOnFocus(QObject* watched, Qt::FocusReason reason);
  // Places the aligned controls (top, right, fill, bottom) for the current size.
  void AlignControls();
  quarrix::SearchCriteria CriteriaFromControls() const;
  // The close handshake after its status text: waits for the worker, but not
  // for long; a worker held by a hung file system is left to the event loop.
  void EndHandshake();
  void WaitForWorkerHidden();
  // What stands for this window on screen: its MDI child, or itself.
  QWidget* OnScreen();

  // The port outlives the worker: members go in reverse order.
  std::unique_ptr<SearchWindowPort> port_;
  std::unique_ptr<quarrix::ThreadDir> ownedSearchThread_;
  HandOverPump* pump_ = nullptr;
  // Esc has asked the run started last to stop.
  bool stopAsked_ = false;
  // A control of the window has had the focus: the window has opened.
  bool focusedBefore_ = false;
  // The key event seen last, and the control it was seen at.
  const QEvent* lastKey_ = nullptr;
  QPointer<QWidget> lastKeyControl_;
  // The close handshake: under way (a dialog it shows may run the event
  // loop, which must not start a second one), and done.
  bool closing_ = false;
  bool closed_ = false;
  // Made when the window is left waiting, hidden, for its worker; runs until
  // the worker is back.
  QTimer* workerWatch_ = nullptr;
};
