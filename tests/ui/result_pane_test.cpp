// SPDX-License-Identifier: GPL-3.0-or-later
// What the result pane shows: names and lines byte for byte, colours and
// sizes, the view kept at the newest line while the user is there, a full
// pane, an error shown in the middle of a run, and a page that stays light
// in a dark theme.
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFragment>
#include <QTimer>

#include <memory>
#include <vector>

#include "engine/exception.h"
#include "engine/thread_dir.h"
#include "tests/support/hang_limit.h"
#include "tests/ui/window_test_support.h"
#include "ui/result_pane.h"
#include "ui/search_window.h"

using namespace quarrix::ui_testing;

namespace {

// Reads the first fragment only, so it speaks for the whole line just where the line has a single
// format; an empty block has no fragment to read.
QTextCharFormat FormatOf(const QTextBlock& block) { return block.begin().fragment().charFormat(); }

}  // namespace

class ResultPaneTest : public QObject {
  Q_OBJECT

 private slots:
  void NamesShownAsTheFileSystemHasThem_data();
  void NamesShownAsTheFileSystemHasThem();
  void Latin1LineShownByteByByte();
  void ColoursAndSizesReachTheView();
  void ViewFollowsTheEndOnlyWhileTheUserIsThere();
  void UntouchedRunEndsAtTheEnd();
  void EveryLineEndsWithALineBreakAndTheCaretWaitsBelow();
  void CopyAndSelectAllSeeEveryLine_data();
  void CopyAndSelectAllSeeEveryLine();
  void FullPaneRefusesResultsButTakesSummaries_data();
  void FullPaneRefusesResultsButTakesSummaries();
  void FullPaneEndsTheRunWithANoticeThatHoldsNobody();
  void PageStaysLightInADarkTheme_data();
  void PageStaysLightInADarkTheme();
};

// Each row pairs a name's raw bytes with the text the view must hold. The first two would come out
// altered if the pane took lines as rich text: "a&lt;b.txt" would read "a<b.txt". The UTF-8 and
// Latin-1 rows differ in bytes (c3 a9 against a lone e9) yet must show the same name.
void ResultPaneTest::NamesShownAsTheFileSystemHasThem_data() {
  QTest::addColumn<QByteArray>("name");
  QTest::addColumn<QString>("shown");
  QTest::newRow("looks like markup") << QByteArray("<b>x<br>.txt") << "<b>x<br>.txt";
  QTest::newRow("entity") << QByteArray("a&lt;b.txt") << "a&lt;b.txt";
  QTest::newRow("utf-8") << QByteArray("\xc3\xa9t\xc3\xa9.txt") << QString::fromUtf8("été.txt");
  QTest::newRow("latin-1") << QByteArray("\xe9t\xe9.txt") << QString::fromUtf8("été.txt");
  // A real newline in the name must not start a new block, or the listing would have four lines
  // instead of three.
  QTest::newRow("newline") << QByteArray("two\nlines.txt")
                           << QString("two") + QChar::LineSeparator + "lines.txt";
}

void ResultPaneTest::NamesShownAsTheFileSystemHasThem() {
  QFETCH(QByteArray, name);
  QFETCH(QString, shown);
  quarrix::TempTree tree;
  tree.AddFile(name.toStdString(), "12345");
  auto window = OpenSearchWindow();
  ClickSearch(*window, Spec(tree, "*"));
  QVERIFY(WaitUntilIdle(*window));
  const QStringList lines = PaneLines(*window);
  // Folder header, file line and summary, so index 1 is the file. Its five bytes of content give
  // the "5 Bytes" after the name.
  QCOMPARE(lines.size(), 3);
  QCOMPARE(lines.at(1), "  File : " + shown + " 5 Bytes");
}

