// SPDX-License-Identifier: GPL-3.0-or-later
// Closing search windows: idle, in the middle of a run, between the wake and
// the run; windows side by side; a window destroyed without being closed; a
// window whose worker a hung file system holds.
#include <QApplication>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include "engine/exception.h"
#include "engine/thread_dir.h"
#include "tests/support/hung_call.h"
#include "tests/ui/window_test_support.h"
#include "ui/result_pane.h"
#include "ui/search_window.h"

using namespace quarrix::ui_testing;

namespace {

const QString kTerminating = "Terminating search window, please wait for thread to clean up";

bool IsCountLine(const QString& line) {
  return line.startsWith("Found ") && line.endsWith(" file(s)");
}

}  // namespace

class SearchCloseTest : public QObject {
  Q_OBJECT

 private slots:
  void CloseIdleClosesAtOnce_data();
  void CloseIdleClosesAtOnce();
  void CloseDuringRunLetsSummaryArriveFirst();
  void CloseBetweenWakeAndRunWaitsForTheRun();
  void TwoWindowsNeverMixTheirOutput();
  void DestroyedWhileSearchingEndsWorkerFirst();
  void CloseDoesNotWaitForAWorkerTheFileSystemHolds();
};

void SearchCloseTest::CloseIdleClosesAtOnce_data() {
  QTest::addColumn<bool>("searchedBefore");
  QTest::newRow("never started") << false;
  QTest::newRow("parked after a run") << true;
}

void SearchCloseTest::CloseIdleClosesAtOnce() {
  QFETCH(bool, searchedBefore);
  quarrix::TempTree tree;
  tree.AddFile("a.txt");
  auto window = OpenSearchWindow();
  if (searchedBefore) {
    ClickSearch(*window, Spec(tree, "*.txt"));
    QVERIFY(WaitUntilIdle(*window));
  }
  const QStringList before = PaneLines(*window);
  QVERIFY(window->close());
  QVERIFY(!window->isVisible());
  QVERIFY(window->SearchThread->Terminated());
  // The worker was not woken for another run: nothing more was written.
  QCOMPARE(PaneLines(*window), before);
  QCOMPARE(window->StatusBar1->currentMessage(), kTerminating);
}

