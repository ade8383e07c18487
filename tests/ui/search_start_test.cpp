// SPDX-License-Identifier: GPL-3.0-or-later
// Starting and stopping searches from the window's controls, with real
// workers on small real trees.
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include "engine/date_time.h"
#include "engine/thread_dir.h"
#include "tests/ui/window_test_support.h"
#include "ui/find_file_animation.h"
#include "ui/result_pane.h"
#include "ui/search_window.h"

using namespace quarrix::ui_testing;

namespace {

// Plays a user at the window's controls and checks what starts a run, what stops it, and what the
// window shows meanwhile. A test clicks or presses a key, reads the worker's state, then waits for
// idleness before judging the finished output. Tests that must catch a run midway share one large
// tree, built once before the first test; the others build small trees of their own. In the key
// tests the data rows carry control names, which are turned into widgets once the window is open.
const QString kHalted = "Process halted by user";

// Data rows are made before the test's window exists, so they hold a name instead of a pointer. A
// name used in a row needs a branch here, because the callers use the returned widget at once.
QWidget* ControlNamed(Tfrm_dax& window, const QByteArray& name) {
  if (name == "EditSearch") return window.EditSearch;
  if (name == "EditTextSearch") return window.EditTextSearch;
  if (name == "cb_subdir") return window.cb_subdir;
  if (name == "CheckBoxDateTimeSearch") return window.CheckBoxDateTimeSearch;
  if (name == "DateTimePickerBeg") return window.DateTimePickerBeg;
  if (name == "DateTimePickerTimeEnd") return window.DateTimePickerTimeEnd;
  if (name == "RichEditSearch") return window.RichEditSearch;
  return nullptr;
}

}  // namespace

class SearchStartTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this once before the first test function, so the spec is set by the time a test
  // reads it.
  void initTestCase() { longRunSpec_ = AddLongRunTree(longRunTree_); }
  void SearchEmptiesPaneAndTakesFocus();
  void EnterStartsOnlyFromTheTextBoxes_data();
  void EnterStartsOnlyFromTheTextBoxes();
  void AltSStarts();
  void SearchDuringRunChangesNothing();
  void RunShowsProgressThenTidiesUp();
  void EscStopsFromEveryControl_data();
  void EscStopsFromEveryControl();
  void EscWhileIdleDoesNotStopNextRun();
  void RangeComesFromPickers_data();
  void RangeComesFromPickers();

 private:
  // Shared by the tests that act in the middle of a run; nothing writes to it.
  quarrix::TempTree longRunTree_;
  QString longRunSpec_;
};

void SearchStartTest::SearchEmptiesPaneAndTakesFocus() {
  quarrix::TempTree tree;
  // Two bytes, the size the result line must show. b.txt lies outside the spec, so the count stays
  // at 1.
  tree.AddFile("a.txt", "x\n");
  tree.AddFile("b.txt", "x\n");
  auto window = OpenSearchWindow();
  for (int run = 0; run < 2; ++run) {
    // Moved back on each pass, so the second run has to take the focus again and cannot pass on
    // the first run's leftover.
    window->EditSearch->setFocus();
    ClickSearch(*window, Spec(tree, "a.txt"));
    QCOMPARE(QApplication::focusWidget(), window->RichEditSearch);
    QVERIFY(WaitUntilIdle(*window));
    // The second run's output replaces the first's.
    QCOMPARE(PaneLines(*window), QStringList({"<Directory> " + Spec(tree, ""),
                                              "  File : a.txt 2 Bytes", "Found 1 file(s)"}));
  }
}