void ResultPaneTest::Latin1LineShownByteByByte() {
  quarrix::TempTree tree;
  // The encodings are mixed within one file: e9 followed by a space is not valid UTF-8, while the
  // last line is. The final "e" is written \x65 because a hex escape takes in every hex digit
  // after it, so "\xa9e" would be read as one number.
  tree.AddFile("menu.txt", "tea\ncaf\xe9 au lait\ncr\xc3\xa8me br\xc3\xbbl\xc3\xa9\x65\n");
  auto window = OpenSearchWindow();
  // The first and third lines hold an ASCII "e"; the second does not, as its accented letter is
  // the byte e9. It reaches the pane as context between two matches.
  ClickSearch(*window, Spec(tree, "*.txt"), "e");
  QVERIFY(WaitUntilIdle(*window));
  const QStringList lines = PaneLines(*window);
  QVERIFY2(lines.contains(QString::fromUtf8("\t\tcaf\xc3\xa9 au lait")),
           qPrintable(lines.join('|')));
  QVERIFY(lines.contains(QString::fromUtf8("\t\tcr\xc3\xa8me br\xc3\xbbl\xc3\xa9\x65")));
  // A decoder that forced UTF-8 on the Latin-1 line would leave U+FFFD in place of the byte it
  // could not read.
  QVERIFY(!lines.join(QString()).contains(QChar::ReplacementCharacter));
}

void ResultPaneTest::ColoursAndSizesReachTheView() {
  quarrix::TempTree tree;
  tree.AddFile("a.txt", "one\nneedle\ntwo\n");
  auto window = OpenSearchWindow();
  // Expected sizes are relative to the pane's own default, so the test does not depend on the font
  // of the machine; file lines are two points larger.
  const int size = window->RichEditSearch->DefaultAttributes().Size;

  struct Expected {
    QString text;
    QColor color;
    int pointSize;
  };
  ClickSearch(*window, Spec(tree, "*.txt"));
  QVERIFY(WaitUntilIdle(*window));
  // The content is 4 + 7 + 4 = 15 bytes, line feeds included.
  const Expected listing[] = {{"<Directory> " + Spec(tree, ""), Qt::red, size},
                              {"  File : a.txt 15 Bytes", Qt::black, size + 2},
                              {"Found 1 file(s)", Qt::black, size}};
  ClickSearch(*window, Spec(tree, "*.txt"), "needle");
  QVERIFY(WaitUntilIdle(*window));
  const Expected searching[] = {{"  File : a.txt 15 Bytes", Qt::black, size + 2},
                                {"\t--- BEGIN Line 2", QColor(0, 0, 128), size},
                                {"\t\tone", Qt::black, size},
                                {"\t\tneedle", QColor(0, 0, 255), size},
                                {"\t--- END", QColor(0, 0, 128), size}};
  // The first run's lines went with the second start; check the second's.
  for (const Expected& line : searching) {
    const QTextBlock block = PaneBlock(*window, line.text);
    QVERIFY2(block.isValid(), qPrintable(line.text));
    QCOMPARE(FormatOf(block).foreground().color(), line.color);
    QCOMPARE(qRound(FormatOf(block).fontPointSize()), line.pointSize);
  }
  // The listing has to be run again before its lines can be looked up, since the text search has
  // replaced them in the pane.
  ClickSearch(*window, Spec(tree, "*.txt"));
  QVERIFY(WaitUntilIdle(*window));
  for (const Expected& line : listing) {
    const QTextBlock block = PaneBlock(*window, line.text);
    QVERIFY2(block.isValid(), qPrintable(line.text));
    QCOMPARE(FormatOf(block).foreground().color(), line.color);
    QCOMPARE(qRound(FormatOf(block).fontPointSize()), line.pointSize);
  }
}

