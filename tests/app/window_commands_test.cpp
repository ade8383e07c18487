// The Window commands: tiling in bands, minimising, lining up the minimised
// windows, and the list of open windows at the end of the Window menu.
#include <QAction>
#include <QMenu>

#include "app_test_main.h"
#include "running_frame.h"

namespace {

QList<QRect> GeometriesOf(const QList<QMdiSubWindow*>& windows) {
  QList<QRect> geometries;
  for (const QMdiSubWindow* window : windows) geometries << window->geometry();
  return geometries;
}

bool AnyOverlap(const QList<QRect>& rects) {
  for (qsizetype i = 0; i < rects.size(); ++i)
    for (qsizetype j = i + 1; j < rects.size(); ++j)
      if (rects[i].intersects(rects[j])) return true;
  return false;
}

// The actions of the Window menu as it shows: its items' texts, "-" for a
// separator, "[x]" before a checked one.
QStringList ShownItems(QMenu& menu) {
  emit menu.aboutToShow();
  QStringList items;
  for (const QAction* item : menu.actions()) {
    if (item->isSeparator()) items << QStringLiteral("-");
    else items << (item->isChecked() ? QStringLiteral("[x] ") : QString()) + item->text();
  }
  return items;
}

}  // namespace

class TestWindowCommands : public QObject {
  Q_OBJECT

 private slots:
  // Windows are at least 551 x 177, so the frame holds three bands across
  // and two side by side.
  void tilingPutsWindowsInBandsWithoutOverlap_data() {
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<int>("count");
    QTest::newRow("horizontal, 2") << true << 2;
    QTest::newRow("horizontal, 3") << true << 3;
    QTest::newRow("vertical, 2") << false << 2;
  }
  void tilingPutsWindowsInBandsWithoutOverlap() {
    QFETCH(bool, horizontal);
    QFETCH(int, count);
    RunningFrame running;
    for (int i = 0; i < count; ++i) running.OpenWindow();
    Tfrm_dax* active = running.Active();
    TMainForm& frame = running.Frame;
    (horizontal ? frame.WindowTileHorizontal1 : frame.WindowTileVertical1)->trigger();

    const QRect area = frame.MdiArea->viewport()->rect();
    const QList<QRect> bands = GeometriesOf(frame.SearchWindows());
    QVERIFY(!AnyOverlap(bands));
    int covered = 0;
    for (const QRect& band : bands) {
      QVERIFY(area.contains(band));
      if (horizontal) {
        QCOMPARE(band.left(), area.left());
        QCOMPARE(band.width(), area.width());
        covered += band.height();
      } else {
        QCOMPARE(band.top(), area.top());
        QCOMPARE(band.height(), area.height());
        covered += band.width();
      }
    }
    QCOMPARE(covered, horizontal ? area.height() : area.width());
    // The window that was in front gets the first band, and stays active.
    QCOMPARE(ChildOf(active)->pos(), area.topLeft());
    QCOMPARE(running.Active(), active);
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
      if (i > 0) QCOMPARE(icons[i].left(), icons[i - 1].right() + 1);
    }
  }

  void windowMenuListsTheOpenWindowsAndActivatesTheChosenOne() {
    RunningFrame running;
    TMainForm& frame = running.Frame;
    QCOMPARE(ShownItems(*frame.Window1).size(), 5);

    Tfrm_dax* first = running.OpenWindow();
    running.OpenWindow();
    running.OpenWindow();
    const QStringList items = ShownItems(*frame.Window1);
    QCOMPARE(items.mid(5), (QStringList{"-", "&1 Search Window 1", "&2 Search Window 2",
                                        "[x] &3 Search Window 3"}));

    frame.Window1->actions().at(6)->trigger();
    QCOMPARE(running.Active(), first);
    QCOMPARE(ShownItems(*frame.Window1).at(6), QStringLiteral("[x] &1 Search Window 1"));
  }

  void choosingAMinimisedWindowRestoresIt() {
    RunningFrame running;
    Tfrm_dax* first = running.OpenWindow();
    running.OpenWindow();
    ChildOf(first)->showMinimized();
    TMainForm& frame = running.Frame;
    ShownItems(*frame.Window1);
    frame.Window1->actions().at(6)->trigger();
    QVERIFY(!ChildOf(first)->isMinimized());
    QCOMPARE(running.Active(), first);
  }
};

QUARRIX_APP_TEST_MAIN(TestWindowCommands)
#include "window_commands_test.moc"
