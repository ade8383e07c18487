// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// RichEditSearch: the read-only pane that shows a search's result lines.
//
// A worker hands over one line at a time and waits each time, tens of
// thousands of times a second. Laying out and painting every line on its own
// would cost over a millisecond each, so an append only queues the line; the
// view catches up from a timer at screen rate, one edit and one scroll per
// turn. Whatever looks at the pane (the error display, the end of a run, the
// close, Copy, Select All) calls CatchUp() first, so it always sees every
// line that was appended.
//
// Every line is kept in the pane's own line store as well; the view's
// paragraphs are the store's lines in the same order. Copy takes its text
// from the store, so copying a million lines costs a moment, not the view's
// rich-text export of them.
//
// The lines' colours are those of a light page, so the page stays white with
// black text in a dark theme too.
#include <QBasicTimer>
#include <QPlainTextEdit>
#include <QTextCharFormat>

#include <memory>
#include <optional>
#include <string_view>

#include "engine/text_attributes.h"
#include "engine/window_port.h"
#include "ui/result_pane_capacity.h"
#include "ui/result_pane_line_origins.h"
#include "ui/result_pane_line_store.h"
#include "ui/result_pane_line_targets.h"
#include "ui/result_pane_selection.h"

class QMenu;

class ResultPane : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit ResultPane(QWidget* parent = nullptr);
  // Gives the lines' memory back.
  ~ResultPane() override;

  // Queues text as the pane's new last line in the given attributes, and
  // keeps what the line names. A result line past the capacity throws
  // quarrix::Exception naming the pane's window ("The result pane of Search
  // Window 2 is full") and leaves the pane as it was; summary lines are
  // always taken.
  void AppendLine(std::string_view text, const quarrix::TextAttributes& attributes,
                  quarrix::LineKind kind, const quarrix::LineOrigin& origin = {});
  // Brings the newest line into view at the next catch-up (its last display
  // line becomes the bottom line) while the user is at the end. Once the
  // user leaves the end (scrolls, moves the caret out of view, selects),
  // new lines go in below without moving the view, until the user comes
  // back to the last line (Ctrl+End, or scrolling down to it).
  void RequestScrollToEnd() { scrollToEndPending_ = true; }
  // Whether new lines keep the view at the end.
  bool FollowsEnd() const { return atEnd_ && !mouseHeld_; }
  // Shows every queued line now.
  void CatchUp();
  // Empties the pane, queued lines included, and gives their memory back.
  void ClearLines();

  // An emptied pane's attributes: black, at the pane's own point size.
  quarrix::TextAttributes DefaultAttributes() const;

  // Lines appended since the last ClearLines, shown or still queued.
  qsizetype LineCount() const { return lines_.Count(); }
  void SetCapacity(ResultPaneCapacity capacity) { capacity_ = capacity; }
  // What keeping the lines' origins costs, for the benchmark.
  std::size_t OriginsMemoryBytes() const { return origins_.MemoryBytes(); }

  // Both see the whole output, so they catch up first. Copy puts the
  // selection on the clipboard as plain text.
  void copy();
  void selectAll();

  // Where the character at offset stands in the viewport, on its own line;
  // a null box for an offset past the text. For assistive tools.
  QRect CharacterBox(int offset) const;
  // The offset of the character at a point of the viewport; -1 outside the
  // lines.
  int OffsetAt(const QPoint& viewportPoint) const;

  // What a double-click and Open hand to the desktop; tests look instead.
  void SetUrlOpener(UrlOpener opener) { openers_.Url = std::move(opener); }
  // How a file is opened, at a line or not; tests look instead.
  FileOpeners& Openers() { return openers_; }
  // The context menu for the line at a point of the viewport: Copy and
  // Select All, then what can be done with the file the line names. The
  // menu key and Shift+F10 open it for the line holding the caret.
  std::unique_ptr<QMenu> CreateLineMenu(const QPoint& viewportPoint);

 protected:
  void timerEvent(QTimerEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  // The selection offered to other programs (X11's primary selection) and
  // dragged away: its text is made only when it is pasted or dropped.
  QMimeData* createMimeDataFromSelection() const override;

 private:
  // Inserts queued lines for at most budgetMs (all of them when negative),
  // then scrolls once.
  void CatchUpFor(int budgetMs);
  const QTextCharFormat& FormatFor(const quarrix::TextAttributes& attributes);
  PaneRange SelectedRange() const;
  QString FullMessage() const;

  PaneLineStore lines_;
  LineOrigins origins_{lines_};  // one for each of lines_
  // Lines of lines_ in the view; the rest are queued.
  qsizetype shownLines_ = 0;
  // Counts the ClearLines calls, so that a deferred selection knows whether
  // the lines it names are still there.
  quint64 generation_ = 0;
  // What the shown line at a point of the viewport names.
  std::optional<ResultLineTargets> TargetsAt(const QPoint& viewportPoint) const;
  // What the line holding the caret names.
  std::optional<ResultLineTargets> TargetsAtCaret() const;
  // What a double-click or Enter on a line does: the file at its line, or
  // the file or folder it names.
  void OpenLine(const ResultLineTargets& targets);
  void Open(const QString& path);
  FileOpeners openers_;
  QBasicTimer catchUpTimer_;
  bool scrollToEndPending_ = false;
  // The user is at the end: the view was at its last line when the user
  // last moved it, and nothing has been selected since.
  bool atEnd_ = true;
  // A mouse button is down in the view: the user is placing the caret or
  // selecting, and the text must not move under the pointer.
  bool mouseHeld_ = false;
  // The view shows the end: the last line at its bottom, the empty line
  // below it out of view (or the user has scrolled that into view too).
  bool ViewAtEnd() const;
  // The view's value that shows the end so.
  int EndOfView() const;
  qsizetype resultLines_ = 0;
  qsizetype characters_ = 0;
  ResultPaneCapacity capacity_ = kResultPaneCapacity;
  quarrix::TextAttributes lastAttributes_;
  QTextCharFormat lastFormat_;
  bool lastFormatValid_ = false;
};