namespace {

// The newest line is the bottom line of the view: the view stands one line
// above where the empty line below the newest one would come into view.
bool NewestLineAtTheBottom(ResultPane& pane) {
  QTextCursor end(pane.document());
  end.movePosition(QTextCursor::End);
  end.movePosition(QTextCursor::PreviousBlock);
  const QRect newest = pane.cursorRect(end);
  const int viewHeight = pane.viewport()->height();
  const QScrollBar& scroll = *pane.verticalScrollBar();
  return newest.bottom() <= viewHeight && newest.bottom() > viewHeight - 2 * newest.height() &&
         scroll.value() == scroll.maximum() - 1;
}

}  // namespace

void ResultPaneTest::ViewFollowsTheEndOnlyWhileTheUserIsThere() {
  quarrix::TempTree tree;
  const QString spec = AddLongRunTree(tree);
  auto window = OpenSearchWindow();
  ResultPane& pane = *window->RichEditSearch;
  QScrollBar* scroll = pane.verticalScrollBar();
  ClickSearch(*window, spec, {}, true);
  QVERIFY(WaitForLines(*window, 200));
  pane.CatchUp();
  QVERIFY(scroll->maximum() > 0);
  QVERIFY(NewestLineAtTheBottom(pane));

  // The user scrolls up to read: new lines go in below, the view stays.
  scroll->setValue(10);
  QVERIFY(WaitForLines(*window, pane.LineCount() + 2000));
  pane.CatchUp();
  QCOMPARE(scroll->value(), 10);
  QVERIFY(scroll->maximum() > 10);
  // The user selects a line there; it stays selected and in view, and Copy
  // takes it while lines keep coming.
  const QTextBlock read = pane.document()->findBlockByNumber(12);
  QTextCursor selection(read);
  selection.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  pane.setTextCursor(selection);
  QVERIFY(WaitForLines(*window, pane.LineCount() + 2000));
  pane.copy();
  QCOMPARE(QApplication::clipboard()->text(), read.text());
  QCOMPARE(scroll->value(), 10);

  // Ctrl+End brings the user back to the end, which the view follows again.
  QTest::keyClick(&pane, Qt::Key_End, Qt::ControlModifier);
  QVERIFY(WaitUntilIdle(*window));
  QVERIFY(NewestLineAtTheBottom(pane));
  QCOMPARE(PaneLines(*window).last().left(6), QStringLiteral("Found "));
}

// A run the user leaves alone ends as it began: at the end, the caret on the
// last line.
void ResultPaneTest::UntouchedRunEndsAtTheEnd() {
  quarrix::TempTree tree;
  const QString spec = AddLongRunTree(tree);
  auto window = OpenSearchWindow();
  ResultPane& pane = *window->RichEditSearch;
  ClickSearch(*window, spec, {}, true);
  QVERIFY(WaitUntilIdle(*window));
  QTextCursor end(pane.document());
  end.movePosition(QTextCursor::End);
  QCOMPARE(pane.textCursor().position(), end.position());
  QVERIFY(NewestLineAtTheBottom(pane));
}

void ResultPaneTest::EveryLineEndsWithALineBreakAndTheCaretWaitsBelow() {
  auto window = OpenSearchWindow();
  ResultPane& pane = *window->RichEditSearch;
  QString expected;
  for (const char* text : {"<Directory> /srv/data/", "  File : a.txt 2 Bytes", "Found 1 file(s)"}) {
    window->Port().AppendLine(text, pane.DefaultAttributes(), quarrix::LineKind::FileLine, {});
    window->Port().ScrollCaretIntoView();
    pane.CatchUp();
    expected += QString(text) + '\n';
    QCOMPARE(pane.toPlainText(), expected);
    const QTextCursor caret = pane.textCursor();
    QVERIFY(caret.atEnd());
    QVERIFY(caret.block().text().isEmpty());
    QCOMPARE(caret.blockNumber(), pane.LineCount());
  }
  // All of it fits: nothing has scrolled.
  QCOMPARE(pane.verticalScrollBar()->value(), 0);
  pane.ClearLines();
  QCOMPARE(pane.toPlainText(), QString());
}

