// SPDX-License-Identifier: GPL-3.0-or-later
// The Window commands: tiling in bands, minimising, lining up the minimised
// windows, and the list of open windows at the end of the Window menu.
#include <QAction>
#include <QMenu>
#include <QSet>

#include "app_test_main.h"
#include "running_frame.h"
#include "ui/result_pane.h"

namespace {

// Runs the frame's tile, cascade, minimise and arrange commands on real search windows and checks
// the geometry they end up with. A test builds a RunningFrame, opens windows in it, triggers an
// action of the frame and then reads the geometry of the sub-windows, where ChildOf leads from a
// search window to the sub-window around it. Tiles, cascades and icons are measured against the
// MDI viewport, whose coordinates the sub-windows share. The window active before a tile or
// cascade has to be the active one after it. The menu tests read the Window menu through
// ShownItems, which sends the menu's signal before looking at its actions.
QList<QRect> GeometriesOf(const QList<QMdiSubWindow*>& windows) {
  QList<QRect> geometries;
  for (const QMdiSubWindow* window : windows) geometries << window->geometry();
  return geometries;
}

// Looks at each pair once. Tiles that only touch do not count: one covering columns 0 to 599 and
// one starting at 600 share no pixel.
bool AnyOverlap(const QList<QRect>& rects) {
  for (qsizetype i = 0; i < rects.size(); ++i)
    for (qsizetype j = i + 1; j < rects.size(); ++j)
      if (rects[i].intersects(rects[j])) return true;
  return false;
}

// The actions of the Window menu as it shows: its items' texts, "-" for a
// separator, "[x]" before a checked one.
QStringList ShownItems(QMenu& menu) {
  // The menu is never popped up here, so the signal that opening it would send is sent by hand,
  // before the actions are read.
  emit menu.aboutToShow();
  QStringList items;
  for (const QAction* item : menu.actions()) {
    if (item->isSeparator())
      items << QStringLiteral("-");
    else
      items << (item->isChecked() ? QStringLiteral("[x] ") : QString()) + item->text();
  }
  return items;
}

}  // namespace

// Qt Test runs a function once for each row of its _data partner. Each run makes its own
// RunningFrame, so no window is left over from the row before.
class TestWindowCommands : public QObject {
  Q_OBJECT

 private slots:
  // Windows are at least 551 x 177. Where that many bands do not fit, the
  // window in front keeps a band of its own and the others share the rest.
  void tilingPutsWindowsInBandsWithoutOverlap_data() {
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<int>("count");
    QTest::addColumn<QSize>("frameSize");
    QTest::addColumn<int>("bandCount");
    const QSize usual(1200, 800);
    QTest::newRow("horizontal, 2") << true << 2 << usual << 2;
    QTest::newRow("horizontal, 3") << true << 3 << usual << 3;
    QTest::newRow("vertical, 2") << false << 2 << usual << 2;
    // Three windows side by side need 3 * 551 = 1653 pixels, more than the 1600 of the frame, so
    // two bands are expected.
    QTest::newRow("vertical, 3 in a wide frame") << false << 3 << QSize(1600, 1000) << 2;
    // Five bands need 5 * 177 = 885 pixels of height and the frame has 800; four need 708.
    QTest::newRow("horizontal, 5") << true << 5 << usual << 4;
    // Here 7 < 2 * 2 is false, so the check below that the front window fills its whole band is
    // skipped: it has to share too.
    QTest::newRow("vertical, 7") << false << 7 << usual << 2;
  }
  void tilingPutsWindowsInBandsWithoutOverlap() {
    QFETCH(bool, horizontal);
    QFETCH(int, count);
    QFETCH(QSize, frameSize);
    QFETCH(int, bandCount);
    RunningFrame running;
    running.Frame.resize(frameSize);
    for (int i = 0; i < count; ++i) running.OpenWindow();
    // Noted before the command runs, as the first place is later expected to belong to this
    // window.
    Tfrm_dax* active = running.Active();
    TMainForm& frame = running.Frame;
    (horizontal ? frame.WindowTileHorizontal1 : frame.WindowTileVertical1)->trigger();

    const QRect area = frame.MdiArea->viewport()->rect();
    const QList<QRect> tiles = GeometriesOf(frame.SearchWindows());
    QVERIFY(!AnyOverlap(tiles));
    // With no overlap and each tile inside the area, the tiles' pixels can only add up to the
    // whole area if no gap is left.
    int covered = 0;
    QSet<int> bandStarts;
    for (const QRect& tile : tiles) {
      QVERIFY2(area.contains(tile), qPrintable(QString("%1,%2 %3x%4")
                                                   .arg(tile.x())
                                                   .arg(tile.y())
                                                   .arg(tile.width())
                                                   .arg(tile.height())));
      QVERIFY(tile.width() >= 551 && tile.height() >= 177);
      covered += tile.width() * tile.height();
      // Windows sharing a band start at the same top (or left), so the number of distinct starts
      // is the number of bands.
      bandStarts << (horizontal ? tile.top() : tile.left());
    }
    QCOMPARE(covered, area.width() * area.height());
    QCOMPARE(bandStarts.size(), bandCount);
    // The window that was in front gets the first place, the whole of the
    // first band while there are windows enough to share the others, and
    // stays active.
    const QRect first = ChildOf(active)->geometry();
    QCOMPARE(first.topLeft(), area.topLeft());
    if (count < 2 * bandCount)
      QCOMPARE(horizontal ? first.width() : first.height(),
               horizontal ? area.width() : area.height());
    QCOMPARE(running.Active(), active);
  }

