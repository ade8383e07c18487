// SPDX-License-Identifier: GPL-3.0-or-later
// The main frame: its commands as the user meets them in the menu, the tool
// bar and the status bar, the numbering of new search windows, and the
// clipboard commands over the controls of a search window.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

#include <cerrno>

#include "app_test_main.h"
#include "engine/thread_dir.h"
#include "engine/window_port.h"
#include "running_frame.h"
#include "tests/support/hang_limit.h"
#include "ui/result_pane.h"

namespace {

// Goes through the frame's own action list by object name and gives a null pointer when no name
// matches, so a caller has to check the result before using it. Names are compared exactly, upper
// and lower case included.
QAction* ActionNamed(const TMainForm& frame, const QString& name) {
  for (QAction* action : frame.ActionList1)
    if (action->objectName() == name) return action;
  return nullptr;
}

// The menu's items as the names of their actions, "-" for a separator.
QStringList ItemsOf(const QMenu& menu) {
  // The order of the menu is kept, so comparing the result with a list finds a moved item as well
  // as an absent one. The File menu gives {"FileNew1", "-", "FileExit1"}.
  QStringList items;
  for (const QAction* item : menu.actions())
    items << (item->isSeparator() ? QStringLiteral("-") : item->objectName());
  return items;
}

// Puts each line in as a file line with the pane's default attributes, then calls CatchUp once
// after the last. Callers select by character position or read the pane's text straight
// afterwards, so the lines have to be in place when this returns.
void FillPane(ResultPane& pane, const QStringList& lines) {
  for (const QString& line : lines)
    pane.AppendLine(line.toStdString(), pane.DefaultAttributes(), quarrix::LineKind::FileLine);
  pane.CatchUp();
}

// Positions count characters from the start of the pane's text, and the character at "to" stays
// outside the selection: 0 to 5 over "/data/" selects "/data".
void SelectInPane(ResultPane& pane, int from, int to) {
  QTextCursor cursor = pane.textCursor();
  cursor.setPosition(from);
  cursor.setPosition(to, QTextCursor::KeepAnchor);
  // textCursor() hands out a copy, so the selection made on it reaches the pane only through this
  // call.
  pane.setTextCursor(cursor);
}

}  // namespace

