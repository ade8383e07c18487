// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_form.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>

#include "app/about_box.h"
#include "app/edit_target.h"
#include "app/hint.h"
#include "app/tool_bar_metrics.h"
#include "app/window_arrangement.h"
#include "engine/thread_dir.h"
#include "ui/search_window.h"
#include "ui/search_window_placement.h"

TMainForm* MainForm = nullptr;

namespace {

constexpr int kNoPicture = -1;
constexpr int kStatusBarHeight = 19;

}  // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(tr("Quarrix v1.0 Build 7"));

  // QMdiArea paints its background in the palette's Dark role, the desktop's
  // application-workspace colour.
  MdiArea = new QMdiArea(this);
  MdiArea->setObjectName(QStringLiteral("MdiArea"));
  setCentralWidget(MdiArea);

  CreateActions();
  CreateMenus();
  CreateToolBar();
  CreateStatusBar();
  WatchWhatEnablesCommands();
  UpdateActionStates();
}

TMainForm::~TMainForm() {
  // Destroying the search windows moves the focus about; no enabled state is
  // worked out any more from here on.
  delete stateWatch_;
  stateWatch_ = nullptr;
}

void TMainForm::CreateActions() {
  FileNew1 = NewAction("FileNew1", "File", tr("&New"), tr("New|Create a new file"),
                       QKeySequence(Qt::CTRL | Qt::Key_N), 6);
  connect(FileNew1, &QAction::triggered, this, &TMainForm::FileNew1Execute);

  FileExit1 =
      NewAction("FileExit1", "File", tr("E&xit"), tr("Exit|Exit application"), {}, kNoPicture);
  connect(FileExit1, &QAction::triggered, this, &TMainForm::FileExit1Execute);

  EditCut1 = NewAction("EditCut1", "Edit", tr("Cu&t"),
                       tr("Cut|Cuts the selection and puts it on the Clipboard"),
                       QKeySequence(Qt::CTRL | Qt::Key_X), 0);
  connect(EditCut1, &QAction::triggered, this, [this] { CurrentEditTarget().Cut(); });

  EditCopy1 = NewAction("EditCopy1", "Edit", tr("&Copy"),
                        tr("Copy|Copies the selection and puts it on the Clipboard"),
                        QKeySequence(Qt::CTRL | Qt::Key_C), 1);
  connect(EditCopy1, &QAction::triggered, this, [this] { CurrentEditTarget().Copy(); });

  EditPaste1 = NewAction("EditPaste1", "Edit", tr("&Paste"), tr("Paste|Inserts Clipboard contents"),
                         QKeySequence(Qt::CTRL | Qt::Key_V), 2);
  connect(EditPaste1, &QAction::triggered, this, [this] { CurrentEditTarget().Paste(); });

  WindowCascade1 = NewAction("WindowCascade1", "Window", tr("&Cascade"), tr("Cascade"), {}, 17);
  // QMdiArea's own cascade shrinks every window to its smallest size, which
  // leaves a search window no room for its result pane.
  connect(WindowCascade1, &QAction::triggered, this,
          [this] { Cascade(*MdiArea, kSearchWindowInitialSize); });

  WindowTileHorizontal1 = NewAction("WindowTileHorizontal1", "Window", tr("Tile &Horizontally"),
                                    tr("Tile Horizontally"), {}, 15);
  connect(WindowTileHorizontal1, &QAction::triggered, this,
          [this] { TileInBands(*MdiArea, Qt::Horizontal); });

  WindowTileVertical1 = NewAction("WindowTileVertical1", "Window", tr("Tile &Vertically"),
                                  tr("Tile Vertically"), {}, 16);
  connect(WindowTileVertical1, &QAction::triggered, this,
          [this] { TileInBands(*MdiArea, Qt::Vertical); });

  WindowMinimizeAll1 = NewAction("WindowMinimizeAll1", "Window", tr("&Minimize All"),
                                 tr("Minimize All"), {}, kNoPicture);
  connect(WindowMinimizeAll1, &QAction::triggered, this, [this] { MinimizeAll(*MdiArea); });

  WindowArrangeAll1 = NewAction("WindowArrangeAll1", "Window", tr("&Arrange All"),
                                tr("Arrange All"), {}, kNoPicture);
  connect(WindowArrangeAll1, &QAction::triggered, this, [this] { ArrangeIcons(*MdiArea); });

  HelpAbout1 = NewAction("HelpAbout1", "Help", tr("&About..."),
                         tr("About|Displays program information, version number, and copyright"),
                         {}, kNoPicture);
  connect(HelpAbout1, &QAction::triggered, this, &TMainForm::HelpAbout1Execute);
}

