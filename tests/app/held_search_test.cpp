// SPDX-License-Identifier: GPL-3.0-or-later
// A search window whose worker a hung file system holds (a network or FUSE
// mount that stopped answering): closing it leaves the frame free, the window
// goes once the worker is back, and Exit still ends the program, saying so.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <string_view>

#include "app/quarrix_application.h"
#include "app/start_up.h"
#include "engine/thread_dir.h"
#include "running_frame.h"
#include "tests/support/hang_limit.h"
#include "tests/support/hung_call.h"
#include "tests/support/temp_tree.h"

namespace {

// Run by the test in a process of its own, which Exit must end although a
// worker never comes back.
constexpr std::string_view kExitWhileHeld = "--exit-while-held";
constexpr char kEndingAnyway[] =
    "quarrix: a search is still waiting for the file system; ending anyway\n";

// Starts a search in window for spec and holds its worker in folders' first
// open, as a hung mount would hold it.
void HoldWorker(Tfrm_dax& window, quarrix::testing::HungFolders& folders, const QString& spec) {
  window.SearchThread->Folders = &folders;
  window.EditSearch->setText(spec);
  window.SpeedButtonSearchClick();
}

int ExitWhileHeld(const QString& spec) {
  quarrix::testing::HungCall hung;  // never let go
  quarrix::testing::HungFolders folders(hung);
  QTimer::singleShot(0, [&] {
    MainForm->FileNew1->trigger();
    HoldWorker(*qobject_cast<Tfrm_dax*>(MainForm->MdiArea->currentSubWindow()->widget()), folders,
               spec);
    if (!QTest::qWaitFor([&] { return hung.Entered(); }, kHang)) qFatal("the worker was not held");
    MainForm->FileExit1->trigger();
  });
  StartUp();
  return 3;  // start-up came back: it waited for the worker after all
}

}  // namespace

class TestHeldSearch : public QObject {
  Q_OBJECT

 private slots:
  void closingLeavesTheFrameFreeAndTheWindowGoesOnceTheWorkerIsBack() {
    RunningFrame running;
    TMainForm& frame = running.Frame;
    quarrix::TempTree tree;
    tree.AddFile("a.txt");
    quarrix::testing::HungCall hung;
    quarrix::testing::HungFolders folders(hung);
    Tfrm_dax* held = running.OpenWindow();
    HoldWorker(*held, folders, QString::fromStdString(tree.Path("missing/*.txt")));
    QVERIFY(QTest::qWaitFor([&] { return hung.Entered(); }, kHang));

    QPointer<QMdiSubWindow> child = ChildOf(held);
    QVERIFY(child->close());
    QVERIFY(child && child->isHidden());
    QVERIFY(frame.SearchWindows().isEmpty());
    QVERIFY(frame.SearchStillWaiting());
    // Nothing of the window takes input any more.
    QCOMPARE(frame.MdiArea->activeSubWindow(), nullptr);
    QVERIFY(!child->isAncestorOf(QApplication::focusWidget()));
    QVERIFY(QTest::qWaitFor([&] { return !frame.WindowCascade1->isEnabled(); }, kHang));

    // The frame goes on as if the window had gone: New numbers from 1 again,
    // and the new window searches to its end.
    Tfrm_dax* next = running.OpenWindow();
    QCOMPARE(next->windowTitle(), QStringLiteral("Search Window 1"));
    QCOMPARE(frame.MdiArea->activeSubWindow(), ChildOf(next));
    next->EditSearch->setText(QString::fromStdString(tree.Path("*.txt")));
    next->SpeedButtonSearchClick();
    QVERIFY(QTest::qWaitFor([&] { return next->SearchThread->IsIdle(); }, kHang));

    hung.Release();
    QVERIFY(QTest::qWaitFor([&] { return child.isNull(); }, kHang));
    QVERIFY(!frame.SearchStillWaiting());
    QCOMPARE(frame.SearchWindows(), QList<QMdiSubWindow*>{ChildOf(next)});
  }

  void exitEndsTheProgramAnywayAndSaysSo() {
    quarrix::TempTree tree;
    QProcess program;
    program.start(
        QCoreApplication::applicationFilePath(),
        {QString::fromLatin1(kExitWhileHeld), QString::fromStdString(tree.Path("missing/*.txt"))});
    QVERIFY(program.waitForFinished(60000));
    const QByteArray errors = program.readAllStandardError();
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == 0, errors.constData());
    QVERIFY2(errors.contains(kEndingAnyway), errors.constData());
  }
};

int main(int argc, char** argv) {
  int programNameOnly = 1;
  QuarrixApplication application(programNameOnly, argv);
  if (argc == 3 && argv[1] == kExitWhileHeld) return ExitWhileHeld(QString::fromLocal8Bit(argv[2]));
  TestHeldSearch test;
  return QTest::qExec(&test, argc, argv);
}

#include "held_search_test.moc"
