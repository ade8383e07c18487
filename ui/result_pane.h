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
#include <QBasicTimer>
#include <QPlainTextEdit>
#include <QTextCharFormat>

#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "engine/text_attributes.h"
#include "engine/window_port.h"
#include "ui/line_origins.h"
#include "ui/result_line_targets.h"
#include "ui/result_pane_capacity.h"

class QMenu;

class ResultPane : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit ResultPane(QWidget* parent = nullptr);

  // Queues text as the pane's new last line in the given attributes, and
  // keeps what the line names. A result line past the capacity throws
  // quarrix::Exception("The result pane is full") and leaves the pane as it
  // was; summary lines are always taken.
  void AppendLine(std::string_view text, const quarrix::TextAttributes& attributes,
                  quarrix::LineKind kind, const quarrix::LineOrigin& origin = {});
  // Brings the newest line back into view at the next catch-up, whatever
  // the user scrolled to: its last display line becomes the bottom line.
  void RequestScrollToEnd() { scrollToEndPending_ = true; }
  // Shows every queued line now.
  void CatchUp();
  // Empties the pane, queued lines included.
  void ClearLines();

  // An emptied pane's attributes: black, at the pane's own point size.
  quarrix::TextAttributes DefaultAttributes() const;

  // Lines appended since the last ClearLines, shown or still queued.
  qsizetype LineCount() const { return lineCount_; }
  void SetCapacity(ResultPaneCapacity capacity) { capacity_ = capacity; }

  // Both see the whole output, so they catch up first.
  void copy();
  void selectAll();

  // What a double-click and Open hand to the desktop; tests look instead.
  void SetUrlOpener(UrlOpener opener) { urlOpener_ = std::move(opener); }
  // The context menu for the line at a point of the viewport: Copy and
  // Select All, then what can be done with the file the line names.
  std::unique_ptr<QMenu> CreateLineMenu(const QPoint& viewportPoint);

 protected:
  void timerEvent(QTimerEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  struct QueuedLine {
    std::string Text;
    quarrix::TextAttributes Attributes;
  };

  // Inserts queued lines for at most budgetMs (all of them when negative),
  // then scrolls once.
  void CatchUpFor(int budgetMs);
  const QTextCharFormat& FormatFor(const quarrix::TextAttributes& attributes);
  // What the shown line at a point of the viewport names.
  std::optional<ResultLineTargets> TargetsAt(const QPoint& viewportPoint) const;
  void Open(const QString& path);

  std::deque<QueuedLine> queued_;
  LineOrigins origins_;
  UrlOpener urlOpener_ = OpenWithDesktop;
  QBasicTimer catchUpTimer_;
  bool scrollToEndPending_ = false;
  // The view was last put at the end by an append, and the user has not
  // scrolled since.
  bool followingEnd_ = false;
  bool documentEmpty_ = true;
  qsizetype lineCount_ = 0;
  qsizetype resultLines_ = 0;
  qsizetype characters_ = 0;
  ResultPaneCapacity capacity_ = kResultPaneCapacity;
  quarrix::TextAttributes lastAttributes_;
  QTextCharFormat lastFormat_;
  bool lastFormatValid_ = false;
};