void TMainForm::CreateMenus() {
  MainMenu1 = menuBar();
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

  File1 = NewMenu("File1", tr("&File"), tr("File related commands"));
  File1->addAction(FileNew1);
  File1->addSeparator();
  File1->addAction(FileExit1);

  Edit1 = NewMenu("Edit1", tr("&Edit"), tr("Edit commands"));
  Edit1->addAction(EditCut1);
  Edit1->addAction(EditCopy1);
  Edit1->addAction(EditPaste1);

  Window1 = NewMenu("Window1", tr("&Window"), tr("Window related commands"));
  connect(Window1, &QMenu::aboutToShow, this, &TMainForm::RebuildWindowMenu);
  RebuildWindowMenu();

  Help1 = NewMenu("Help1", tr("&Help"), tr("Help topics"));
  Help1->addAction(HelpAbout1);

  // F10 opens the first menu, as on most desktops; Qt's menu bar answers
  // only Alt.
  auto* openMenuBar = new QShortcut(QKeySequence(Qt::Key_F10), this);
  openMenuBar->setObjectName(QStringLiteral("MenuBarKey"));
  connect(openMenuBar, &QShortcut::activated, this,
          [this] { MainMenu1->setActiveAction(File1->menuAction()); });
}

void TMainForm::CreateToolBar() {
  ToolBar2 = addToolBar(tr("Main tool bar"));
  ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
  ToolBar2->setAccessibleName(ToolBar2->windowTitle());
  // Docked at the top for good, as the frame's only tool bar.
  ToolBar2->setMovable(false);
  ToolBar2->setFloatable(false);
  ToolBar2->setContextMenuPolicy(Qt::PreventContextMenu);
  ToolBar2->setToolButtonStyle(Qt::ToolButtonIconOnly);

  AddToolButton("ToolButton9", FileNew1);
  AddToolSeparator("ToolButton3");
  AddToolButton("ToolButton4", EditCut1);
  AddToolButton("ToolButton5", EditCopy1);
  AddToolButton("ToolButton6", EditPaste1);
  AddToolSeparator("ToolButton7");
  AddToolButton("ToolButton8", WindowCascade1);
  AddToolButton("ToolButton10", WindowTileHorizontal1);
  AddToolButton("ToolButton11", WindowTileVertical1);
  ApplyToolBarMetrics(*ToolBar2);
}

void TMainForm::CreateStatusBar() {
  // One simple panel: QMainWindow shows there the status tip of whatever the
  // pointer rests on or the highlighted menu item, and empties it elsewhere.
  StatusBar = statusBar();
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setFixedHeight(kStatusBarHeight);
}

QAction* TMainForm::NewAction(const char* name, const char* category, const QString& caption,
                              const QString& hint, const QKeySequence& key, int picture) {
  // The frame owns its commands, so the status texts of their menu items
  // reach its status bar wherever the menu was opened.
  auto* action = new QAction(caption, this);
  action->setObjectName(QString::fromLatin1(name));
  action->setProperty("Category", QString::fromLatin1(category));
  ApplyHint(*action, hint);
  action->setShortcut(key);
  action->setProperty("ImageIndex", picture);
  if (picture != kNoPicture) action->setIcon(ImageList1.Picture(picture));
  // Shortcuts hold in every search window, all of which live in this frame.
  addAction(action);
  ActionList1.append(action);
  return action;
}

QMenu* TMainForm::NewMenu(const char* name, const QString& caption, const QString& hint) {
  QMenu* menu = MainMenu1->addMenu(caption);
  menu->setObjectName(QString::fromLatin1(name));
  menu->menuAction()->setStatusTip(hint);
  return menu;
}

void TMainForm::AddToolButton(const char* name, QAction* action) {
  ToolBar2->addAction(action);
  ToolBar2->widgetForAction(action)->setObjectName(QString::fromLatin1(name));
}

void TMainForm::AddToolSeparator(const char* name) {
  QAction* separator = ToolBar2->addSeparator();
  separator->setObjectName(QString::fromLatin1(name));
  ToolBar2->widgetForAction(separator)->setObjectName(QString::fromLatin1(name));
}

QList<QMdiSubWindow*> TMainForm::SearchWindows() const {
  // A window that has closed stays listed until it is freed a moment later.
  QList<QMdiSubWindow*> open;
  for (QMdiSubWindow* window : MdiArea->subWindowList(QMdiArea::CreationOrder))
    if (!window->isHidden()) open.append(window);
  return open;
}

bool TMainForm::SearchStillWaiting() const {
  for (QMdiSubWindow* window : MdiArea->subWindowList()) {
    auto* search = qobject_cast<Tfrm_dax*>(window->widget());
    if (search && search->WaitingForWorker()) return true;
  }
  return false;
}

void TMainForm::FileNew1Execute() {
  // The count of the windows open now, no serial number: after a close, New
  // may repeat a caption that an open window already bears.
  const qsizetype n = SearchWindows().size() + 1;
  OpenSearchWindow(tr("Search Window ") + QString::number(n));
}

