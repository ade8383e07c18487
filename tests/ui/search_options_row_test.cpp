// SPDX-License-Identifier: GPL-3.0-or-later
// The "More options" row: closed, the form is laid out as without it; open,
// it sits between the top panel and the pane; its controls reach the worker;
// a note tells of options left on; the lines of context shape each frame; a
// pattern that does not compile is refused in the error box before anything
// starts.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include "engine/thread_dir.h"
#include "tests/ui/window_test_support.h"
#include "ui/result_pane.h"
#include "ui/search_options_row.h"
#include "ui/search_window.h"

using namespace quarrix::ui_testing;

// Sets the controls of the options row and checks what follows in the window's layout, in the
// note, in the worker and in the result pane. Layout and note are read from a bare Tfrm_dax that
// is not shown; the key test and the tests that search use OpenSearchWindow(). A searching test
// sets its controls first, then calls ClickSearch(), waits until the window is idle, and only then
// reads the worker's fields or the pane's lines. A slot with a _data twin runs once for each row
// of that table.
class SearchOptionsRowTest : public QObject {
  Q_OBJECT

 private slots:
  void ClosedTheFormKeepsItsPlaces();
  void AltMOpensTheRowAboveThePane();
  void NoteTellsOfOptionsLeftOn();
  void NoteCountsContextAndFileSystem_data();
  void NoteCountsContextAndFileSystem();
  void OptionsReachTheWorker();
  void ContextLinesShapeTheFrame_data();
  void ContextLinesShapeTheFrame();
  void InvalidPatternIsRefusedBeforeTheRun();
};

// The window is not shown here, so isVisible() would be false for every child; isHidden() tells
// whether the widget itself was hidden.
void SearchOptionsRowTest::ClosedTheFormKeepsItsPlaces() {
  Tfrm_dax window;
  SearchOptionsRow& row = *window.MoreOptions;
  QVERIFY(!row.IsOpen());
  QVERIFY(row.Row->isHidden());
  QVERIFY(row.Note->isHidden());
  // A closed row takes no height: the pane starts where the top panel ends and reaches down to the
  // status bar.
  QCOMPARE(window.Panel2->y(), window.Panel1->height());
  QCOMPARE(window.Panel2->y() + window.Panel2->height(), window.StatusBar1->y());
  // Tab reaches the button after the option boxes above it.
  QCOMPARE(row.Toggle->focusPolicy(), Qt::StrongFocus);
  QCOMPARE(window.CheckBoxDateTimeSearch->nextInFocusChain(), row.Toggle);
}

