// SPDX-License-Identifier: GPL-3.0-or-later
// The end of the program: Exit ends the message loop and start-up returns 0,
// promptly even while searches run, with every worker ended and no thread
// left behind.
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

#include "app/start_up.h"
#include "app_test_main.h"
#include "engine/thread_dir.h"
#include "running_frame.h"

namespace {

QByteArray ThreadName(const QString& task) {
  QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
  return comm.open(QIODevice::ReadOnly) ? comm.readAll() : QByteArray();
}

// The main thread and the search workers, which keep the name the process
// gave its main thread; Qt's own helpers (its thread pool, the test
// watchdog) are named and come and go as Qt sees fit.
int ThreadsOfThisProgram() {
  const QByteArray programName = ThreadName(QString::number(QCoreApplication::applicationPid()));
  int count = 0;
  for (const QString& task :
       QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    if (ThreadName(task) == programName) ++count;
  return count;
}

// A text search for something that is nowhere, over every file below /usr:
// it runs for many seconds, reading one file after another.
void StartLongSearch(Tfrm_dax& window) {
  window.EditSearch->setText(QStringLiteral("/usr/*"));
  window.EditTextSearch->setText(QStringLiteral("no file holds this: 5f1d0c7e"));
  window.cb_subdir->setChecked(true);
  window.SpeedButtonSearchClick();
}

}  // namespace

class TestProgramEnd : public QObject {
  Q_OBJECT

 private slots:
  void exitWhileIdleEndsAtOnceAndReturnsZero() {
    const int threadsBefore = ThreadsOfThisProgram();
    qint64 exitMs = -1;
    QTimer::singleShot(0, [&] {
      MainForm->FileNew1->trigger();
      MainForm->FileNew1->trigger();
      QElapsedTimer clock;
      clock.start();
      MainForm->FileExit1->trigger();
      exitMs = clock.elapsed();
    });
    QCOMPARE(StartUp(), 0);
    QVERIFY(exitMs >= 0);
    QVERIFY2(exitMs < 500, qPrintable(QString::number(exitMs)));
    QCOMPARE(ThreadsOfThisProgram(), threadsBefore);
  }

  void exitWhileTwoSearchesRunEndsBothWithinASecond() {
    const int threadsBefore = ThreadsOfThisProgram();
    QList<quarrix::ThreadDir*> workers;
    int threadsWhileSearching = 0;
    bool bothBusyBeforeExit = false;
    qint64 exitMs = -1;
    bool bothEndedAfterExit = false;
    QTimer::singleShot(0, [&] {
      for (int i = 0; i < 2; ++i) {
        MainForm->FileNew1->trigger();
        auto* window = qobject_cast<Tfrm_dax*>(MainForm->MdiArea->currentSubWindow()->widget());
        StartLongSearch(*window);
        workers << window->SearchThread;
      }
      QTest::qWait(300);
      threadsWhileSearching = ThreadsOfThisProgram();
      bothBusyBeforeExit = workers[0]->Busy && workers[1]->Busy;
      QElapsedTimer clock;
      clock.start();
      MainForm->FileExit1->trigger();
      exitMs = clock.elapsed();
      // The windows have closed but are not freed yet, nor are their workers.
      bothEndedAfterExit = true;
      for (quarrix::ThreadDir* worker : workers)
        bothEndedAfterExit = bothEndedAfterExit && !worker->Busy && worker->Terminated();
    });
    QCOMPARE(StartUp(), 0);
    // A worker per window, and whatever reads ahead for it.
    QVERIFY2(threadsWhileSearching >= threadsBefore + 2,
             qPrintable(QString::number(threadsWhileSearching)));
    QVERIFY(bothBusyBeforeExit);
    QVERIFY(bothEndedAfterExit);
    QVERIFY2(exitMs < 1000, qPrintable(QString::number(exitMs)));
    // The read-ahead's threads are not waited for; told to stop, they end
    // within moments of their workers.
    QTRY_COMPARE_WITH_TIMEOUT(ThreadsOfThisProgram(), threadsBefore, 1000);
  }
};

QUARRIX_APP_TEST_MAIN(TestProgramEnd)
#include "program_end_test.moc"