void ResultPaneTest::CopyAndSelectAllSeeEveryLine_data() {
  QTest::addColumn<bool>("byKeys");
  QTest::newRow("Select All, Copy") << false;
  QTest::newRow("Ctrl+A, Ctrl+C") << true;
}

// Neither CatchUp nor the event loop runs between the last append and the selection, so both the
// direct calls and the key presses must take in lines that were only just appended.
void ResultPaneTest::CopyAndSelectAllSeeEveryLine() {
  QFETCH(bool, byKeys);
  auto window = OpenSearchWindow();
  ResultPane& pane = *window->RichEditSearch;
  // Appended as the worker appends, with no turn of the event loop after.
  for (const char* text : {"first", "second", "third"}) {
    window->Port().AppendLine(text, pane.DefaultAttributes(), quarrix::LineKind::FileLine, {});
    window->Port().ScrollCaretIntoView();
  }
  if (byKeys) {
    pane.setFocus();
    QTest::keyClick(&pane, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&pane, Qt::Key_C, Qt::ControlModifier);
  } else {
    pane.selectAll();
    pane.copy();
  }
  // Line breaks stand between the lines only; none follows the last.
  QCOMPARE(QGuiApplication::clipboard()->text(), "first\nsecond\nthird");
}

void ResultPaneTest::FullPaneRefusesResultsButTakesSummaries_data() {
  QTest::addColumn<qsizetype>("lines");
  QTest::addColumn<qsizetype>("characters");
  QTest::newRow("line limit") << qsizetype(3) << qsizetype(1000);
  // Each row reaches one limit and keeps the other far away. "result" has 6 characters, so three
  // lines come to 18, exactly the limit here, while 1000 lines would be allowed.
  QTest::newRow("character limit") << qsizetype(1000) << qsizetype(3 * 6);
}

void ResultPaneTest::FullPaneRefusesResultsButTakesSummaries() {
  QFETCH(qsizetype, lines);
  QFETCH(qsizetype, characters);
  ResultPane pane;
  pane.SetCapacity({lines, characters});
  const auto attributes = pane.DefaultAttributes();
  for (int i = 0; i < 3; ++i) pane.AppendLine("result", attributes, quarrix::LineKind::FileLine);
  try {
    pane.AppendLine("result", attributes, quarrix::LineKind::FileLine);
    QFAIL("a full pane took a further result line");
  } catch (const quarrix::Exception& error) {
    // A pane outside any window has no name to give.
    QCOMPARE(QString(error.what()), "The result pane is full");
  }
  pane.AppendLine("Process halted by user", attributes, quarrix::LineKind::Summary);
  pane.AppendLine("Found 3 file(s)", attributes, quarrix::LineKind::Summary);
  pane.CatchUp();
  QCOMPARE(pane.toPlainText(), "result\nresult\nresult\nProcess halted by user\nFound 3 file(s)\n");
  pane.ClearLines();
  pane.AppendLine("result", attributes, quarrix::LineKind::FileLine);
  QCOMPARE(pane.LineCount(), 1);
}