void SearchOptionsRowTest::AltMOpensTheRowAboveThePane() {
  auto window = OpenSearchWindow();
  SearchOptionsRow& row = *window->MoreOptions;
  // Taken before the row opens, to prove later that the row's height comes out of the pane and not
  // out of the space below it.
  const int paneBottom = window->Panel2->y() + window->Panel2->height();
  QTest::keyClick(window->EditTextSearch, Qt::Key_M, Qt::AltModifier);
  // The state is polled, not read straight after the key, because a shortcut may take effect only
  // once events are processed.
  QVERIFY(WaitUntil([&] { return row.IsOpen(); }, 5000));
  QVERIFY(row.Row->isVisible());
  QCOMPARE(row.Row->y(), window->Panel1->height());
  QCOMPARE(window->Panel2->y(), row.Row->y() + row.Row->height());
  QCOMPARE(window->Panel2->y() + window->Panel2->height(), paneBottom);
  for (QWidget* control : row.Controls()) {
    QVERIFY(!control->accessibleName().isEmpty());
    // QRect::right() is x + width - 1, so a control that ends flush with the row still passes: x
    // 90 and width 10 in a row of 100 give 99.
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
  // Two names with stray spaces around them still count as one option, so with MatchCase the note
  // says 2, not 3.
  row.SkipFolders->setText(" .git  build ");
  QVERIFY(!row.Note->isHidden());
  QCOMPARE(row.Note->text(), "2 options on");
  // The note stands in for controls that are out of sight, so opening the row hides it; closing
  // brings it back because the options keep their values.
  row.SetOpen(true);
  QVERIFY(row.Note->isHidden());
  row.SetOpen(false);
  row.MatchCase->setChecked(false);
  QCOMPARE(row.Note->text(), "1 option on");
  row.SkipFolders->clear();
  QVERIFY(row.Note->isHidden());
}

// An empty note means that the note must be hidden. The lines of context count as an option when
// they differ from 4, whether lower, higher or zero, and then as one however far they are from it.
void SearchOptionsRowTest::NoteCountsContextAndFileSystem_data() {
  QTest::addColumn<int>("contextLines");
  QTest::addColumn<bool>("oneFileSystem");
  QTest::addColumn<QString>("note");
  QTest::addRow("four lines, the default") << 4 << false << QString();
  QTest::addRow("no lines") << 0 << false << "1 option on";
  QTest::addRow("one line") << 1 << false << "1 option on";
  QTest::addRow("five lines") << 5 << false << "1 option on";
  QTest::addRow("one file system") << 4 << true << "1 option on";
  QTest::addRow("both") << 1 << true << "2 options on";
}

void SearchOptionsRowTest::NoteCountsContextAndFileSystem() {
  QFETCH(int, contextLines);
  QFETCH(bool, oneFileSystem);
  QFETCH(QString, note);
  Tfrm_dax window;
  SearchOptionsRow& row = *window.MoreOptions;
  QCOMPARE(row.ContextLines->value(), 4);
  // Away from the default and back, so that the note must follow each change.
  row.ContextLines->setValue(contextLines == 4 ? 7 : 4);
  // A check box signals only a real change, so the opposite value goes in first. In the default
  // row the box goes off, on, off while the lines go 4, 7, 4, and the note must end hidden.
  row.OneFileSystem->setChecked(!oneFileSystem);
  row.ContextLines->setValue(contextLines);
  row.OneFileSystem->setChecked(oneFileSystem);
  QCOMPARE(row.Note->isHidden(), note.isEmpty());
  if (!note.isEmpty()) QCOMPARE(row.Note->text(), note);
  // The expected count is the note's first character, "2 options on" giving 2, which holds for
  // counts of one digit only.
  QCOMPARE(row.OptionsOn(), note.isEmpty() ? 0 : note.front().digitValue());
}

void SearchOptionsRowTest::OptionsReachTheWorker() {
  quarrix::TempTree tree;
  // The text matches N[a-z]+e as a whole word in the right case, so the zero count at the end can
  // come only from the size range.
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
  row.ContextLines->setValue(2);
  row.OneFileSystem->setChecked(true);
  ClickSearch(*window, Spec(tree, "*.txt"), "N[a-z]+e");
  QVERIFY(WaitUntilIdle(*window));
  // The worker's fields are read after the run has ended, when it no longer works with them.
  const quarrix::ThreadDir& worker = *window->SearchThread;
  QVERIFY(worker.Matching.MatchCase && worker.Matching.Pattern && worker.Matching.WholeWords);
  QVERIFY(worker.HiddenFolders);
  QVERIFY(worker.OneFileSystem);
  // The one box sets both sides of the frame.
  QCOMPARE(worker.Matching.LinesBefore, 2u);
  QCOMPARE(worker.Matching.LinesAfter, 2u);
  // 2 KB is 2 * 1024 = 2048 bytes. The upper limit was left untouched, and that must arrive as no
  // value, not as zero.
  QCOMPARE(worker.MinSize, std::optional<std::int64_t>(2048));
  QCOMPARE(worker.MaxSize, std::optional<std::int64_t>());
  QCOMPARE(worker.SkipFolders, (std::vector<std::string>{".git", "node_*"}));
  // The 7-byte file is below the range: not searched, not counted.
  QCOMPARE(PaneLines(*window), QStringList{"Found 0 file(s)"});
}

void SearchOptionsRowTest::ContextLinesShapeTheFrame_data() {
  QTest::addColumn<int>("contextLines");
  QTest::addColumn<QStringList>("frame");
  QTest::addRow("none") << 0 << QStringList{"\t--- BEGIN Line 6", "\t\tneedle", "\t--- END"};
  QTest::addRow("one") << 1
                       << QStringList{"\t--- BEGIN Line 6", "\t\tl5", "\t\tneedle", "\t\tl7",
                                      "\t--- END"};
  // The default, as every search before the box showed it.
  QTest::addRow("four") << 4
                        << QStringList{
                               "\t--- BEGIN Line 6", "\t\tl2", "\t\tl3", "\t\tl4", "\t\tl5",
                               "\t\tneedle",         "\t\tl7", "\t\tl8", "\t\tl9", "\t\tl10",
                               "\t--- END"};
  // Twenty lines would reach from -14 to 26; the frame stops at the file's first and last lines
  // without blank filling.
  QTest::addRow("more than the file")
      << 20 << QStringList{"\t--- BEGIN Line 6", "\t\tl1", "\t\tl2", "\t\tl3", "\t\tl4",  "\t\tl5",
                           "\t\tneedle",         "\t\tl7", "\t\tl8", "\t\tl9", "\t\tl10", "\t\tl11",
                           "\t--- END"};
}

void SearchOptionsRowTest::ContextLinesShapeTheFrame() {
  QFETCH(int, contextLines);
  QFETCH(QStringList, frame);
  quarrix::TempTree tree;
  tree.AddFile("a.txt", "l1\nl2\nl3\nl4\nl5\nneedle\nl7\nl8\nl9\nl10\nl11\n");
  auto window = OpenSearchWindow();
  window->MoreOptions->ContextLines->setValue(contextLines);
  ClickSearch(*window, Spec(tree, "*.txt"), "needle");
  QVERIFY(WaitUntilIdle(*window));
  QStringList lines = PaneLines(*window);
  QCOMPARE(lines.takeLast(), "Found 1 file(s)");
  // What is left after the count line and the file's heading are taken off is the frame alone. The
  // isEmpty() test comes first because takeFirst() needs a non-empty list.
  QVERIFY(!lines.isEmpty() && lines.takeFirst().startsWith("  File : a.txt"));
  QCOMPARE(lines, frame);
}

// The refusal comes before the pane is emptied: the last run's lines stay,
// and the focus goes back to the pattern, not into the pane.
void SearchOptionsRowTest::InvalidPatternIsRefusedBeforeTheRun() {
  quarrix::TempTree tree;
  tree.AddFile("a.txt", "a(b\n");
  auto window = OpenSearchWindow();
  window->MoreOptions->Pattern->setChecked(true);
  // Escaped, the bracket is a plain character and the pattern finds the file's text, which leaves
  // a known result in the pane for the refusal to preserve.
  ClickSearch(*window, Spec(tree, "*.txt"), "a\\(b");
  QVERIFY(WaitUntilIdle(*window));
  const QStringList lastRun = PaneLines(*window);
  QCOMPARE(lastRun.constLast(), "Found 1 file(s)");

  QString shown;
  // In place before the click, so that it is ready when the error box opens.
  ModalBoxAnswer answer([&](const QString& text) { shown = text; });
  ClickSearch(*window, Spec(tree, "*.txt"), "a(b");
  QVERIFY(WaitUntil([&] { return answer.Answered(); }));
  // The box has to give both the reason and the pattern, so that the user sees what to correct.
  QVERIFY(shown.contains("missing ): a(b"));
  QVERIFY(!window->SearchThread->Busy);
  QCOMPARE(PaneLines(*window), lastRun);
  QCOMPARE(window->focusWidget(), window->EditTextSearch);
}

// QTEST_MAIN supplies main() and creates the QApplication before the test object. The .moc include
// has to follow the class, since a Q_OBJECT class defined in a .cpp file needs its generated code
// compiled in here.
QTEST_MAIN(SearchOptionsRowTest)
#include "search_options_row_test.moc"