void SearchStartTest::EnterStartsOnlyFromTheTextBoxes_data() {
  QTest::addColumn<QByteArray>("control");
  QTest::addColumn<int>("key");
  QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
  QTest::addColumn<bool>("starts");
  // Qt Test matches a value's type against its column. A bare Qt::NoModifier is a single enum
  // value, not the KeyboardModifiers flags the column declares, hence the conversion; keys are
  // cast to int for the same reason.
  const auto none = Qt::KeyboardModifiers(Qt::NoModifier);
  QTest::newRow("file spec") << QByteArray("EditSearch") << int(Qt::Key_Return) << none << true;
  QTest::newRow("file spec, Shift") << QByteArray("EditSearch") << int(Qt::Key_Return)
                                    << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
  QTest::newRow("file spec, Ctrl") << QByteArray("EditSearch") << int(Qt::Key_Return)
                                   << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
  // The keypad's Enter has its own key code, distinct from Key_Return, so it needs its own row.
  QTest::newRow("file spec, keypad Enter") << QByteArray("EditSearch") << int(Qt::Key_Enter)
                                           << Qt::KeyboardModifiers(Qt::KeypadModifier) << true;
  QTest::newRow("search text") << QByteArray("EditTextSearch") << int(Qt::Key_Return) << none
                               << true;
  QTest::newRow("search text, Shift") << QByteArray("EditTextSearch") << int(Qt::Key_Return)
                                      << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
  QTest::newRow("search text, Ctrl") << QByteArray("EditTextSearch") << int(Qt::Key_Return)
                                     << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
  QTest::newRow("date picker") << QByteArray("DateTimePickerBeg") << int(Qt::Key_Return) << none
                               << false;
  QTest::newRow("check box") << QByteArray("cb_subdir") << int(Qt::Key_Return) << none << false;
  QTest::newRow("result pane") << QByteArray("RichEditSearch") << int(Qt::Key_Return) << none
                               << false;
}

void SearchStartTest::EnterStartsOnlyFromTheTextBoxes() {
  QFETCH(QByteArray, control);
  QFETCH(int, key);
  QFETCH(Qt::KeyboardModifiers, modifiers);
  QFETCH(bool, starts);
  quarrix::TempTree tree;
  tree.AddFile("a.txt", "x\n");
  auto window = OpenSearchWindow();
  window->EditSearch->setText(Spec(tree, "*.txt"));
  QWidget* target = ControlNamed(*window, control);
  target->setFocus();
  QTest::keyClick(target, Qt::Key(key), modifiers);
  // Read before the wait: afterwards the worker is idle whether or not the key started a run.
  QCOMPARE(bool(window->SearchThread->Busy), starts);
  QVERIFY(WaitUntilIdle(*window));
  // A run writes three lines here: the folder, the one file and the count. Without a run the pane
  // stays empty.
  QCOMPARE(PaneLines(*window).size(), starts ? 3 : 0);
  if (starts) QCOMPARE(QApplication::focusWidget(), window->RichEditSearch);
}

void SearchStartTest::AltSStarts() {
  quarrix::TempTree tree;
  tree.AddFile("a.txt", "x\n");
  auto window = OpenSearchWindow();
  window->EditSearch->setText(Spec(tree, "*.txt"));
  window->EditSearch->setFocus();
  QTest::keyClick(window->EditSearch, Qt::Key_S, Qt::AltModifier);
  // Waits for output rather than idleness: a worker that has not started yet is idle too, so an
  // idle check could pass before the shortcut takes effect.
  QVERIFY(WaitUntil([&] { return PaneLines(*window).contains("Found 1 file(s)"); }));
  // Alt+S is the button's accelerator: it types nothing.
  QCOMPARE(window->EditSearch->text(), Spec(tree, "*.txt"));
}

void SearchStartTest::SearchDuringRunChangesNothing() {
  const QString spec = longRunSpec_;
  auto window = OpenSearchWindow();
  ClickSearch(*window, spec, {}, true);
  // One line in the pane proves the run is under way before the second start is tried.
  QVERIFY(WaitForLines(*window, 1));
  const qsizetype linesBefore = window->RichEditSearch->LineCount();

  // A different spec, so that an accepted second start would show up in the worker's FileSpec.
  window->EditSearch->setText(Spec(longRunTree_, "other/*.txt"));
  window->EditSearch->setFocus();
  QTest::mouseClick(window->SpeedButtonSearch, Qt::LeftButton);
  // QTest delivers the key to the widget it is given, whichever widget has the focus, so the focus
  // stays in EditSearch unless a start moves it to the pane.
  QTest::keyClick(window->EditTextSearch, Qt::Key_Return);

  QCOMPARE(QApplication::focusWidget(), window->EditSearch);
  QVERIFY(window->RichEditSearch->LineCount() >= linesBefore);
  QCOMPARE(QString::fromStdString(window->SearchThread->FileSpec), spec);
  QVERIFY(WaitUntilIdle(*window));
  // The full count shows that the first run went on to its end, neither stopped nor replaced.
  QCOMPARE(PaneLines(*window).last(), QString("Found %1 file(s)").arg(kLongRunFiles));
}

