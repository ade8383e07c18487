// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: its title rule, version, icon, how it reads hints,
// and what becomes of an error that escapes an event handler.
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/application_title.h"
#include "app/hint.h"
#include "app_test_main.h"
#include "engine/exception.h"
#include "tests/support/hang_limit.h"

// Checks how a program path becomes a title, what the running application object carries, how a
// hint is split over an action, and that an exception thrown in a click handler ends in a message
// box. Qt Test runs a slot with a _data partner once per row, so a new case of either rule needs
// only a row there. The slots share no state.
class TestStartUp : public QObject {
  Q_OBJECT

 private slots:
  void titleFollowsProgramFileName_data() {
    QTest::addColumn<QString>("programFile");
    QTest::addColumn<QString>("title");
    QTest::newRow("installed") << "/usr/bin/quarrix"
                               << "quarrix";
    QTest::newRow("first letter kept") << "/opt/Quarrix"
                                       << "Quarrix";
    QTest::newRow("rest lowered") << "/opt/QUARRIX"
                                  << "Quarrix";
    QTest::newRow("cut at first full stop") << "/opt/my.tool.bin"
                                            << "my";
    // The folder has to go before the cut: cutting the whole path at its first full stop would end
    // inside "a.b" and never reach "Finder".
    QTest::newRow("dot in a folder name") << "/home/a.b/Finder"
                                          << "Finder";
    QTest::newRow("no folder") << "quarrix"
                               << "quarrix";
    QTest::newRow("non-ASCII lowered too") << "/opt/ÉTÉ"
                                           << "Été";
  }
  void titleFollowsProgramFileName() {
    QFETCH(QString, programFile);
    QFETCH(QString, title);
    QCOMPARE(ApplicationTitleFor(programFile), title);
  }

  void applicationCarriesTitleVersionAndIcon() {
    // The expected title is worked out from this test's own path, so renaming the test program
    // does not break the comparison.
    QCOMPARE(QApplication::applicationName(),
             ApplicationTitleFor(QApplication::applicationFilePath()));
    QCOMPARE(QApplication::applicationVersion(), QStringLiteral(QUARRIX_EXPECTED_VERSION));
    QVERIFY(!QApplication::windowIcon().isNull());
    QVERIFY(QApplication::windowIcon().availableSizes().contains(QSize(16, 16)));
  }

  void hintSplitsAtTheBar_data() {
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("shortPart");
    QTest::addColumn<QString>("longPart");
    QTest::newRow("both parts") << "New|Create a new file"
                                << "New"
                                << "Create a new file";
    QTest::newRow("no bar: both the same") << "Cascade"
                                           << "Cascade"
                                           << "Cascade";
    // A bar with nothing after it is not the same as no bar: the status tip must be empty here,
    // not a copy of "Cut".
    QTest::newRow("empty long part") << "Cut|"
                                     << "Cut"
                                     << "";
    QTest::newRow("only the first bar splits") << "a|b|c"
                                               << "a"
                                               << "b|c";
  }
  void hintSplitsAtTheBar() {
    QFETCH(QString, hint);
    QFETCH(QString, shortPart);
    QFETCH(QString, longPart);
    QAction action;
    ApplyHint(action, hint);
    QCOMPARE(action.toolTip(), shortPart);
    QCOMPARE(action.statusTip(), longPart);
  }

  void errorEscapingAHandlerIsShownAndTheProgramGoesOn() {
    QPushButton button(QStringLiteral("throws"));
    int clicks = 0;
    // Only the first click throws. The count goes up before that, so it includes the click that
    // failed.
    connect(&button, &QPushButton::clicked, [&] {
      ++clicks;
      if (clicks == 1) throw quarrix::Exception("Disk full");
    });
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button, kHang));

    QString shownTitle;
    QString shownText;
    // Queued before the click, because mouseClick does not return while the box is up; the timer
    // fires in the box's own event loop and accepts it. If no modal message box is active then,
    // both strings stay empty and the comparisons below fail.
    QTimer::singleShot(0, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        shownTitle = box->windowTitle();
        shownText = box->text();
        box->accept();
      }
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    // The exception's text was "Disk full"; the box shows it with a full stop added.
    QCOMPARE(shownText, QStringLiteral("Disk full."));
    QCOMPARE(shownTitle, QApplication::applicationName());

    // A second click reaching the handler, for a count of 2, shows that events are still delivered
    // after the error.
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicks, 2);
  }
};

QUARRIX_APP_TEST_MAIN(TestStartUp)
#include "start_up_test.moc"
