// SPDX-License-Identifier: GPL-3.0-or-later
// What a search passed over, told in the status bar once the run has ended:
// its text for each mix of counts, and after a real run its place beside the
// emptied bar, its tooltip and accessible description, the pane's lines left
// as they are, and its going as the next search starts.
#include <QCheckBox>
#include <QStatusBar>
#include <QTest>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "engine/walk/passed_over.h"
#include "tests/ui/window_test_support.h"
#include "ui/passed_over_note.h"
#include "ui/search_options_row.h"
#include "ui/search_window.h"

using namespace quarrix::ui_testing;
using quarrix::PassedOver;
using quarrix::PassedOverCounts;

Q_DECLARE_METATYPE(PassedOverCounts)

namespace {

PassedOverCounts Counts(std::initializer_list<std::pair<PassedOver, std::uint64_t>> counts) {
  PassedOverCounts result;
  for (const auto& [reason, count] : counts)
    result.ByReason[static_cast<std::size_t>(reason)] = count;
  return result;
}

}  // namespace

class PassedOverNoteTest : public QObject {
  Q_OBJECT

 private slots:
  void TextTellsEachReasonWithACount_data();
  void TextTellsEachReasonWithACount();
  void ShownBesideTheEmptiedBarAfterTheRun();
};

void PassedOverNoteTest::TextTellsEachReasonWithACount_data() {
  QTest::addColumn<PassedOverCounts>("counts");
  QTest::addColumn<QString>("text");
  QTest::addRow("nothing") << PassedOverCounts{} << QString();
  QTest::addRow("one hidden folder")
      << Counts({{PassedOver::HiddenFolder, 1}}) << "Passed over: 1 hidden folder";
  // In the order of the reasons, not of the counts or of the walk.
  QTest::addRow("links before hidden in the counts, after them in the text")
      << Counts({{PassedOver::FolderLink, 93}, {PassedOver::HiddenFolder, 3}})
      << "Passed over: 3 hidden folders, 93 links to folders";
  QTest::addRow("one of each")
      << Counts({{PassedOver::HiddenFolder, 1},
                 {PassedOver::SkippedFolder, 1},
                 {PassedOver::FolderLink, 1},
                 {PassedOver::SpecialFile, 1},
                 {PassedOver::OtherFileSystem, 1},
                 {PassedOver::OutsideSizeRange, 1},
                 {PassedOver::Unreadable, 1}})
      << "Passed over: 1 hidden folder, 1 skipped folder, 1 link to a folder, 1 special file, "
         "1 folder on another file system, 1 entry outside the size range, 1 unreadable entry";
  QTest::addRow("many of the last ones")
      << Counts({{PassedOver::SpecialFile, 2},
                 {PassedOver::OtherFileSystem, 12},
                 {PassedOver::OutsideSizeRange, 100000},
                 {PassedOver::Unreadable, 18446744073709551615u}})
      << "Passed over: 2 special files, 12 folders on other file systems, 100000 entries "
         "outside the size range, 18446744073709551615 unreadable entries";
  QTest::addRow("skipped folders alone")
      << Counts({{PassedOver::SkippedFolder, 2}}) << "Passed over: 2 skipped folders";
}

void PassedOverNoteTest::TextTellsEachReasonWithACount() {
  QFETCH(PassedOverCounts, counts);
  QFETCH(QString, text);
  QCOMPARE(PassedOverNote::Text(counts), text);
}

void PassedOverNoteTest::ShownBesideTheEmptiedBarAfterTheRun() {
  quarrix::TempTree tree;
  tree.AddFile("a.txt", "x\n");
  tree.AddFile(".hidden/b.txt", "x\n");
  tree.AddFile("sub/c.txt", "x\n");
  auto window = OpenSearchWindow();
  const PassedOverNote& note = *window->LabelPassedOver;
  QVERIFY(note.text().isEmpty());
  ClickSearch(*window, Spec(tree, "*.txt"), "x", true);
  QVERIFY(WaitUntilIdle(*window));
  // The bar is emptied at the end, as before; the note stands in its place.
  QCOMPARE(window->StatusBar1->currentMessage(), QString());
  const QString expected = "Passed over: 1 hidden folder";
  QCOMPARE(note.text(), expected);
  QVERIFY(note.isVisible());
  QVERIFY(window->StatusBar1->rect().contains(note.geometry()));
  QCOMPARE(window->StatusBar1->toolTip(), expected);
  QCOMPARE(window->StatusBar1->accessibleDescription(), expected);
  // The pane tells what it always told.
  const QStringList lines = PaneLines(*window);
  QCOMPARE(lines.constLast(), "Found 2 file(s)");
  QVERIFY(!lines.join('\n').contains("hidden"));

  // A status text covers it; emptying the bar brings it back.
  window->StatusBar1->showMessage("elsewhere");
  QVERIFY(note.isHidden());
  window->StatusBar1->clearMessage();
  QVERIFY(note.isVisible());

  // Gone as the next search starts, with the pane's lines; this one passes
  // over nothing.
  window->MoreOptions->HiddenFolders->setChecked(true);
  ClickSearch(*window, Spec(tree, "*.txt"), "x", true);
  QVERIFY(note.text().isEmpty());
  QVERIFY(window->StatusBar1->toolTip().isEmpty());
  QVERIFY(WaitUntilIdle(*window));
  QCOMPARE(PaneLines(*window).constLast(), "Found 3 file(s)");
  QVERIFY(note.text().isEmpty());
  QVERIFY(window->StatusBar1->toolTip().isEmpty());
  QVERIFY(window->StatusBar1->accessibleDescription().isEmpty());
}

QTEST_MAIN(PassedOverNoteTest)
#include "passed_over_note_test.moc"
