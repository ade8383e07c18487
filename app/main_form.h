// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TMainForm: the main frame. It holds the search windows in its MDI area and
// carries the menu, the tool bar and the status bar that shows the hints. Its
// own logic is small: it opens numbered search windows, shows the About box
// and ends the program; its other commands are the standard clipboard and
// window commands.
#include <QMainWindow>
#include <QMetaObject>
#include <QPointer>

#include "app/image_list.h"

class EditTarget;
class QAction;
class QCloseEvent;
class QKeySequence;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMenuBar;
class QStatusBar;
class QToolBar;

class TMainForm : public QMainWindow {
  Q_OBJECT

 public:
  explicit TMainForm(QWidget* parent = nullptr);
  ~TMainForm() override;

  // Opens "Search Window " followed by the number of open windows plus one.
  void FileNew1Execute();
  // Creates, titles and shows one search window, made the active one.
  void OpenSearchWindow(QString caption);
  void HelpAbout1Execute();
  void FileExit1Execute();

  // The search windows open now, in the order they were opened.
  QList<QMdiSubWindow*> SearchWindows() const;
  // Whether a closed search window still waits, hidden, for a worker that a
  // hung file system holds.
  bool SearchStillWaiting() const;

  QMdiArea* MdiArea = nullptr;
  ImageList ImageList1;

  // Every command of the frame. Each carries its category in the "Category"
  // property and its picture's index in "ImageIndex".
  QList<QAction*> ActionList1;
  QAction* FileNew1 = nullptr;
  QAction* FileExit1 = nullptr;
  QAction* EditCut1 = nullptr;
  QAction* EditCopy1 = nullptr;
  QAction* EditPaste1 = nullptr;
  QAction* WindowCascade1 = nullptr;
  QAction* WindowTileHorizontal1 = nullptr;
  QAction* WindowTileVertical1 = nullptr;
  QAction* WindowMinimizeAll1 = nullptr;
  QAction* WindowArrangeAll1 = nullptr;
  QAction* HelpAbout1 = nullptr;

  QMenuBar* MainMenu1 = nullptr;
  QMenu* File1 = nullptr;
  QMenu* Edit1 = nullptr;
  QMenu* Window1 = nullptr;
  QMenu* Help1 = nullptr;

  QToolBar* ToolBar2 = nullptr;
  QStatusBar* StatusBar = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateActions();
  void CreateMenus();
  void CreateToolBar();
  void CreateStatusBar();
  void WatchWhatEnablesCommands();

  QAction* NewAction(const char* name, const char* category, const QString& caption,
                     const QString& hint, const QKeySequence& key, int picture);
  QMenu* NewMenu(const char* name, const QString& caption, const QString& hint);
  void AddToolButton(const char* name, QAction* action);
  void AddToolSeparator(const char* name);

  // The one place where every enabled state is derived from the current
  // state: open windows, the focused control, its selection, the clipboard.
  void UpdateActionStates();
  EditTarget CurrentEditTarget() const;
  // Follows the focus, except into the menu bar and the menus: there the
  // edit commands still act on the control the user left for the menu.
  void FocusMoved(QWidget* now);
  void WatchSelectionOf(QWidget* focus);

  // The window opened last that stands where the user can see it whole.
  const QMdiSubWindow* LastPlacedWindow() const;

  // The Window menu: its commands, then the open windows, the active one
  // checked. Rebuilt each time it opens, so nothing has to keep it in step.
  void RebuildWindowMenu();
  void ActivateSearchWindow(QMdiSubWindow* window);

  // Context of every connection that keeps the enabled states up to date;
  // deleted first, so none of them reaches a frame that is being destroyed.
  QObject* stateWatch_ = nullptr;
  QMetaObject::Connection selectionWatch_;
  // The control the edit commands act on: the focused one, or the one that
  // had the focus before the menu bar or a menu took it.
  QPointer<QWidget> editFocus_;
};

// The main frame, for the whole run.
extern TMainForm* MainForm;