// Each test builds its own frame, so open windows and their numbering start afresh; the clipboard
// is what the tests share. Those that only read the properties of actions and menus use a bare
// TMainForm, the others a RunningFrame. Focus is waited for after it is set, up to kHang, because
// the clipboard commands depend on which control has it. Functions ending in _data supply the rows
// for the test of the same name.
class TestMainForm : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this before each test function and again before each data row. The clipboard
  // belongs to the whole application, so text left by one test would enable Paste in the next and
  // upset the rows that expect it disabled.
  void init() { QApplication::clipboard()->clear(); }

  void startsEmptyWithWindowAndClipboardCommandsDisabled() {
    RunningFrame running;
    TMainForm& frame = running.Frame;
    QCOMPARE(frame.windowTitle(), QStringLiteral("Quarrix v1.0 Build 7"));
    QVERIFY(frame.SearchWindows().isEmpty());
    // Compared with the palette's dark colour and not with a fixed value, so the check holds under
    // whatever colours the platform supplies.
    QCOMPARE(frame.MdiArea->background().color(), frame.palette().color(QPalette::Dark));
    // With no search window there is nothing to arrange and no control to cut from or paste into.
    // The action's name goes into the message, since a failure inside the loop would not otherwise
    // say which command it was.
    for (QAction* command :
         {frame.WindowCascade1, frame.WindowTileHorizontal1, frame.WindowTileVertical1,
          frame.WindowMinimizeAll1, frame.WindowArrangeAll1, frame.EditCut1, frame.EditCopy1,
          frame.EditPaste1})
      QVERIFY2(!command->isEnabled(), qPrintable(command->objectName()));
    for (QAction* command : {frame.FileNew1, frame.FileExit1, frame.HelpAbout1})
      QVERIFY2(command->isEnabled(), qPrintable(command->objectName()));
  }

  void actionsAreAsListed_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<QString>("statusTip");
    QTest::addColumn<QKeySequence>("key");
    // An index for the action's picture; -1 stands for an action without one.
    QTest::addColumn<int>("picture");
    // An empty key sequence, which equals the shortcut of an action that has no key assigned.
    const QKeySequence none;
    QTest::newRow("FileNew1") << "FileNew1"
                              << "File"
                              << "&New"
                              << "New"
                              << "Create a new file" << QKeySequence(Qt::CTRL | Qt::Key_N) << 6;
    QTest::newRow("FileExit1") << "FileExit1"
                               << "File"
                               << "E&xit"
                               << "Exit"
                               << "Exit application" << none << -1;
    QTest::newRow("EditCut1") << "EditCut1"
                              << "Edit"
                              << "Cu&t"
                              << "Cut"
                              << "Cuts the selection and puts it on the Clipboard"
                              << QKeySequence(Qt::CTRL | Qt::Key_X) << 0;
    QTest::newRow("EditCopy1") << "EditCopy1"
                               << "Edit"
                               << "&Copy"
                               << "Copy"
                               << "Copies the selection and puts it on the Clipboard"
                               << QKeySequence(Qt::CTRL | Qt::Key_C) << 1;
    QTest::newRow("EditPaste1") << "EditPaste1"
                                << "Edit"
                                << "&Paste"
                                << "Paste"
                                << "Inserts Clipboard contents"
                                << QKeySequence(Qt::CTRL | Qt::Key_V) << 2;
    QTest::newRow("WindowCascade1") << "WindowCascade1"
                                    << "Window"
                                    << "&Cascade"
                                    << "Cascade"
                                    << "Cascade" << none << 17;
    QTest::newRow("WindowTileHorizontal1") << "WindowTileHorizontal1"
                                           << "Window"
                                           << "Tile &Horizontally"
                                           << "Tile Horizontally"
                                           << "Tile Horizontally" << none << 15;
    QTest::newRow("WindowTileVertical1") << "WindowTileVertical1"
                                         << "Window"
                                         << "Tile &Vertically"
                                         << "Tile Vertically"
                                         << "Tile Vertically" << none << 16;
    QTest::newRow("WindowMinimizeAll1") << "WindowMinimizeAll1"
                                        << "Window"
                                        << "&Minimize All"
                                        << "Minimize All"
                                        << "Minimize All" << none << -1;
    QTest::newRow("WindowArrangeAll1") << "WindowArrangeAll1"
                                       << "Window"
                                       << "&Arrange All"
                                       << "Arrange All"
                                       << "Arrange All" << none << -1;
    QTest::newRow("HelpAbout1") << "HelpAbout1"
                                << "Help"
                                << "&About..."
                                << "About"
                                << "Displays program information, version number, and copyright"
                                << none << -1;
  }
  void actionsAreAsListed() {
    QFETCH(QString, name);
    QFETCH(QString, category);
    QFETCH(QString, caption);
    QFETCH(QString, tooltip);
    QFETCH(QString, statusTip);
    QFETCH(QKeySequence, key);
    QFETCH(int, picture);
    // A bare frame is enough here: the test reads only what the actions carry and triggers none of
    // them.
    TMainForm frame;
    QAction* action = ActionNamed(frame, name);
    QVERIFY(action);
    QCOMPARE(action->property("Category").toString(), category);
    QCOMPARE(action->text(), caption);
    QCOMPARE(action->toolTip(), tooltip);
    QCOMPARE(action->statusTip(), statusTip);
    QCOMPARE(action->shortcut(), key);
    // A property that was never set would read as 0 here, so the rows with -1 pass only if the
    // action really carries that number.
    QCOMPARE(action->property("ImageIndex").toInt(), picture);
    // Ties the icon to the index: FileNew1 with 6 must have an icon, FileExit1 with -1 must have
    // none.
    QCOMPARE(action->icon().isNull(), picture < 0);
  }

  void menusAreAsListed_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("statusTip");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("File1") << "File1"
                           << "&File"
                           << "File related commands" << QStringList{"FileNew1", "-", "FileExit1"};
    QTest::newRow("Edit1") << "Edit1"
                           << "&Edit"
                           << "Edit commands" << QStringList{"EditCut1", "EditCopy1", "EditPaste1"};
    QTest::newRow("Window1") << "Window1"
                             << "&Window"
                             << "Window related commands"
                             << QStringList{"WindowCascade1", "WindowTileHorizontal1",
                                            "WindowTileVertical1", "WindowMinimizeAll1",
                                            "WindowArrangeAll1"};
    QTest::newRow("Help1") << "Help1"
                           << "&Help"
                           << "Help topics" << QStringList{"HelpAbout1"};
  }
  void menusAreAsListed() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, statusTip);
    QFETCH(QStringList, items);
    TMainForm frame;
    // The lookup is by object name and gives null when the menu bar has no such menu, hence the
    // check before the pointer is used.
    auto* menu = frame.MainMenu1->findChild<QMenu*>(name);
    QVERIFY(menu);
    QCOMPARE(menu->title(), caption);
    // A menu's hint sits on the action that stands for it in the menu bar, not on the menu object
    // itself.
    QCOMPARE(menu->menuAction()->statusTip(), statusTip);
    QCOMPARE(ItemsOf(*menu), items);
  }

  void toolBarIsAsListed_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("action");
    // The left edges follow from the widths: the first button starts at 5, a button takes 23
    // pixels and a separator 8. So 5 + 23 = 28 for the first separator, 28 + 8 = 36 for Cut, then
    // 59, 82, 105, and 105 + 8 = 113 for Cascade. A changed width or an added button moves every
    // later row.
    QTest::addColumn<int>("left");
    QTest::newRow("ToolButton9") << "ToolButton9"
                                 << "FileNew1" << 5;
    QTest::newRow("ToolButton3") << "ToolButton3"
                                 << "" << 28;
    QTest::newRow("ToolButton4") << "ToolButton4"
                                 << "EditCut1" << 36;
    QTest::newRow("ToolButton5") << "ToolButton5"
                                 << "EditCopy1" << 59;
    QTest::newRow("ToolButton6") << "ToolButton6"
                                 << "EditPaste1" << 82;
    QTest::newRow("ToolButton7") << "ToolButton7"
                                 << "" << 105;
    QTest::newRow("ToolButton8") << "ToolButton8"
                                 << "WindowCascade1" << 113;
    QTest::newRow("ToolButton10") << "ToolButton10"
                                  << "WindowTileHorizontal1" << 136;
    QTest::newRow("ToolButton11") << "ToolButton11"
                                  << "WindowTileVertical1" << 159;
  }
  void toolBarIsAsListed() {
    QFETCH(QString, button);
    QFETCH(QString, action);
    QFETCH(int, left);
    RunningFrame running;
    QCOMPARE(running.Frame.ToolBar2->height(), 30);
    // Looked up as a plain QWidget because the rows name both buttons and separators; the cast to
    // QToolButton comes later, for the rows that have an action.
    auto* item = running.Frame.ToolBar2->findChild<QWidget*>(button);
    QVERIFY(item);
    QCOMPARE(item->x(), left);
    // An empty action name marks a separator row, for which only the place and the width of 8 are
    // checked.
    if (action.isEmpty()) {
      QCOMPARE(item->width(), 8);
    } else {
      auto* toolButton = qobject_cast<QToolButton*>(item);
      QVERIFY(toolButton);
      QCOMPARE(toolButton->defaultAction()->objectName(), action);
      QCOMPARE(toolButton->toolButtonStyle(), Qt::ToolButtonIconOnly);
    }
  }

  // A new window's number is the count of windows open at that moment plus one, not the lowest
  // free number. Three windows get 1, 2 and 3; after the second closes two are left, so the next
  // is again 2 + 1 = 3 and two windows carry the same caption.
  void newNumbersWindowsByTheCountOpen() {
    RunningFrame running;
    TMainForm& frame = running.Frame;
    QList<Tfrm_dax*> windows;
    for (int i = 0; i < 3; ++i) windows << running.OpenWindow();
    for (int i = 0; i < 3; ++i) {
      const QString caption = QStringLiteral("Search Window %1").arg(i + 1);
      QCOMPARE(ChildOf(windows[i])->windowTitle(), caption);
      // Compares addresses: each window's search thread must point at the port of its own window,
      // not at that of another one open beside it.
      QCOMPARE(windows[i]->SearchThread->OwnerWindow, &windows[i]->Port());
    }
    QCOMPARE(running.Active(), windows[2]);

    // Closing may destroy the window, so windows[1] is not used after this. The count is checked
    // without a wait: the frame must drop the window from its list by the time close() returns.
    ChildOf(windows[1])->close();
    QCOMPARE(frame.SearchWindows().size(), 2);
    Tfrm_dax* again = running.OpenWindow();
    QCOMPARE(ChildOf(again)->windowTitle(), QStringLiteral("Search Window 3"));
    QCOMPARE(ChildOf(windows[2])->windowTitle(), QStringLiteral("Search Window 3"));
    QCOMPARE(running.Active(), again);
    QVERIFY(frame.WindowCascade1->isEnabled());

    // Closes both "Search Window 3" and the first window; once none is left, the window commands
    // must be disabled again.
    for (QMdiSubWindow* child : frame.SearchWindows()) child->close();
    QVERIFY(!frame.WindowCascade1->isEnabled());
    QVERIFY(!frame.WindowArrangeAll1->isEnabled());
  }

  // A window's notice (here of a file it could not read) tells of that
  // window's run: it stands over it and goes when the window closes.
  void aWindowsNoticeGoesWithTheWindow() {
    RunningFrame running;
    Tfrm_dax* window = running.OpenWindow();
    // These three calls play the course of a run: animation on, a read failure with its errno
    // value, animation off. The notice is looked for directly afterwards with no wait, so it has
    // to be up when the last call returns.
    window->Port().SetAnimationActive(true);
    window->Port().ReportReadFailure("/disk/bad.txt", EIO);
    window->Port().SetAnimationActive(false);
    // The QPointer turns null when the box is destroyed, which is what the end of the test waits
    // for; a plain pointer would be left dangling. The search from the frame goes down through all
    // its descendants, so it finds the box although the search window is its parent.
    const QPointer<QMessageBox> box = running.Frame.findChild<QMessageBox*>();
    QVERIFY(box && box->isVisible());
    QCOMPARE(box->parentWidget(), window);
    ChildOf(window)->close();
    // Waits with the event loop running, since a widget's deletion may be deferred until control
    // is back there.
    QTRY_VERIFY_WITH_TIMEOUT(box.isNull(), kHang);
  }

  void ctrlNOpensAWindowWhileTheFocusIsInOne() {
    RunningFrame running;
    Tfrm_dax* first = running.OpenWindow();
    // The focus goes to a text box first because a text box handles keys itself; Ctrl+N has to get
    // past it to the frame's command.
    first->EditTextSearch->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), first->EditTextSearch, kHang);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(running.Frame.SearchWindows().size(), 2);
    QCOMPARE(ChildOf(running.Active())->windowTitle(), QStringLiteral("Search Window 2"));
    // What is typed then replaces the new window's "*.*".
    Tfrm_dax* second = running.Active();
    // The new window must put the focus on its file spec by itself; the test sets no focus here.
    // The old text has to be selected too, or the typed path would be mixed with it and the
    // comparison would fail.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), second->EditSearch, kHang);
    QTest::keyClicks(second->EditSearch, "/var/log/*.log");
    QCOMPARE(second->EditSearch->text(), QStringLiteral("/var/log/*.log"));
  }

  // Which control has the focus, whether it has a selection, and whether the
  // clipboard holds text decide the three clipboard commands.
  void clipboardCommandsFollowFocusSelectionAndClipboard_data() {
    // Cut and Copy follow the selection and Paste follows the clipboard, but only for the text box
    // and the pane. The picker and check box rows put text on the clipboard and still expect Paste
    // disabled, so the kind of control counts too.
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("selection");
    QTest::addColumn<bool>("clipboardText");
    QTest::addColumn<bool>("cutAndCopy");
    QTest::addColumn<bool>("paste");
    QTest::newRow("text box, selection") << "text box" << true << false << true << false;
    QTest::newRow("text box, clipboard") << "text box" << false << true << false << true;
    QTest::newRow("text box, neither") << "text box" << false << false << false << false;
    QTest::newRow("pane, selection, clipboard") << "pane" << true << true << true << true;
    QTest::newRow("pane, neither") << "pane" << false << false << false << false;
    QTest::newRow("date picker") << "picker" << false << true << false << false;
    QTest::newRow("check box") << "check box" << false << true << false << false;
  }
  void clipboardCommandsFollowFocusSelectionAndClipboard() {
    QFETCH(QString, focus);
    QFETCH(bool, selection);
    QFETCH(bool, clipboardText);
    QFETCH(bool, cutAndCopy);
    QFETCH(bool, paste);
    RunningFrame running;
    Tfrm_dax* window = running.OpenWindow();
    FillPane(*window->RichEditSearch, {"first line", "second line"});

    QWidget* control = nullptr;
    if (focus == "text box") control = window->EditSearch;
    if (focus == "pane") control = window->RichEditSearch;
    if (focus == "picker") control = window->DateTimePickerBeg;
    if (focus == "check box") control = window->cb_subdir;
    // A row with a focus name not listed above leaves the pointer null and stops here.
    QVERIFY(control);
    control->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), control, kHang);
    // A new window's file spec may come with its text selected. Without this, the rows that ask
    // for no selection would find Cut and Copy enabled.
    window->EditSearch->deselect();
    if (selection && focus == "text box") window->EditSearch->selectAll();
    // Selects "first" out of "first line"; any selection that is not empty would do.
    if (selection && focus == "pane") SelectInPane(*window->RichEditSearch, 0, 5);
    if (clipboardText) QApplication::clipboard()->setText(QStringLiteral("*.txt"));

    TMainForm& frame = running.Frame;
    QCOMPARE(frame.EditCut1->isEnabled(), cutAndCopy);
    QCOMPARE(frame.EditCopy1->isEnabled(), cutAndCopy);
    QCOMPARE(frame.EditPaste1->isEnabled(), paste);
  }

  // Alt and F10 give the menu bar the focus, and its menus take it from
  // there; the edit commands still act on the control the user left.
  void editCommandsActOnTheControlLeftForTheMenu() {
    RunningFrame running;
    TMainForm& frame = running.Frame;
    Tfrm_dax* window = running.OpenWindow();
    window->EditSearch->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), window->EditSearch, kHang);
    window->EditSearch->setText(QStringLiteral("*.log"));
    window->EditSearch->selectAll();
    // With text selected in the box and text on the clipboard, all three commands have a reason to
    // be enabled, so the loop below can ask it of each.
    QApplication::clipboard()->setText(QStringLiteral("/var/*.txt"));

    frame.MainMenu1->setFocus(Qt::MenuBarFocusReason);

    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), frame.MainMenu1, kHang);
    // At this point the focus widget is the menu bar, so commands that looked only at the current
    // focus would all be disabled.
    for (QAction* command : {frame.EditCut1, frame.EditCopy1, frame.EditPaste1})
      QVERIFY2(command->isEnabled(), qPrintable(command->objectName()));
    frame.EditCopy1->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("*.log"));
    // Copy has just put "*.log" on the clipboard, the same text the box holds. Different text is
    // needed, or pasting would leave the box looking unchanged and prove nothing.
    QApplication::clipboard()->setText(QStringLiteral("/var/*.txt"));
    frame.EditPaste1->trigger();
    // The whole text is still selected after the trip to the menu bar, so Paste replaces it and
    // does not insert beside it.
    QCOMPARE(window->EditSearch->text(), QStringLiteral("/var/*.txt"));

    // A control that offers nothing to edit still disables them.
    window->cb_subdir->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), window->cb_subdir, kHang);
    frame.MainMenu1->setFocus(Qt::MenuBarFocusReason);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), frame.MainMenu1, kHang);
    // The clipboard still holds text, so what disables Paste is the check box the focus came from.
    // This also shows that the text box used earlier is no longer remembered as the target.
    QVERIFY(!frame.EditPaste1->isEnabled());
  }

  void f10OpensTheFirstMenu() {
    RunningFrame running;
    Tfrm_dax* window = running.OpenWindow();
    window->EditTextSearch->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), window->EditTextSearch, kHang);
    // The key goes to the text box, not to the menu bar, as it would while the user is typing
    // there.
    QTest::keyClick(window->EditTextSearch, Qt::Key_F10);
    QTRY_VERIFY_WITH_TIMEOUT(running.Frame.File1->isVisible(), kHang);
    QCOMPARE(running.Frame.MainMenu1->activeAction(), running.Frame.File1->menuAction());
    // An open menu is a popup that takes the keyboard and mouse, so it is closed before the frame
    // goes away.
    running.Frame.File1->close();
  }

  // The pane is read-only: Cut copies its selection and takes nothing out,
  // Paste puts nothing in.
  void copyAndCutTakeThePaneSelectionAndLeaveThePaneAlone() {
    RunningFrame running;
    Tfrm_dax* window = running.OpenWindow();
    ResultPane& pane = *window->RichEditSearch;
    FillPane(pane, {"/data/", "  File : notes.txt"});
    // Taken before any command runs; both Paste and Cut are measured against it.
    const QString before = pane.toPlainText();
    pane.setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), &pane, kHang);
    SelectInPane(pane, 0, 5);
    TMainForm& frame = running.Frame;

    frame.EditCopy1->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("/data"));

    // Serves two checks: Paste gets something it could insert, and Cut has to write "/data"
    // itself, since the earlier copy of it is gone.
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    // Paste is enabled over the pane whenever the clipboard holds text, although triggering it
    // changes nothing there.
    QVERIFY(frame.EditPaste1->isEnabled());
    frame.EditPaste1->trigger();
    QCOMPARE(pane.toPlainText(), before);
    QVERIFY(frame.EditCut1->isEnabled());
    frame.EditCut1->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("/data"));
    QCOMPARE(pane.toPlainText(), before);
  }

  void cutAndPasteWorkOnTheFocusedTextBox() {
    RunningFrame running;
    Tfrm_dax* window = running.OpenWindow();
    QLineEdit& fileSpec = *window->EditSearch;
    fileSpec.setText(QStringLiteral("/home/*.txt"));
    fileSpec.setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), &fileSpec, kHang);
    // Start and length, not start and end: "/home/" takes positions 0 to 5, so 6 and 5 select
    // "*.txt".
    fileSpec.setSelection(6, 5);
    TMainForm& frame = running.Frame;

    frame.EditCut1->trigger();
    QCOMPARE(fileSpec.text(), QStringLiteral("/home/"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("*.txt"));
    // Cutting leaves no selection behind, so Cut is disabled at once, while the text it put on the
    // clipboard enables Paste.
    QVERIFY(!frame.EditCut1->isEnabled());
    QVERIFY(frame.EditPaste1->isEnabled());
    frame.EditPaste1->trigger();
    frame.EditPaste1->trigger();
    QCOMPARE(fileSpec.text(), QStringLiteral("/home/*.txt*.txt"));
  }

  void buttonsShowShortHintAsTooltipAndLongHintInStatusBar_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<QString>("status");
    QTest::newRow("New") << "ToolButton9"
                         << "New"
                         << "Create a new file";
    QTest::newRow("Cascade") << "ToolButton8"
                             << "Cascade"
                             << "Cascade";
  }
  void buttonsShowShortHintAsTooltipAndLongHintInStatusBar() {
    QFETCH(QString, button);
    QFETCH(QString, tooltip);
    QFETCH(QString, status);
    RunningFrame running;
    // The Cascade row needs a search window, because its command is disabled while none is open.
    running.OpenWindow();
    TMainForm& frame = running.Frame;
    auto* item = frame.ToolBar2->findChild<QToolButton*>(button);
    QVERIFY(item);

    QTest::mouseMove(item);
    QTRY_COMPARE_WITH_TIMEOUT(frame.StatusBar->currentMessage(), status, kHang);
    // Sent directly, so the test does not depend on the delay before a resting pointer brings up a
    // tooltip. The event takes the same point twice, in the button's coordinates and in the
    // screen's.
    QHelpEvent help(QEvent::ToolTip, item->rect().center(),
                    item->mapToGlobal(item->rect().center()));
    QApplication::sendEvent(item, &help);
    QTRY_COMPARE_WITH_TIMEOUT(QToolTip::text(), tooltip, kHang);

    // Over something without a hint the status bar is empty again.
    QTest::mouseMove(frame.MdiArea->viewport(), QPoint(5, frame.MdiArea->viewport()->height() - 5));
    QTRY_COMPARE_WITH_TIMEOUT(frame.StatusBar->currentMessage(), QString(), kHang);
    // The tooltip is shared by the whole application, so it is dismissed here and not left to the
    // next row.
    QToolTip::hideText();
  }

  void menuTitlesAndHighlightedItemsShowTheirLongHint() {
    RunningFrame running;
    TMainForm& frame = running.Frame;
    // In the menu bar's own coordinates: the click below uses them as they are, while the move
    // through the window has to map them to the frame first.
    const QRect fileTitle = frame.MainMenu1->actionGeometry(frame.File1->menuAction());
    // Through the window, so that the menu bar sees the pointer move.
    QTest::mouseMove(frame.windowHandle(), frame.MainMenu1->mapTo(&frame, fileTitle.center()));
    QTRY_COMPARE_WITH_TIMEOUT(frame.StatusBar->currentMessage(),
                              QStringLiteral("File related commands"), kHang);

    QTest::mouseClick(frame.MainMenu1, Qt::LeftButton, {}, fileTitle.center());
    // The menu has to be on screen before one of its items can be highlighted.
    QVERIFY(QTest::qWaitForWindowExposed(frame.File1, kHang));
    frame.File1->setActiveAction(frame.FileNew1);
    QTRY_COMPARE_WITH_TIMEOUT(frame.StatusBar->currentMessage(),
                              QStringLiteral("Create a new file"), kHang);
    // Goes on to a second item to show that the hint follows the highlight and does not stay at
    // the first item's text.
    frame.File1->setActiveAction(frame.FileExit1);
    QTRY_COMPARE_WITH_TIMEOUT(frame.StatusBar->currentMessage(), QStringLiteral("Exit application"),
                              kHang);
    frame.File1->close();
  }
};

// The macro gives the application object an argument count of 1, so command-line options such as
// the name of a single test reach only Qt Test.
QUARRIX_APP_TEST_MAIN(TestMainForm)
#include "main_form_test.moc"
