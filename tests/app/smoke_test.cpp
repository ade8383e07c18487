// SPDX-License-Identifier: GPL-3.0-or-later
// Smoke test on a real X server: the program's start-up, driven as a user
// would drive it. It opens two search windows with Ctrl+N, runs a text search
// in each, tiles them, rests the pointer on the New button, takes a
// screenshot, opens the Window menu and the About box for two more, and ends
// with Exit.
//
// Usage: smoke_test SCREENSHOT.png   (the others go to SCREENSHOT-menu.png and
//                                     SCREENSHOT-about.png)
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <cstdio>

#include "app/about_box.h"
#include "app/main_form.h"
#include "app/quarrix_application.h"
#include "app/start_up.h"
#include "engine/thread_dir.h"
#include "tests/support/hang_limit.h"
#include "ui/result_pane.h"
#include "ui/search_window.h"

namespace {

QStringList failures;

void Check(bool holds, const QString& what) {
  if (!holds) failures << what;
}

void WriteFile(const QString& path, const QByteArray& text) {
  QFile file(path);
  Check(file.open(QIODevice::WriteOnly) && file.write(text) == text.size(), "write " + path);
}

// A small tree whose files hold the two search texts here and there.
void MakeTree(const QString& root) {
  QDir(root).mkpath(QStringLiteral("docs/notes"));
  QByteArray lines;
  for (int i = 1; i <= 30; ++i)
    lines += QByteArray("line ") + QByteArray::number(i) +
             (i == 12   ? " the backup ran at night"
              : i == 20 ? " a second backup"
                        : "") +
             "\n";
  WriteFile(root + "/readme.txt", lines);
  WriteFile(root + "/docs/plan.txt", "alpha\nbeta\nthe budget for May\ngamma\n");
  WriteFile(root + "/docs/notes/monday.txt", "call Anna\nBackup the laptop\nbudget review\n");
}

Tfrm_dax* ActiveWindow() {
  QMdiSubWindow* child = MainForm->MdiArea->currentSubWindow();
  return child ? qobject_cast<Tfrm_dax*>(child->widget()) : nullptr;
}

// A text search counts every file it reads: here the three of the tree.
void SearchFor(Tfrm_dax& window, const QString& fileSpec, const QString& text) {
  window.EditSearch->setText(fileSpec);
  window.cb_subdir->setChecked(true);
  QTest::keyClicks(window.EditTextSearch, text);
  QTest::keyClick(window.EditTextSearch, Qt::Key_Return);
  Check(QTest::qWaitFor([&] { return !window.SearchThread->Busy; }, kHang),
        "the search in " + window.windowTitle() + " ended");
  window.RichEditSearch->CatchUp();
  const QString shown = window.RichEditSearch->toPlainText();
  Check(shown.count(QStringLiteral("--- BEGIN")) >= 2 &&
            shown.endsWith(QStringLiteral("Found 3 file(s)\n")),
        window.windowTitle() + " shows its matches:\n" + shown);
}

void Screenshot(const QString& path) {
  QTest::qWait(400);  // every window painted
  const int result = QProcess::execute(QStringLiteral("import"),
                                       {QStringLiteral("-window"), QStringLiteral("root"), path});
  Check(result == 0 && QFileInfo(path).size() > 0, "screenshot " + path);
}

void Drive(const QString& tree, const QString& screenshot) {
  TMainForm& frame = *MainForm;
  // Xvfb runs no window manager to hand the new frame the focus.
  Check(QTest::qWaitForWindowExposed(&frame, kHang), "the frame is shown");
  frame.activateWindow();
  Check(QTest::qWaitForWindowActive(&frame, kHang), "the frame is active");

  QTest::keyClick(&frame, Qt::Key_N, Qt::ControlModifier);
  Tfrm_dax* first = ActiveWindow();
  Check(first, "Ctrl+N opened a window");
  if (!first) return;
  SearchFor(*first, tree + "/*.txt", QStringLiteral("backup"));

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
  Tfrm_dax* second = ActiveWindow();
  Check(second && second != first, "Ctrl+N opened a second window");
  if (!second || second == first) return;
  SearchFor(*second, tree + "/*.txt", QStringLiteral("budget"));

  frame.WindowTileHorizontal1->trigger();
  auto* newButton = frame.ToolBar2->findChild<QToolButton*>(QStringLiteral("ToolButton9"));
  QTest::mouseMove(newButton);
  const QPoint centre = newButton->rect().center();
  QHelpEvent help(QEvent::ToolTip, centre, newButton->mapToGlobal(centre));
  QApplication::sendEvent(newButton, &help);
  Check(QTest::qWaitFor([&] { return frame.StatusBar->currentMessage() == "Create a new file"; },
                        kHang),
        "the status bar shows New's long hint");
  Screenshot(screenshot);

  const QRect windowTitle = frame.MainMenu1->actionGeometry(frame.Window1->menuAction());
  QTest::mouseClick(frame.MainMenu1, Qt::LeftButton, {}, windowTitle.center());
  Check(QTest::qWaitForWindowExposed(frame.Window1, kHang), "the Window menu opened");
  frame.Window1->setActiveAction(frame.WindowTileVertical1);
  QString menuShot = screenshot;
  menuShot.insert(menuShot.lastIndexOf(u'.'), QStringLiteral("-menu"));
  Screenshot(menuShot);
  frame.Window1->close();

  // The About box, shown modally; Enter closes it.
  bool aboutShown = false;
  QTimer::singleShot(0, [&] {
    aboutShown = QTest::qWaitForWindowExposed(AboutBox, kHang);
    QString aboutShot = screenshot;
    aboutShot.insert(aboutShot.lastIndexOf(u'.'), QStringLiteral("-about"));
    Screenshot(aboutShot);
    QTest::keyClick(AboutBox->OKButton, Qt::Key_Return);
  });
  frame.HelpAbout1->trigger();
  Check(aboutShown && !AboutBox->isVisible(), "About showed and Enter closed it");

  frame.FileExit1->trigger();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: smoke_test SCREENSHOT.png\n");
    return 2;
  }
  const QString screenshot = QString::fromLocal8Bit(argv[1]);
  int programNameOnly = 1;
  QuarrixApplication application(programNameOnly, argv);
  QTemporaryDir tree;
  MakeTree(tree.path());

  bool driven = false;
  QTimer::singleShot(0, [&] {
    Drive(tree.path(), screenshot);
    driven = true;
    // Whatever happened, the program must still be able to end.
    if (MainForm && MainForm->isVisible()) MainForm->close();
  });
  const int exitCode = StartUp();
  Check(driven, "the drive ran to its end");
  Check(exitCode == 0, "start-up returned 0");

  for (const QString& failure : failures) std::fprintf(stderr, "FAILED: %s\n", qPrintable(failure));
  if (failures.isEmpty()) std::printf("smoke test passed; screenshots at %s\n", argv[1]);
  return failures.isEmpty() ? 0 : 1;
}
