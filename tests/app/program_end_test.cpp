// SPDX-License-Identifier: GPL-3.0-or-later
// The end of the program: Exit ends the message loop and start-up returns 0,
// stopping the searches that run rather than waiting for their ends, with
// every worker ended and no thread left behind.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

#include <chrono>
#include <string>

#include "app/start_up.h"
#include "app_test_main.h"
#include "engine/thread_dir.h"
#include "running_frame.h"
#include "tests/support/hang_limit.h"
#include "tests/support/temp_tree.h"
#include "ui/result_pane.h"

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

// Long enough a listing that the worker is still in the middle of it after
// its first lines, however fast the machine: each line waits for the window
// to take it.
std::string AddLongListing(quarrix::TempTree& tree) {
  for (int folder = 0; folder < 20; ++folder)
    for (int file = 0; file < 500; ++file)
      tree.AddFile("d" + std::to_string(folder) + "/f" + std::to_string(file) + ".txt");
  return tree.Path("*.txt");
}

void StartLongSearch(Tfrm_dax& window, const std::string& spec) {
  window.EditSearch->setText(QString::fromStdString(spec));
  window.cb_subdir->setChecked(true);
  window.SpeedButtonSearchClick();
}

// The window made last by File > New, its close given all the time its
// worker needs: a close that gave up would leave the window hidden and have
// start-up end the process at once, as for a hung file system.
Tfrm_dax* NewWindow() {
  MainForm->FileNew1->trigger();
  auto* window = qobject_cast<Tfrm_dax*>(MainForm->MdiArea->currentSubWindow()->widget());
  window->CloseWaitLimit = std::chrono::milliseconds(kHang);
  return window;
}

QString PaneText(Tfrm_dax& window) {
  window.RichEditSearch->CatchUp();
  return window.RichEditSearch->document()->toPlainText();
}

}  // namespace

class TestProgramEnd : public QObject {
  Q_OBJECT

 private slots:
  void exitWhileIdleEndsEveryWorkerAndReturnsZero() {
    const int threadsBefore = ThreadsOfThisProgram();
    QList<quarrix::ThreadDir*> workers;
    bool bothEndedAfterExit = false;
    QTimer::singleShot(0, [&] {
      for (int i = 0; i < 2; ++i) workers << NewWindow()->SearchThread;
      MainForm->FileExit1->trigger();
      // Ended without being woken for a run: neither ever was busy.
      bothEndedAfterExit = true;
      for (quarrix::ThreadDir* worker : workers)
        bothEndedAfterExit = bothEndedAfterExit && !worker->Busy && worker->Terminated();
    });
    QCOMPARE(StartUp(), 0);
    QVERIFY(bothEndedAfterExit);
    // Parked workers are ended and joined by the close itself.
    QCOMPARE(ThreadsOfThisProgram(), threadsBefore);
  }

  void exitWhileTwoSearchesRunStopsBoth() {
    quarrix::TempTree tree;
    const std::string spec = AddLongListing(tree);
    const int threadsBefore = ThreadsOfThisProgram();
    QList<Tfrm_dax*> windows;
    QList<quarrix::ThreadDir*> workers;
    int threadsWhileSearching = 0;
    bool bothBusyBeforeExit = false;
    bool bothEndedAfterExit = false;
    bool bothHalted = false;
    QTimer::singleShot(0, [&] {
      for (int i = 0; i < 2; ++i) {
        windows << NewWindow();
        StartLongSearch(*windows.last(), spec);
        workers << windows.last()->SearchThread;
      }
      // Both have written lines and wait, far from their ends, for the
      // window to take the next.
      const bool bothWrote = QTest::qWaitFor(
          [&] {
            return windows[0]->RichEditSearch->LineCount() > 0 &&
                   windows[1]->RichEditSearch->LineCount() > 0;
          },
          kHang);
      threadsWhileSearching = ThreadsOfThisProgram();
      bothBusyBeforeExit = bothWrote && workers[0]->Busy && workers[1]->Busy;
      MainForm->FileExit1->trigger();
      // The windows have closed but are not freed yet, nor are their workers.
      bothEndedAfterExit = true;
      bothHalted = true;
      for (int i = 0; i < 2; ++i) {
        bothEndedAfterExit = bothEndedAfterExit && !workers[i]->Busy && workers[i]->Terminated();
        // Stopped by the Exit, not run to the end.
        bothHalted = bothHalted && PaneText(*windows[i]).contains("Process halted by user");
      }
    });
    QCOMPARE(StartUp(), 0);
    // A worker per window, and whatever reads ahead for it.
    QVERIFY2(threadsWhileSearching >= threadsBefore + 2,
             qPrintable(QString::number(threadsWhileSearching)));
    QVERIFY(bothBusyBeforeExit);
    QVERIFY(bothEndedAfterExit);
    QVERIFY(bothHalted);
    // The read-ahead's threads are not waited for; told to stop, they end
    // on their own after their workers.
    QTRY_COMPARE_WITH_TIMEOUT(ThreadsOfThisProgram(), threadsBefore, kHang);
  }
};

QUARRIX_APP_TEST_MAIN(TestProgramEnd)
#include "program_end_test.moc"