// A full pane ends its window's run as a stopped run and says so in a box
// that holds nobody: other windows' runs, further runs and the close go on
// while it is open, and each window has one such box, saying which it is.
void ResultPaneTest::FullPaneEndsTheRunWithANoticeThatHoldsNobody() {
  quarrix::TempTree tree;
  AddFolders(tree, 1, 20);
  quarrix::TempTree busyTree;
  const QString busySpec = AddLongRunTree(busyTree);
  auto other = OpenSearchWindow();
  other->setWindowTitle("Search Window 1");
  std::vector<std::unique_ptr<Tfrm_dax>> full;
  for (int n = 2; n <= 3; ++n) {
    full.push_back(OpenSearchWindow());
    full.back()->setWindowTitle(QString("Search Window %1").arg(n));
    full.back()->RichEditSearch->SetCapacity({5, 1'000'000});
  }
  // Closes, and counts, every modal box; none is to come.
  int modalBoxes = 0;
  QTimer modalWatch;
  connect(&modalWatch, &QTimer::timeout, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      ++modalBoxes;
      modal->close();
    }
  });
  modalWatch.start(10);
  ClickSearch(*other, busySpec, {}, true);
  for (const auto& window : full) ClickSearch(*window, Spec(tree, "d0/*.txt"));
  for (const auto& window : full) QVERIFY(WaitUntilIdle(*window));
  QVERIFY(WaitUntilIdle(*other));
  QCOMPARE(modalBoxes, 0);
  QVERIFY(PaneLines(*other).constLast().startsWith("Found "));
  QVERIFY(!PaneLines(*other).contains("Process halted by user"));

  for (int run = 0; run < 2; ++run) {
    for (const auto& window : full) {
      const QList<QMessageBox*> boxes = window->findChildren<QMessageBox*>();
      QCOMPARE(boxes.size(), 1);
      QVERIFY(boxes.front()->isVisible());
      QCOMPARE(boxes.front()->windowModality(), Qt::NonModal);
      QCOMPARE(boxes.front()->windowTitle(), QCoreApplication::applicationName());
      QCOMPARE(boxes.front()->text(),
               QString("The result pane of %1 is full.").arg(window->windowTitle()));
      const QStringList lines = PaneLines(*window);
      QCOMPARE(lines.size(), 7);
      QCOMPARE(lines.at(5), "Process halted by user");
      QCOMPARE(lines.at(6), "Found 4 file(s)");
    }
    // Again, with the boxes still open: the next run fills up the same way
    // and takes its window's box.
    for (const auto& window : full) ClickSearch(*window, Spec(tree, "d0/*.txt"));
    for (const auto& window : full) QVERIFY(WaitUntilIdle(*window));
  }
  QCOMPARE(modalBoxes, 0);
  QVERIFY(full.front()->close());
}

void ResultPaneTest::PageStaysLightInADarkTheme_data() {
  QTest::addColumn<bool>("themeChangesLater");
  QTest::newRow("dark from the start") << false;
  QTest::newRow("turned dark with the window open") << true;
}

// The lines' colours (black, navy, blue, red) are those of a light page: on
// a dark theme's base they would be unreadable.
void ResultPaneTest::PageStaysLightInADarkTheme() {
  QFETCH(bool, themeChangesLater);
  const QPalette light = QApplication::palette();
  QPalette dark = light;
  for (const auto& [role, colour] : {std::pair{QPalette::Window, QColor(0x35, 0x35, 0x35)},
                                     {QPalette::Base, QColor(0x20, 0x20, 0x20)},
                                     {QPalette::Text, QColor(0xe0, 0xe0, 0xe0)},
                                     {QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0)}})
    dark.setColor(role, colour);
  if (!themeChangesLater) QApplication::setPalette(dark);
  auto window = OpenSearchWindow();
  if (themeChangesLater) QApplication::setPalette(dark);
  // The rest of the window follows the theme.
  QTRY_COMPARE_WITH_TIMEOUT(window->EditSearch->palette().color(QPalette::Base),
                            dark.color(QPalette::Base), kHang);
  ResultPane& pane = *window->RichEditSearch;
  AppendLines(pane, {"a line"});

  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    QCOMPARE(pane.palette().color(group, QPalette::Base), QColor(Qt::white));
    QCOMPARE(pane.palette().color(group, QPalette::Text), QColor(Qt::black));
  }
  const QImage shown = pane.viewport()->grab().toImage();
  QCOMPARE(shown.pixelColor(shown.width() - 2, shown.height() - 2), QColor(Qt::white));
  QApplication::setPalette(light);
}

// Supplies main with a QApplication, which the widgets need. The class with Q_OBJECT is defined in
// a .cpp, so its moc output has to be included after it.
QTEST_MAIN(ResultPaneTest)
#include "result_pane_test.moc"