void SearchStartTest::RunShowsProgressThenTidiesUp() {
  const QString spec = longRunSpec_;
  auto window = OpenSearchWindow();
  ClickSearch(*window, spec, {}, true);
  // This text appears only while folders are being walked, so the checks that follow fall inside
  // the run; the large tree gives them time.
  QVERIFY(WaitUntil(
      [&] { return window->StatusBar1->currentMessage().startsWith("Scanning directory "); }));
  QVERIFY(window->SearchThread->Busy);
  QVERIFY(window->Animate1->IsActive());
  // A failed QVERIFY returns from the test, which keeps the next line from dereferencing null.
  QVERIFY(QGuiApplication::overrideCursor() != nullptr);
  QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);

  QVERIFY(WaitUntilIdle(*window));
  QCOMPARE(window->StatusBar1->currentMessage(), QString());
  QVERIFY(!window->Animate1->IsActive());
  // Null means the stack of override cursors is empty: each cursor that was set has been restored.
  QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void SearchStartTest::EscStopsFromEveryControl_data() {
  QTest::addColumn<QByteArray>("control");
  for (const char* name : {"EditSearch", "EditTextSearch", "cb_subdir", "CheckBoxDateTimeSearch",
                           "DateTimePickerBeg", "DateTimePickerTimeEnd", "RichEditSearch"}) {
    // The name is both the row's title and the key that ControlNamed looks up.
    QTest::newRow(name) << QByteArray(name);
  }
}

void SearchStartTest::EscStopsFromEveryControl() {
  QFETCH(QByteArray, control);
  const QString spec = longRunSpec_;
  auto window = OpenSearchWindow();
  ClickSearch(*window, spec, {}, true);
  QVERIFY(WaitForLines(*window, 1));
  QWidget* target = ControlNamed(*window, control);
  target->setFocus();
  QTest::keyClick(target, Qt::Key_Escape);
  // The key handler sets the flag at once; the worker acts on it later, hence the wait that
  // follows.
  QVERIFY(window->SearchThread->StopRequested);
  QVERIFY(WaitUntilIdle(*window));
  const QStringList lines = PaneLines(*window);
  // A stopped run ends with two lines, the halt notice and then the count of files found so far.
  QCOMPARE(lines.at(lines.size() - 2), kHalted);
  // The full count would mean that the walk had finished before the stop took hold.
  QVERIFY(lines.last() != QString("Found %1 file(s)").arg(kLongRunFiles));
}

// Esc sets StopRequested even with no run to stop, so starting a run has to clear it. Otherwise
// the next search would halt at once instead of finding its 3 * 2 = 6 files.
void SearchStartTest::EscWhileIdleDoesNotStopNextRun() {
  quarrix::TempTree tree;
  const QString spec = AddFolders(tree, 3, 2);
  auto window = OpenSearchWindow();
  window->EditSearch->setFocus();
  QTest::keyClick(window->EditSearch, Qt::Key_Escape);
  QVERIFY(window->SearchThread->StopRequested);
  ClickSearch(*window, spec, {}, true);
  QVERIFY(WaitUntilIdle(*window));
  const QStringList lines = PaneLines(*window);
  QVERIFY(!lines.contains(kHalted));
  QCOMPARE(lines.last(), "Found 6 file(s)");
}

void SearchStartTest::RangeComesFromPickers_data() {
  QTest::addColumn<bool>("ticked");
  QTest::newRow("date/time search ticked") << true;
  QTest::newRow("not ticked, range copied all the same") << false;
}

// The worker's range start joins the date of one picker with the time of another: 2001-01-05 and
// 13:30:00 become one value. The check box decides only UseDateTime, so both rows expect the same
// range.
void SearchStartTest::RangeComesFromPickers() {
  QFETCH(bool, ticked);
  quarrix::TempTree tree;
  tree.AddFile("a.txt");
  auto window = OpenSearchWindow();
  window->DateTimePickerBeg->setDate(QDate(2001, 1, 5));
  window->DateTimePickerTimeBeg->setTime(QTime(13, 30, 0));
  window->CheckBoxDateTimeSearch->setChecked(ticked);
  ClickSearch(*window, Spec(tree, "*.txt"));
  QVERIFY(WaitUntilIdle(*window));
  QCOMPARE(window->SearchThread->UseDateTime, ticked);
  QCOMPARE(window->SearchThread->RangeStart, quarrix::EncodeDateTime(2001, 1, 5, 13, 30, 0));
  // The end pickers were not touched: the stored value.
  QCOMPARE(window->SearchThread->RangeEnd, quarrix::EncodeDateTime(2000, 9, 10, 20, 8, 7));
}

QTEST_MAIN(SearchStartTest)
#include "search_start_test.moc"
