// SPDX-License-Identifier: GPL-3.0-or-later
// What the user can do with a result line: open the file or folder it
// names (a frame line at its line, in the user's editor), open where that
// lives, copy its path or its path and line, and see them in a tooltip. Two
// files of one name in two folders show that each line leads to its own
// file.
#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QMenu>
#include <QTest>
#include <QTextBlock>
#include <QToolTip>
#include <QUrl>

#include <functional>
#include <utility>
#include <vector>

#include "tests/support/hang_limit.h"
#include "tests/ui/window_test_support.h"
#include "ui/editor_at_line.h"
#include "ui/result_pane.h"
#include "ui/search_window.h"

using namespace quarrix::ui_testing;

namespace {

struct LineCase {
  QString text;    // the pane line
  QString path;    // what it names, below the tree; empty: nothing
  QString folder;  // where that lives, below the tree
  int line = 0;    // its line number; 0: none
};

// The point at the middle of the pane's line holding text, scrolled into view.
QPoint PointOf(ResultPane& pane, const QTextBlock& block) {
  QTextCursor cursor(block);
  pane.setTextCursor(cursor);
  pane.ensureCursorVisible();
  return pane.cursorRect(cursor).center();
}

}  // namespace

class ResultActionsTest : public QObject {
  Q_OBJECT

 private slots:
  void EachLineLeadsToWhatItNames();
  void MenuFromTheKeyboardOpensOnItsFirstItem();
};

void ResultActionsTest::EachLineLeadsToWhatItNames() {
  quarrix::TempTree tree;
  tree.AddFile("a/same.txt", "one\nneedle here\nthree\n");
  tree.AddFile("b/same.txt", "needle\n");
  // The frames count a line this long as two; an editor counts one.
  tree.AddFile("c/long.txt", std::string(700, 'x') + "\nneedle in c\n");
  const QString root = QString::fromStdString(tree.Root());
  struct Run {
    QString text;
    std::vector<LineCase> lines;
  };
  const std::vector<Run> runs = {
      {"needle",
       {{"  File : same.txt 22 Bytes", "a/same.txt", "a", 0},
        {"\t--- BEGIN Line 2", "a/same.txt", "a", 2},
        {"\t\tone", "a/same.txt", "a", 1},
        {"\t\tneedle here", "a/same.txt", "a", 2},
        {"\t\tthree", "a/same.txt", "a", 3},
        {"  File : same.txt 7 Bytes", "b/same.txt", "b", 0},
        {"\t\tneedle", "b/same.txt", "b", 1},
        {"\t--- BEGIN Line 3", "c/long.txt", "c", 2},
        {"\t\tneedle in c", "c/long.txt", "c", 2},
        {"Found 3 file(s)", "", "", 0}}},
      {"", {{"<Directory> " + root + "/a/", "a", "", 0}}},
  };
  for (const Run& run : runs) {
    auto window = OpenSearchWindow();
    ResultPane& pane = *window->RichEditSearch;
    std::vector<QUrl> opened;
    pane.SetUrlOpener([&](const QUrl& url) { opened.push_back(url); });
    std::vector<ProgramCall> started;
    bool editorStarts = true;
    pane.Openers().Editors = [] { return EditorChoices{{}, false, "gedit", {}, {}}; };
    pane.Openers().Start = [&](const ProgramCall& call) {
      started.push_back(call);
      return editorStarts;
    };
    ClickSearch(*window, Spec(tree, "*.txt"), run.text, true);
    QVERIFY(WaitUntilIdle(*window));

    for (const LineCase& c : run.lines) {
      const QTextBlock block = PaneBlock(*window, c.text);
      QVERIFY2(block.isValid(), qPrintable(c.text));
      const QPoint point = PointOf(pane, block);
      const bool names = !c.path.isEmpty();
      const QString path = root + "/" + c.path;
      const QString folder = c.folder.isEmpty() ? root : root + "/" + c.folder;

      // A double-click and Enter open a frame line's file at its line in the
      // editor, and any other line's file or folder as the desktop does; so
      // does a frame line whose editor fails to start.
      const std::vector<ProgramCall> atLine =
          c.line != 0 ? std::vector<ProgramCall>{{"gedit", {"+" + QString::number(c.line), path}}}
                      : std::vector<ProgramCall>{};
      const std::vector<QUrl> asFile =
          names ? std::vector<QUrl>{QUrl::fromLocalFile(path)} : std::vector<QUrl>{};
      const std::vector<QUrl> byDesktop = c.line != 0 ? std::vector<QUrl>{} : asFile;
      const std::function<void()> gestures[] = {
          [&] { QTest::mouseDClick(pane.viewport(), Qt::LeftButton, {}, point); },
          [&] {
            pane.setTextCursor(QTextCursor(block));
            QTest::keyClick(&pane, Qt::Key_Return);
          },
          [&] {
            pane.setTextCursor(QTextCursor(block));
            QTest::keyClick(&pane, Qt::Key_Enter, Qt::KeypadModifier);
          },
      };
      for (const auto& gesture : gestures) {
        opened.clear();
        started.clear();
        gesture();
        QCOMPARE(started, atLine);
        QCOMPARE(opened, byDesktop);
      }
      editorStarts = false;
      opened.clear();
      QTest::mouseDClick(pane.viewport(), Qt::LeftButton, {}, point);
      editorStarts = true;
      QCOMPARE(opened, asFile);

      std::unique_ptr<QMenu> menu = pane.CreateLineMenu(point);
      const auto action = [&](const char* name) { return menu->findChild<QAction*>(name); };
      QCOMPARE(action("openAction")->isEnabled(), names);
      QCOMPARE(action("copyPathAndLineAction")->isEnabled(), c.line != 0);
      QCOMPARE(action("openAtLineAction")->isEnabled(), c.line != 0);
      if (!names) continue;
      opened.clear();
      action("openAction")->trigger();
      action("openFolderAction")->trigger();
      QCOMPARE(opened, (std::vector<QUrl>{QUrl::fromLocalFile(path), QUrl::fromLocalFile(folder)}));
      action("copyPathAction")->trigger();
      QCOMPARE(QApplication::clipboard()->text(), path);
      if (c.line != 0) {
        started.clear();
        action("openAtLineAction")->trigger();
        QCOMPARE(started, atLine);
        action("copyPathAndLineAction")->trigger();
        QCOMPARE(QApplication::clipboard()->text(), path + ":" + QString::number(c.line));
      }

      QHelpEvent help(QEvent::ToolTip, point, pane.viewport()->mapToGlobal(point));
      QApplication::sendEvent(pane.viewport(), &help);
      QCOMPARE(QToolTip::text(), c.line != 0 ? path + "\nLine " + QString::number(c.line) : path);
    }
    window->close();
  }
}

