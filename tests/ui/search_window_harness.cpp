// SPDX-License-Identifier: GPL-3.0-or-later
// Shows one search window in a bare MDI frame, for looking at it by hand and
// for screenshots:
//   search_window_harness [--spec SPEC] [--text TEXT] [--subdirs] [--date]
//                         [--search-after MS] [--size WxH]
// --search-after clicks Search that many milliseconds after the window shows.
#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QToolButton>

#include "engine/thread_dir.h"
#include "ui/search_window.h"
#include "ui/search_window_placement.h"

// Parses the command line, builds the frame with one search window through AddSearchWindow, sets
// that window's controls from the options and then runs the event loop. A text option that is left
// out leaves the window's own initial text in place, whereas the two check boxes are set either
// way. Nothing here starts a search directly; that takes a click on the Search button, by hand or
// by timer.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCommandLineParser parser;
  const QCommandLineOption spec("spec", "File specification.", "spec");
  const QCommandLineOption text("text", "Search text.", "text");
  const QCommandLineOption subdirs("subdirs", "Tick Search SubDirectories.");
  const QCommandLineOption date("date", "Tick Use date/time search.");
  const QCommandLineOption searchAfter("search-after", "Click Search after MS.", "ms");
  const QCommandLineOption size("size", "Outer size of the search window.", "WxH");
  parser.addOptions({spec, text, subdirs, date, searchAfter, size});
  parser.addHelpOption();
  parser.process(app);

  QMainWindow frame;
  auto* area = new QMdiArea;
  frame.setCentralWidget(area);
  frame.resize(860, 560);
  frame.setWindowTitle("Search window harness");
  frame.show();

  auto* window = new Tfrm_dax;
  QMdiSubWindow* child = AddSearchWindow(*area, window);
  // Binds the worker to this window's port before the event loop can deliver a click on Search.
  window->SearchThread->OwnerWindow = &window->Port();
  window->setWindowTitle("Search Window 1");
  if (parser.isSet(spec)) window->EditSearch->setText(parser.value(spec));
  if (parser.isSet(text)) window->EditTextSearch->setText(parser.value(text));
  window->cb_subdir->setChecked(parser.isSet(subdirs));
  window->CheckBoxDateTimeSearch->setChecked(parser.isSet(date));
  child->show();
  if (parser.isSet(size)) {
    const QStringList sides = parser.value(size).split('x');
    // 700x400 splits into 700 and 400. Without exactly one lowercase x the size stays as it was.
    if (sides.size() == 2) child->resize(sides.at(0).toInt(), sides.at(1).toInt());
  }
  area->setActiveSubWindow(child);
  if (parser.isSet(searchAfter)) {
    // The event loop delivers the click, so even a delay of 0 fires only after exec has started.
    QTimer::singleShot(parser.value(searchAfter).toInt(), window->SpeedButtonSearch,
                       &QToolButton::click);
  }
  return app.exec();
}
