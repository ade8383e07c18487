// SPDX-License-Identifier: GPL-3.0-or-later
// The "More options" row: closed, the form is laid out as without it; open,
// it sits between the top panel and the pane; its controls reach the worker;
// a note tells of options left on; a pattern that does not compile is
// refused in the error box before anything starts.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include "engine/thread_dir.h"
#include "tests/ui/window_test_support.h"
#include "ui/result_pane.h"
#include "ui/search_options_row.h"
#include "ui/search_window.h"

using namespace quarrix::ui_testing;

class SearchOptionsRowTest : public QObject {
  Q_OBJECT

 private slots:
  void ClosedTheFormKeepsItsPlaces();
  void AltMOpensTheRowAboveThePane();
  void NoteTellsOfOptionsLeftOn();
  void OptionsReachTheWorker();
  void InvalidPatternIsRefusedBeforeTheRun();
};

void SearchOptionsRowTest::ClosedTheFormKeepsItsPlaces() {
  Tfrm_dax window;
  SearchOptionsRow& row = *window.MoreOptions;
  QVERIFY(!row.IsOpen());
  QVERIFY(row.Row->isHidden());
  QVERIFY(row.Note->isHidden());
  QCOMPARE(window.Panel2->y(), window.Panel1->height());
  QCOMPARE(window.Panel2->y() + window.Panel2->height(), window.StatusBar1->y());
  // Tab reaches the button after the option boxes above it.
  QCOMPARE(row.Toggle->focusPolicy(), Qt::StrongFocus);
  QCOMPARE(window.CheckBoxDateTimeSearch->nextInFocusChain(), row.Toggle);
}

void SearchOptionsRowTest::AltMOpensTheRowAboveThePane() {
  auto window = OpenSearchWindow();
  SearchOptionsRow& row = *window->MoreOptions;
  const int paneBottom = window->Panel2->y() + window->Panel2->height();
  QTest::keyClick(window->EditTextSearch, Qt::Key_M, Qt::AltModifier);
  QVERIFY(WaitUntil([&] { return row.IsOpen(); }, 5000));
  QVERIFY(row.Row->isVisible());
  QCOMPARE(row.Row->y(), window->Panel1->height());
  QCOMPARE(window->Panel2->y(), row.Row->y() + row.Row->height());
  QCOMPARE(window->Panel2->y() + window->Panel2->height(), paneBottom);
  for (QWidget* control : row.Controls()) {
    QVERIFY(!control->accessibleName().isEmpty());
    QVERIFY(control->geometry().right() < row.Row->width());
  }
  row.SetOpen(false);
  QVERIFY(row.Row->isHidden());
  QCOMPARE(window->Panel2->y(), window->Panel1->height());
}

void SearchOptionsRowTest::NoteTellsOfOptionsLeftOn() {
  Tfrm_dax window;
  SearchOptionsRow& row = *window.MoreOptions;
  row.MatchCase->setChecked(true);
  row.SkipFolders->setText(" .git  build ");
  QVERIFY(!row.Note->isHidden());
  QCOMPARE(row.Note->text(), "2 options on");
  row.SetOpen(true);
  QVERIFY(row.Note->isHidden());
  row.SetOpen(false);
  row.MatchCase->setChecked(false);
  QCOMPARE(row.Note->text(), "1 option on");
  row.SkipFolders->clear();
  QVERIFY(row.Note->isHidden());
}

void SearchOptionsRowTest::OptionsReachTheWorker() {
  quarrix::TempTree tree;
  tree.AddFile("a.txt", "Needle\n");
  auto window = OpenSearchWindow();
  SearchOptionsRow& row = *window->MoreOptions;
  row.SetOpen(true);
  row.MatchCase->setChecked(true);
  row.Pattern->setChecked(true);
  row.WholeWords->setChecked(true);
  row.HiddenFolders->setChecked(true);
  row.SizeFrom->setText("2");
  row.SizeUnit->setCurrentIndex(1);  // KB
  row.SkipFolders->setText(".git node_*");
  ClickSearch(*window, Spec(tree, "*.txt"), "N[a-z]+e");
  QVERIFY(WaitUntilIdle(*window));
  const quarrix::ThreadDir& worker = *window->SearchThread;
  QVERIFY(worker.Matching.MatchCase && worker.Matching.Pattern && worker.Matching.WholeWords);
  QVERIFY(worker.HiddenFolders);
  QCOMPARE(worker.MinSize, std::optional<std::int64_t>(2048));
  QCOMPARE(worker.MaxSize, std::optional<std::int64_t>());
  QCOMPARE(worker.SkipFolders, (std::vector<std::string>{".git", "node_*"}));
  // The 7-byte file is below the range: not searched, not counted.
  QCOMPARE(PaneLines(*window), QStringList{"Found 0 file(s)"});
}

// The refusal comes before the pane is emptied: the last run's lines stay,
// and the focus goes back to the pattern, not into the pane.
void SearchOptionsRowTest::InvalidPatternIsRefusedBeforeTheRun() {
  quarrix::TempTree tree;
  tree.AddFile("a.txt", "a(b\n");
  auto window = OpenSearchWindow();
  window->MoreOptions->Pattern->setChecked(true);
  ClickSearch(*window, Spec(tree, "*.txt"), "a\\(b");
  QVERIFY(WaitUntilIdle(*window));
  const QStringList lastRun = PaneLines(*window);
  QCOMPARE(lastRun.constLast(), "Found 1 file(s)");

  QString shown;
  ModalBoxAnswer answer([&](const QString& text) { shown = text; });
  ClickSearch(*window, Spec(tree, "*.txt"), "a(b");
  QVERIFY(WaitUntil([&] { return answer.Answered(); }));
  QVERIFY(shown.contains("missing ): a(b"));
  QVERIFY(!window->SearchThread->Busy);
  QCOMPARE(PaneLines(*window), lastRun);
  QCOMPARE(window->focusWidget(), window->EditTextSearch);
}

QTEST_MAIN(SearchOptionsRowTest)
#include "search_options_row_test.moc"