void TMainForm::OpenSearchWindow(QString caption) {
  // Creating the window creates its worker, parked until the first search.
  auto* window = new Tfrm_dax;
  // The first window stands centred; each further one cascades from the
  // window opened last, so that none lands exactly on top of another.
  const QMdiSubWindow* last = LastPlacedWindow();
  QMdiSubWindow* child = AddSearchWindow(*MdiArea, window);
  if (last) PlaceAfter(*MdiArea, *child, *last);
  window->SearchThread->OwnerWindow = &window->Port();
  window->setWindowTitle(caption);
  child->setWindowTitle(caption);
  connect(
      child, &QObject::destroyed, stateWatch_, [this] { UpdateActionStates(); },
      Qt::QueuedConnection);
  connect(
      window, &Tfrm_dax::ClosedWithWorkerAway, stateWatch_, [this] { UpdateActionStates(); },
      Qt::QueuedConnection);
  child->show();
  child->raise();
  MdiArea->setActiveSubWindow(child);
  UpdateActionStates();
}

const QMdiSubWindow* TMainForm::LastPlacedWindow() const {
  // A minimised window stands in the row of icons, a maximised one fills
  // the area: neither says where the next should go.
  const QList<QMdiSubWindow*> windows = SearchWindows();
  for (auto it = windows.crbegin(); it != windows.crend(); ++it)
    if (!(*it)->isMinimized() && !(*it)->isMaximized()) return *it;
  return nullptr;
}

void TMainForm::HelpAbout1Execute() { AboutBox->exec(); }

void TMainForm::FileExit1Execute() { close(); }

void TMainForm::closeEvent(QCloseEvent* event) {
  // Every search window runs its close handshake now, while all windows
  // still exist: a busy worker finishes its run writing into its own window,
  // a parked one is ended without being waited for, and no worker is left to
  // write into a window that the program's end destroys. A worker that a hung
  // file system holds keeps its window, hidden; start-up then ends the
  // process without waiting for it.
  MdiArea->closeAllSubWindows();
  if (!SearchWindows().isEmpty()) {
    event->ignore();
    return;
  }
  event->accept();
}

void TMainForm::WatchWhatEnablesCommands() {
  stateWatch_ = new QObject(this);
  connect(qApp, &QApplication::focusChanged, stateWatch_,
          [this](QWidget*, QWidget* now) { FocusMoved(now); });
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, stateWatch_,
          [this] { UpdateActionStates(); });
  connect(MdiArea, &QMdiArea::subWindowActivated, stateWatch_, [this] { UpdateActionStates(); });
}

void TMainForm::FocusMoved(QWidget* now) {
  // Alt and F10 give the menu bar the focus; the menus it opens take it
  // from there, and it comes back to the control when they close.
  if (now && (now == MainMenu1 || qobject_cast<QMenu*>(now))) return;
  editFocus_ = now;
  if (auto* textBox = qobject_cast<QLineEdit*>(now)) KeepSelectionForTheMenuBar(*textBox);
  WatchSelectionOf(now);
  UpdateActionStates();
}

void TMainForm::WatchSelectionOf(QWidget* focus) {
  disconnect(selectionWatch_);
  const auto update = [this] { UpdateActionStates(); };
  if (auto* textBox = qobject_cast<QLineEdit*>(focus))
    selectionWatch_ = connect(textBox, &QLineEdit::selectionChanged, stateWatch_, update);
  else if (auto* view = qobject_cast<QPlainTextEdit*>(focus))
    selectionWatch_ = connect(view, &QPlainTextEdit::selectionChanged, stateWatch_, update);
}

EditTarget TMainForm::CurrentEditTarget() const {
  return EditTarget::Of(editFocus_, MdiArea->currentSubWindow());
}

void TMainForm::UpdateActionStates() {
  const bool anySearchWindow = !SearchWindows().isEmpty();
  for (QAction* command : {WindowCascade1, WindowTileHorizontal1, WindowTileVertical1,
                           WindowMinimizeAll1, WindowArrangeAll1})
    command->setEnabled(anySearchWindow);

  const EditTarget target = CurrentEditTarget();
  EditCut1->setEnabled(target.HasSelection());
  EditCopy1->setEnabled(target.HasSelection());
  EditPaste1->setEnabled(target.Exists() && ClipboardHoldsText());
}

void TMainForm::RebuildWindowMenu() {
  Window1->clear();
  Window1->addAction(WindowCascade1);
  Window1->addAction(WindowTileHorizontal1);
  Window1->addAction(WindowTileVertical1);
  Window1->addAction(WindowMinimizeAll1);
  Window1->addAction(WindowArrangeAll1);

  const QList<QMdiSubWindow*> windows = SearchWindows();
  if (windows.isEmpty()) return;
  Window1->addSeparator();
  for (qsizetype i = 0; i < windows.size(); ++i) {
    QMdiSubWindow* window = windows[i];
    QString title = window->windowTitle();
    title.replace(u'&', QStringLiteral("&&"));
    const QString text = i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(title)
                               : QStringLiteral("%1 %2").arg(i + 1).arg(title);
    QAction* item = Window1->addAction(text);
    // Only the active window is marked; the others show no box at all.
    const bool active = window == MdiArea->currentSubWindow();
    item->setCheckable(active);
    item->setChecked(active);
    connect(item, &QAction::triggered, window, [this, window] { ActivateSearchWindow(window); });
  }
}

void TMainForm::ActivateSearchWindow(QMdiSubWindow* window) {
  if (window->isMinimized()) window->showNormal();
  MdiArea->setActiveSubWindow(window);
}
