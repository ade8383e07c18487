// SPDX-License-Identifier: GPL-3.0-or-later
// What Copy and the selection take from the result pane, read from its own
// record of the lines, and the memory a pane gives back when it is emptied or
// goes.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <unistd.h>

#include <fstream>
#include <memory>

#include "tests/ui/window_test_support.h"
#include "ui/result_pane.h"

using namespace quarrix::ui_testing;

namespace {

// The selection that X11 offers other programs, as the view makes it.
class PaneWithSelectionOffer : public ResultPane {
 public:
  using ResultPane::createMimeDataFromSelection;
};

void Select(ResultPane& pane, int fromLine, int fromColumn, int toLine, int toColumn) {
  QTextCursor cursor(pane.document());
  cursor.setPosition(pane.document()->findBlockByNumber(fromLine).position() + fromColumn);
  cursor.setPosition(pane.document()->findBlockByNumber(toLine).position() + toColumn,
                     QTextCursor::KeepAnchor);
  pane.setTextCursor(cursor);
}

const QByteArrayList kLines = {"alpha beta", "\xe9t\xe9 in Latin-1",        "caf\xc3\xa9 in UTF-8",
                               "two\nlines", "a\xe2\x80\xa9paragraph mark", "last line"};

long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace

class PaneCopyTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QGuiApplication::clipboard()->clear(); }

  void CopyTakesTheSelectedCharacters_data() {
    QTest::addColumn<QList<int>>("selection");
    QTest::addColumn<QString>("copied");
    QTest::newRow("within a line") << QList<int>{0, 2, 0, 7} << "pha b";
    QTest::newRow("partial ends, Latin-1 between")
        << QList<int>{0, 6, 2, 3} << QString::fromUtf8("beta\n\xc3\xa9t\xc3\xa9 in Latin-1\ncaf");
    QTest::newRow("end inside a UTF-8 line")
        << QList<int>{2, 0, 2, 4} << QString::fromUtf8("caf\xc3\xa9");
    // The view shows a line break inside a line as a line separator; the
    // copy has the line's own character.
    QTest::newRow("newline in a name") << QList<int>{3, 1, 3, 6} << "wo\nli";
    QTest::newRow("paragraph mark in a name")
        << QList<int>{4, 0, 5, 4} << QString::fromUtf8("a\xe2\x80\xa9paragraph mark\nlast");
    QTest::newRow("everything")
        << QList<int>{0, 0, 5, 9}
        << QString::fromUtf8(
               "alpha beta\n\xc3\xa9t\xc3\xa9 in Latin-1\ncaf\xc3\xa9 in UTF-8\ntwo\nlines\n"
               "a\xe2\x80\xa9paragraph mark\nlast line");
    // Below the last line stands an empty one, which holds nothing to copy.
    QTest::newRow("into the empty line below the last")
        << QList<int>{5, 5, 6, 0} << QString("line");
  }
  void CopyTakesTheSelectedCharacters() {
    QFETCH(QList<int>, selection);
    QFETCH(QString, copied);
    PaneWithSelectionOffer pane;
    AppendLines(pane, kLines);
    Select(pane, selection[0], selection[1], selection[2], selection[3]);
    pane.copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), copied);
    const std::unique_ptr<QMimeData> offered(pane.createMimeDataFromSelection());
    QCOMPARE(offered->text(), copied);
  }

  // Lines still queued behind the view are not in the selection, though the
  // empty line below the shown ones stands where the first of them goes.
  void SelectionToTheEndLeavesQueuedLinesOut() {
    PaneWithSelectionOffer pane;
    AppendLines(pane, {"shown"});
    pane.AppendLine("queued", pane.DefaultAttributes(), quarrix::LineKind::FileLine);
    Select(pane, 0, 0, 1, 0);
    const std::unique_ptr<QMimeData> offered(pane.createMimeDataFromSelection());
    QCOMPARE(offered->text(), "shown");
  }

  // The copy is the clipboard's own; the selection offered to other programs
  // names lines that a new search takes away.
  void CopyOutlivesTheLinesButTheOfferedSelectionDoesNot() {
    PaneWithSelectionOffer pane;
    AppendLines(pane, kLines);
    pane.selectAll();
    pane.copy();
    const std::unique_ptr<QMimeData> offered(pane.createMimeDataFromSelection());
    QVERIFY(offered->hasText());
    pane.ClearLines();
    AppendLines(pane, {"a later search"});
    QVERIFY(QGuiApplication::clipboard()->text().startsWith("alpha beta\n"));
    QCOMPARE(offered->text(), QString());
  }

  void ContextMenuCopyIsTheClipboardsOwn() {
    ResultPane pane;
    pane.show();
    AppendLines(pane, kLines);
    Select(pane, 0, 6, 0, 10);
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                            pane.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&pane, &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    auto* copy = menu->findChild<QAction*>(QStringLiteral("edit-copy"));
    QVERIFY(copy);
    copy->trigger();
    menu->close();
    pane.ClearLines();
    QCOMPARE(QGuiApplication::clipboard()->text(), "beta");
  }

  // Lines of two panes filled by turns lie side by side in memory, as when
  // two windows search at once; what one pane frees is then not at the top
  // of the heap, where the C library would give it back by itself.
  void EmptyingOrClosingAPaneGivesItsMemoryBack_data() {
    QTest::addColumn<bool>("close");
    QTest::newRow("emptied") << false;
    QTest::newRow("closed") << true;
  }
  void EmptyingOrClosingAPaneGivesItsMemoryBack() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP(
        "AddressSanitizer's allocator holds freed memory in quarantine; nothing can give it back");
#endif
    QFETCH(bool, close);
    auto kept = std::make_unique<ResultPane>();
    auto dropped = std::make_unique<ResultPane>();
    const long before = ResidentKb();
    for (int batch = 0; batch < 100; ++batch) {
      QByteArrayList lines;
      for (int i = 0; i < 1000; ++i)
        lines << "\t\tline " + QByteArray::number(batch * 1000 + i) +
                     " of a file with the text in it";
      AppendLines(*dropped, lines);
      AppendLines(*kept, lines);
    }
    const long filled = ResidentKb();
    if (close)
      dropped.reset();
    else
      dropped->ClearLines();
    const long after = ResidentKb();
    // The dropped pane held about half of what the two took.
    QVERIFY2(filled - after > (filled - before) / 4,
             qPrintable(QString("resident: %1 kB before, %2 kB filled, %3 kB after")
                            .arg(before)
                            .arg(filled)
                            .arg(after)));
  }
};

QTEST_MAIN(PaneCopyTest)
#include "result_pane_copy_test.moc"
