// SPDX-License-Identifier: GPL-3.0-or-later
// Prints what a big search costs the program: its peak memory and what stays
// resident once every window has closed, and how long Select All and Copy
// hold the event loop on a full result pane. Runs the program's own frame and
// windows; run it on the display the figures are for (an X server for the
// selection and clipboard of X11).
//
// Usage: pane_figures [LINES_OF_THE_BIG_SEARCH]   (900000 unless given)
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <ctime>
#include <functional>

#include "app/about_box.h"
#include "app/main_form.h"
#include "app/quarrix_application.h"
#include "engine/thread_dir.h"
#include "tests/ui/window_test_support.h"
#include "ui/result_pane.h"
#include "ui/search_window.h"

using namespace quarrix::ui_testing;

namespace {

// Every line of the file holds the search text, so each frame takes five
// lines of the file and writes eleven into the pane.
constexpr int kPaneLinesPerFrame = 11;
constexpr int kFileLinesPerFrame = 5;

QString WriteMatchingFile(const QString& folder, const QString& name, qint64 paneLines) {
  const QString path = folder + '/' + name;
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
  const qint64 fileLines = (paneLines / kPaneLinesPerFrame + 1) * kFileLinesPerFrame;
  // Written line by line, so that the text never adds to the peak measured.
  for (qint64 i = 1; i <= fileLines; ++i)
    file.write("line " + QByteArray::number(i) + " of a long file, with a needle in it\n");
  return path;
}

// Kilobytes of the process's status field, such as VmHWM or VmRSS.
long StatusKb(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(field))
      return line.mid(qstrlen(field) + 1).trimmed().split(' ').at(0).toLong();
  return -1;
}

Tfrm_dax* SearchInNewWindow(TMainForm& frame, const QString& spec) {
  frame.FileNew1->trigger();
  auto* window = qobject_cast<Tfrm_dax*>(frame.MdiArea->currentSubWindow()->widget());
  ModalBoxAnswer paneFull;
  ClickSearch(*window, spec, QStringLiteral("needle"));
  if (!WaitUntil([&] { return window->SearchThread->IsIdle(); }, 600'000)) qFatal("search hung");
  window->RichEditSearch->CatchUp();
  return window;
}

void CloseEveryWindow(TMainForm& frame) {
  frame.MdiArea->closeAllSubWindows();
  WaitUntil([&] { return frame.SearchWindows().isEmpty(); }, 10'000);
  // The windows are freed from the event loop.
  QTest::qWait(200);
}

double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// How long something held the event loop, with the repaint it caused: the
// time on the clock and the processor time of this thread, which a machine
// busy with other work inflates less.
void PrintHeld(const char* what, const std::function<void()>& act) {
  const double cpuBefore = ThreadCpuMs();
  QElapsedTimer clock;
  clock.start();
  act();
  QCoreApplication::processEvents();
  std::printf("  %s: %lld ms (%.0f ms of processor time)\n", what,
              static_cast<long long>(clock.elapsed()), ThreadCpuMs() - cpuBefore);
}

void Run(TMainForm& frame, qint64 bigLines) {
  QTemporaryDir folder;
  const QString big = WriteMatchingFile(folder.path(), "big.txt", bigLines);
  const QString full = WriteMatchingFile(folder.path(), "full.txt", 1'100'000);

  std::printf("at start: resident %ld MB\n", StatusKb("VmRSS:") / 1024);
  Tfrm_dax* window = SearchInNewWindow(frame, big);
  std::printf("search of %lld lines: peak %ld MB, resident %ld MB\n",
              static_cast<long long>(window->RichEditSearch->LineCount()),
              StatusKb("VmHWM:") / 1024, StatusKb("VmRSS:") / 1024);
  // A search that finds nothing empties the pane.
  ClickSearch(*window, folder.path() + QStringLiteral("/*.none"));
  WaitUntil([&] { return window->SearchThread->IsIdle(); }, 10'000);
  std::printf("pane emptied: resident %ld MB\n", StatusKb("VmRSS:") / 1024);
  CloseEveryWindow(frame);
  std::printf("every window closed: resident %ld MB\n", StatusKb("VmRSS:") / 1024);

  window = SearchInNewWindow(frame, full);
  ResultPane& pane = *window->RichEditSearch;
  pane.setFocus();
  QTest::qWait(200);
  std::printf("full pane of %lld lines\n", static_cast<long long>(pane.LineCount()));
  PrintHeld("Select All (Ctrl+A)", [&] { QTest::keyClick(&pane, Qt::Key_A, Qt::ControlModifier); });
  PrintHeld("Copy (Ctrl+C)", [&] { QTest::keyClick(&pane, Qt::Key_C, Qt::ControlModifier); });
  PrintHeld("Edit > Copy", [&] { frame.EditCopy1->trigger(); });
  std::printf("  clipboard holds %lld characters\n",
              static_cast<long long>(QGuiApplication::clipboard()->text().size()));
  CloseEveryWindow(frame);
  std::printf(
      "  peak so far %ld MB; resident after closing, the copy on the clipboard included: %ld MB\n",
      StatusKb("VmHWM:") / 1024, StatusKb("VmRSS:") / 1024);
}

}  // namespace

int main(int argc, char** argv) {
  const qint64 bigLines = argc > 1 ? QByteArray(argv[1]).toLongLong() : 900'000;
  int programNameOnly = 1;
  QuarrixApplication application(programNameOnly, argv);
  TMainForm frame;
  MainForm = &frame;
  TAboutBox about(&frame);
  AboutBox = &about;
  frame.resize(1200, 800);
  frame.show();
  if (!QTest::qWaitForWindowExposed(&frame)) qWarning("the frame was not shown");
  Run(frame, bigLines);
  AboutBox = nullptr;
  MainForm = nullptr;
  return 0;
}