// A menu opened from the keyboard (the menu key or Shift+F10) takes the
// focus on its first item that can be chosen (Copy cannot without a
// selection), so Enter acts at once and a screen reader hears of the menu;
// from the mouse nothing is chosen yet.
void ResultActionsTest::MenuFromTheKeyboardOpensOnItsFirstItem() {
  quarrix::TempTree tree;
  tree.AddFile("a.txt", "needle\n");
  auto window = OpenSearchWindow();
  ResultPane& pane = *window->RichEditSearch;
  ClickSearch(*window, Spec(tree, "*.txt"), "needle");
  QVERIFY(WaitUntilIdle(*window));
  const QPoint point = PointOf(pane, PaneBlock(*window, "\t\tneedle"));
  // The menu key comes from the X server as a context menu event; Shift+F10
  // comes as a key.
  const std::pair<const char*, std::function<void()>> openings[] = {
      {"select-all",
       [&] {
         QContextMenuEvent event(QContextMenuEvent::Keyboard, point,
                                 pane.viewport()->mapToGlobal(point));
         QApplication::sendEvent(pane.viewport(), &event);
       }},
      {"",
       [&] {
         QContextMenuEvent event(QContextMenuEvent::Mouse, point,
                                 pane.viewport()->mapToGlobal(point));
         QApplication::sendEvent(pane.viewport(), &event);
       }},
      {"select-all", [&] { QTest::keyClick(&pane, Qt::Key_F10, Qt::ShiftModifier); }},
  };
  for (const auto& [firstItem, open] : openings) {
    open();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(menu->activeAction() ? menu->activeAction()->objectName() : QString(), firstItem);
    menu->close();
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activePopupWidget(), kHang);
  }
  window->close();
}

QTEST_MAIN(ResultActionsTest)
#include "result_actions_test.moc"