  // Too many windows for their smallest size even in shared bands: they
  // overlap, but each stays whole inside the frame.
  void crowdedTilingKeepsEveryWindowInside() {
    RunningFrame running;
    for (int i = 0; i < 12; ++i) running.OpenWindow();
    running.Frame.WindowTileVertical1->trigger();
    const QRect area = running.Frame.MdiArea->viewport()->rect();
    for (const QRect& tile : GeometriesOf(running.Frame.SearchWindows())) {
      QVERIFY(area.contains(tile));
      QVERIFY(tile.width() >= 551 && tile.height() >= 177);
    }
  }

  void cascadeKeepsEveryPaneReadable_data() {
    QTest::addColumn<QSize>("frameSize");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("tiledFirst");
    QTest::newRow("three") << QSize(1600, 1000) << 3 << false;
    // Tiling first leaves the windows small, so the cascade has to enlarge them again and cannot
    // just move them.
    QTest::newRow("six after tiling them small") << QSize(1200, 800) << 6 << true;
    QTest::newRow("more than the steps hold") << QSize(1000, 700) << 14 << false;
    // The area is lower than 421 here, so the checks for containment and for the pane's height do
    // not apply to this row.
    QTest::newRow("frame smaller than a window") << QSize(700, 400) << 2 << false;
  }
  void cascadeKeepsEveryPaneReadable() {
    QFETCH(QSize, frameSize);
    QFETCH(int, count);
    QFETCH(bool, tiledFirst);
    RunningFrame running;
    TMainForm& frame = running.Frame;
    frame.resize(frameSize);
    for (int i = 0; i < count; ++i) running.OpenWindow();
    Tfrm_dax* active = running.Active();
    if (tiledFirst) frame.WindowTileHorizontal1->trigger();
    frame.WindowCascade1->trigger();

    const QRect area = frame.MdiArea->viewport()->rect();
    // The wished size is first cut to the area and then raised to the smallest window size. The
    // order matters: in a very small frame the minimum wins and the window may stick out.
    const QSize readable = QSize(644, 421).boundedTo(area.size()).expandedTo(QSize(551, 177));
    const QList<QMdiSubWindow*> backToFront = frame.MdiArea->subWindowList(QMdiArea::StackingOrder);
    // Stacking order runs from back to front, so the last entry is the window on top.
    QCOMPARE(backToFront.last(), ChildOf(active));
    QCOMPARE(running.Active(), active);
    // The y of the inner widget is the height of what lies above it in the sub-window, its title
    // bar; a step of that size leaves the title of the window behind visible.
    const int step = backToFront.first()->widget()->y();
    QPoint expected = area.topLeft();
    for (QMdiSubWindow* window : backToFront) {
      const QRect geometry = window->geometry();
      // A window off the expected diagonal is accepted only at the corner, from where the steps
      // then count anew.
      if (geometry.topLeft() != expected) expected = area.topLeft();  // started again
      QCOMPARE(geometry.topLeft(), expected);
      QVERIFY(geometry.width() >= readable.width() && geometry.height() >= readable.height());
      if (area.height() >= 421) {
        QVERIFY(area.contains(geometry));
        QVERIFY(qobject_cast<Tfrm_dax*>(window->widget())->RichEditSearch->height() > 150);
      }
      expected += QPoint(step, step);
    }
  }