void SearchCloseTest::CloseDuringRunLetsSummaryArriveFirst() {
  quarrix::TempTree tree;
  const QString spec = AddLongRunTree(tree);
  auto window = OpenSearchWindow();
  QStringList statusTexts;
  QObject::connect(window->StatusBar1, &QStatusBar::messageChanged,
                   [&](const QString& text) { statusTexts << text; });
  ClickSearch(*window, spec, {}, true);
  QVERIFY(WaitForLines(*window, 1));

  QVERIFY(window->close());

  QVERIFY(!window->isVisible());
  QVERIFY(window->SearchThread->IsIdle());
  const QStringList lines = PaneLines(*window);
  QCOMPARE(lines.at(lines.size() - 2), "Process halted by user");
  QVERIFY(IsCountLine(lines.last()));
  QVERIFY(lines.last() != QString("Found %1 file(s)").arg(kLongRunFiles));
  // The closing text first; the walk may still name the folders it passes
  // on its way out; the run's end empties the status bar.
  QVERIFY(statusTexts.contains(kTerminating));
  for (const QString& text : statusTexts.mid(statusTexts.indexOf(kTerminating) + 1)) {
    if (!text.isEmpty() && !text.startsWith("Scanning directory ")) QFAIL(qPrintable(text));
  }
  QCOMPARE(statusTexts.last(), QString());
  QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void SearchCloseTest::CloseBetweenWakeAndRunWaitsForTheRun() {
  quarrix::TempTree tree;
  const QString spec = AddFolders(tree, 5, 5);
  auto window = OpenSearchWindow();
  // No event is processed in between, so the worker has not made its first
  // hand-over of the run when the close begins.
  ClickSearch(*window, spec, {}, true);
  QVERIFY(window->SearchThread->Busy);
  QVERIFY(window->close());

  QVERIFY(window->SearchThread->IsIdle());
  QVERIFY(IsCountLine(PaneLines(*window).last()));
  QCOMPARE(window->StatusBar1->currentMessage(), QString());
}

void SearchCloseTest::TwoWindowsNeverMixTheirOutput() {
  quarrix::TempTree treeA;
  quarrix::TempTree treeB;
  const QString specA = AddFolders(treeA, 10, 60, "alpha");
  const QString specB = AddFolders(treeB, 12, 50, "beta");
  auto windowA = OpenSearchWindow();
  auto windowB = OpenSearchWindow();
  ClickSearch(*windowA, specA, {}, true);
  ClickSearch(*windowB, specB, {}, true);
  QVERIFY(WaitUntil(
      [&] { return windowA->SearchThread->IsIdle() && windowB->SearchThread->IsIdle(); }));

  struct Expected {
    Tfrm_dax* window;
    QString root;
    QString prefix;
    QString count;
  };
  for (const Expected& expected :
       {Expected{windowA.get(), Spec(treeA, ""), "  File : alpha", "Found 600 file(s)"},
        Expected{windowB.get(), Spec(treeB, ""), "  File : beta", "Found 600 file(s)"}}) {
    const QStringList lines = PaneLines(*expected.window);
    QCOMPARE(lines.size(), 600 + 10 + (expected.window == windowA.get() ? 0 : 2) + 1);
    QCOMPARE(lines.last(), expected.count);
    for (const QString& line : lines.mid(0, lines.size() - 1)) {
      const bool own =
          line.startsWith(expected.prefix) || (line.startsWith("<Directory> " + expected.root));
      if (!own) QFAIL(qPrintable("foreign line: " + line));
    }
  }
}

void SearchCloseTest::DestroyedWhileSearchingEndsWorkerFirst() {
  quarrix::TempTree tree;
  const QString spec = AddLongRunTree(tree);
  auto window = OpenSearchWindow();
  ClickSearch(*window, spec, {}, true);
  QVERIFY(WaitForLines(*window, 1));
  // No close handshake from outside: the window's own destruction must
  // still serve the worker's last hand-overs and end it before the
  // controls go.
  window.reset();
  QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void SearchCloseTest::CloseDoesNotWaitForAWorkerTheFileSystemHolds() {
  quarrix::TempTree tree;
  quarrix::testing::HungCall hung;
  // Held as by a hung mount, then refused, as an open that finally fails is.
  quarrix::testing::HungFolders folders(hung);
  auto window = OpenSearchWindow();
  window->CloseWaitLimit = Tfrm_dax::kCloseWaitLimit;
  window->SearchThread->Folders = &folders;
  ClickSearch(*window, Spec(tree, "missing/*.txt"));
  QVERIFY(WaitUntil([&] { return hung.Entered(); }));

  // The close returns although the worker is still held: the window hides
  // and is not released yet.
  ModalBoxAnswer noBox;
  QVERIFY(window->close());
  QVERIFY(!window->isVisible());
  QVERIFY(window->WaitingForWorker());
  QCOMPARE(QGuiApplication::overrideCursor(), nullptr);

  // The program goes on meanwhile.
  quarrix::TempTree otherTree;
  otherTree.AddFile("a.txt");
  auto other = OpenSearchWindow();
  ClickSearch(*other, Spec(otherTree, "*.txt"));
  QVERIFY(WaitUntilIdle(*other));
  QCOMPARE(PaneLines(*other).last(), "Found 1 file(s)");

  // Back from the file system, the worker's failure shows no box to a window
  // that has gone, and its last lines are still served, in order.
  hung.Release();
  QVERIFY(WaitUntil([&] { return !window->WaitingForWorker(); }));
  QVERIFY(window->SearchThread->Terminated());
  QVERIFY(!noBox.Answered());
  QCOMPARE(PaneLines(*window), QStringList({"Process halted by user", "Found 0 file(s)"}));
  QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

QTEST_MAIN(SearchCloseTest)
#include "search_close_test.moc"