  // Each new window opens a title bar lower and further right than the one
  // opened last, wherever the user left that one, and starts again at the
  // corner where the next step would leave the frame's area.
  void newWindowsCascadeFromTheLastOne_data() {
    QTest::addColumn<QSize>("frameSize");
    QTest::addColumn<int>("count");
    QTest::addColumn<QPoint>("firstMovedTo");
    QTest::addColumn<bool>("lastMinimised");
    // A negative firstMovedTo means the first window is left where it opened.
    QTest::newRow("two") << QSize(1600, 1000) << 2 << QPoint(-1, -1) << false;
    QTest::newRow("from where the user moved it")
        << QSize(1600, 1000) << 2 << QPoint(100, 40) << false;
    QTest::newRow("round to the corner") << QSize(1000, 700) << 12 << QPoint(-1, -1) << false;
    // With three windows the second is minimised, and the third must then step from the first.
    QTest::newRow("past a minimised one") << QSize(1600, 1000) << 3 << QPoint(-1, -1) << true;
  }
  void newWindowsCascadeFromTheLastOne() {
    QFETCH(QSize, frameSize);
    QFETCH(int, count);
    QFETCH(QPoint, firstMovedTo);
    QFETCH(bool, lastMinimised);
    RunningFrame running;
    running.Frame.resize(frameSize);
    const QRect area = running.Frame.MdiArea->viewport()->rect();
    QMdiSubWindow* last = ChildOf(running.OpenWindow());
    // Centred, the first.
    QCOMPARE(last->geometry().center(), area.center());
    if (firstMovedTo.x() >= 0) last->move(firstMovedTo);
    int wrapped = 0;
    for (int n = 2; n <= count; ++n) {
      QMdiSubWindow* window = ChildOf(running.OpenWindow());
      const int step = last->widget()->y();
      QVERIFY(step > 0);
      // Takes the new window's own size, as the question is whether that window would still fit
      // one step on.
      const QRect stepped(last->pos() + QPoint(step, step), window->size());
      QVERIFY(area.contains(window->geometry()));
      if (area.contains(stepped)) {
        QCOMPARE(window->pos(), stepped.topLeft());
      } else {
        QCOMPARE(window->pos(), area.topLeft());
        ++wrapped;
      }
      if (lastMinimised && n == count - 1) {
        window->showMinimized();
        // Skips the update of last, so the minimised window is no starting point for the next.
        continue;
      }
      last = window;
    }
    // Only the frame 700 high may run out of room, and it must do so at least once; the frames
    // 1000 high must not.
    QCOMPARE(wrapped > 0, frameSize.height() < 1000);
  }

  // A window the user made larger keeps its size where it fits.
  void cascadeKeepsALargerWindowsOwnSize() {
    RunningFrame running;
    running.Frame.resize(1600, 1000);
    Tfrm_dax* large = running.OpenWindow();
    running.OpenWindow();
    ChildOf(large)->resize(900, 600);
    running.Frame.WindowCascade1->trigger();
    QCOMPARE(ChildOf(large)->size(), QSize(900, 600));
    QCOMPARE(ChildOf(running.Active())->size(), QSize(644, 421));
  }

  void minimizeAllThenArrangeAllLinesUpTheMinimisedWindows() {
    RunningFrame running;
    for (int i = 0; i < 3; ++i) running.OpenWindow();
    TMainForm& frame = running.Frame;
    frame.WindowMinimizeAll1->trigger();
    const QList<QMdiSubWindow*> windows = frame.SearchWindows();
    for (const QMdiSubWindow* window : windows) QVERIFY(window->isMinimized());

    // The user drags one of them away from the bottom.
    windows[1]->move(200, 150);
    frame.WindowArrangeAll1->trigger();

    const QRect area = frame.MdiArea->viewport()->rect();
    const QList<QRect> icons = GeometriesOf(windows);
    QVERIFY(!AnyOverlap(icons));
    QCOMPARE(icons[0].left(), area.left());
    for (qsizetype i = 0; i < icons.size(); ++i) {
      QCOMPARE(icons[i].bottom(), area.bottom());
      // QRect's right() is the last column inside, so + 1 means the next icon follows without a
      // gap.
      if (i > 0) QCOMPARE(icons[i].left(), icons[i - 1].right() + 1);
    }
  }

  void windowMenuListsTheOpenWindowsAndActivatesTheChosenOne() {
    RunningFrame running;
    TMainForm& frame = running.Frame;
    // With no window open only the five fixed items show. The indexes below build on this: 5 is
    // the separator and 6 the first window.
    QCOMPARE(ShownItems(*frame.Window1).size(), 5);

    Tfrm_dax* first = running.OpenWindow();
    running.OpenWindow();
    running.OpenWindow();
    const QStringList items = ShownItems(*frame.Window1);
    QCOMPARE(items.mid(5), (QStringList{"-", "&1 Search Window 1", "&2 Search Window 2",
                                        "[x] &3 Search Window 3"}));

    frame.Window1->actions().at(6)->trigger();
    QCOMPARE(running.Active(), first);
    // The menu is read afresh, as the check mark has to move from the third window to the first.
    QCOMPARE(ShownItems(*frame.Window1).at(6), QStringLiteral("[x] &1 Search Window 1"));
  }

  void choosingAMinimisedWindowRestoresIt() {
    RunningFrame running;
    Tfrm_dax* first = running.OpenWindow();
    running.OpenWindow();
    ChildOf(first)->showMinimized();
    TMainForm& frame = running.Frame;
    // Called for the signal it sends, which readies the list; the texts it returns are not needed.
    ShownItems(*frame.Window1);
    frame.Window1->actions().at(6)->trigger();
    QVERIFY(!ChildOf(first)->isMinimized());
    QCOMPARE(running.Active(), first);
  }
};

QUARRIX_APP_TEST_MAIN(TestWindowCommands)
#include "window_commands_test.moc"
