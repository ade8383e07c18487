// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/result_pane.h"

#include <QAction>
#include <QClipboard>
#include <QColor>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTimerEvent>
#include <QToolTip>

#include <memory>

#include "engine/exception.h"
#include "ui/memory_release.h"
#include "ui/pane_text.h"

namespace {

// The view catches up at about screen rate and spends at most part of each
// turn on it, so the window keeps answering while a search pours out lines.
constexpr int kCatchUpIntervalMs = 25;
constexpr int kCatchUpBudgetMs = 10;
// Past this many queued lines an append catches up on the spot: the worker
// then waits a little longer, but the queue (and the last catch-up of a run)
// stays short.
constexpr qsizetype kQueuedHighWater = 4096;
// How many lines go in between two looks at the clock.
constexpr int kLinesPerClockCheck = 64;

QColor ColorOf(quarrix::PaneColor color) { return QColor(color.Red, color.Green, color.Blue); }

// White paper and black text, whatever the desktop's theme: the lines'
// colours (black, navy, blue, red) are chosen for a light page and would be
// unreadable on a dark one. The selection keeps the theme's colours.
void UseLightPage(QWidget& pane) {
  QPalette page = pane.palette();
  page.setColor(QPalette::Base, Qt::white);
  page.setColor(QPalette::Text, Qt::black);
  pane.setPalette(page);
}

// The nearest window around widget that has a caption: the search window.
QString CaptionAround(const QWidget& widget) {
  for (const QWidget* w = widget.parentWidget(); w; w = w->parentWidget())
    if (!w->windowTitle().isEmpty()) return w->windowTitle();
  return {};
}

}  // namespace

ResultPane::ResultPane(QWidget* parent) : QPlainTextEdit(parent) {
  setReadOnly(true);
  setUndoRedoEnabled(false);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // Half an inch, the usual tab stop of a rich-text view.
  setTabStopDistance(logicalDpiX() / 2.0);
  UseLightPage(*this);
  // The view keeps this margin below the last line as well, on top of the
  // part of a line that does not fit; a narrow one keeps that gap small.
  document()->setDocumentMargin(2);
  // The view lays out lines lazily, so a line that wraps may only be found
  // to take two lines once it is shown, and the scroll range grows after the
  // view was put at its end. Keep following the end until the user scrolls.
  connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) {
    if (followingEnd_) verticalScrollBar()->setValue(maximum);
  });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    if (value != verticalScrollBar()->maximum()) followingEnd_ = false;
  });
}

ResultPane::~ResultPane() {
  // The view's paragraphs go now rather than with the pane's children, so
  // that their memory can be given back here. A fresh document takes the old
  // one's place without an edit, which the accessibility bridge would report
  // at the cost of the whole text, and nothing outside hears of it.
  const QSignalBlocker quiet(this);
  catchUpTimer_.stop();
  setDocument(nullptr);
  lines_.Clear();
  origins_.Clear();
  GiveFreedMemoryBack();
}

void ResultPane::AppendLine(std::string_view text, const quarrix::TextAttributes& attributes,
                            quarrix::LineKind kind, const quarrix::LineOrigin& origin) {
  const auto size = static_cast<qsizetype>(text.size());
  if (quarrix::IsResultLine(kind) &&
      (resultLines_ >= capacity_.Lines || characters_ + size > capacity_.Characters)) {
    throw quarrix::Exception(FullMessage().toStdString());
  }
  lines_.Append(text, attributes);
  origins_.Append(kind, origin);
  characters_ += size;
  if (quarrix::IsResultLine(kind)) ++resultLines_;

  if (lines_.Count() - shownLines_ >= kQueuedHighWater) {
    CatchUpFor(kCatchUpBudgetMs);
  }
  if (shownLines_ < lines_.Count() && !catchUpTimer_.isActive()) {
    catchUpTimer_.start(kCatchUpIntervalMs, Qt::PreciseTimer, this);
  }
}

void ResultPane::CatchUp() { CatchUpFor(-1); }

void ResultPane::ClearLines() {
  origins_.Clear();
  catchUpTimer_.stop();
  clear();
  lines_.Clear();
  shownLines_ = 0;
  ++generation_;
  scrollToEndPending_ = false;
  followingEnd_ = false;
  resultLines_ = 0;
  characters_ = 0;
  GiveFreedMemoryBack();
}

QString ResultPane::FullMessage() const {
  const QString caption = CaptionAround(*this);
  if (caption.isEmpty()) return tr("The result pane is full");
  return tr("The result pane of %1 is full").arg(caption);
}

quarrix::TextAttributes ResultPane::DefaultAttributes() const {
  return quarrix::TextAttributes{quarrix::clBlack, QFontInfo(font()).pointSize()};
}

void ResultPane::copy() {
  CatchUp();
  if (!textCursor().hasSelection()) return;
  auto* data = new QMimeData;
  // UTF-8 under text/plain is what X11 programs paste, and what Qt reads as
  // the text; half the size of the same text in a QString.
  data->setData(QStringLiteral("text/plain"), Utf8OfRange(lines_, SelectedRange()));
  QGuiApplication::clipboard()->setMimeData(data);
}

QMimeData* ResultPane::createMimeDataFromSelection() const {
  // Only what is in the view can be selected, so the range needs no catch-up.
  return new DeferredTextMimeData(
      [pane = QPointer<const ResultPane>(this), generation = generation_, range = SelectedRange()] {
        if (!pane || pane->generation_ != generation) return QByteArray();
        return Utf8OfRange(pane->lines_, range);
      });
}

PaneRange ResultPane::SelectedRange() const {
  const QTextCursor selection = textCursor();
  const QTextBlock first = document()->findBlock(selection.selectionStart());
  const QTextBlock last = document()->findBlock(selection.selectionEnd());
  return PaneRange{first.blockNumber(), selection.selectionStart() - first.position(),
                   last.blockNumber(), selection.selectionEnd() - last.position()};
}

void ResultPane::selectAll() {
  CatchUp();
  QPlainTextEdit::selectAll();
}

void ResultPane::timerEvent(QTimerEvent* event) {
  if (event->timerId() != catchUpTimer_.timerId()) {
    QPlainTextEdit::timerEvent(event);
    return;
  }
  CatchUpFor(kCatchUpBudgetMs);
  if (shownLines_ == lines_.Count()) catchUpTimer_.stop();
}

void ResultPane::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    copy();
    event->accept();
    return;
  }
  if (event->matches(QKeySequence::SelectAll)) CatchUp();
  QPlainTextEdit::keyPressEvent(event);
}

void ResultPane::contextMenuEvent(QContextMenuEvent* event) {
  CatchUp();
  // From the keyboard the menu is about the line holding the caret.
  const QPoint point = event->reason() == QContextMenuEvent::Mouse
                           ? viewport()->mapFromGlobal(event->globalPos())
                           : cursorRect().center();
  QMenu* menu = CreateLineMenu(point).release();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  if (event->reason() == QContextMenuEvent::Mouse) {
    menu->popup(event->globalPos());
    return;
  }
  menu->popup(viewport()->mapToGlobal(point));
  // Opened from the keyboard, the menu takes the focus on its first item, as
  // menus opened from the keyboard do: Enter acts at once, and a screen
  // reader, which learns of a popup menu only by where the focus goes (the
  // application's tree leaves popups out), announces the menu and the item.
  for (QAction* action : menu->actions()) {
    if (action->isEnabled() && !action->isSeparator()) {
      menu->setActiveAction(action);
      break;
    }
  }
}

std::unique_ptr<QMenu> ResultPane::CreateLineMenu(const QPoint& viewportPoint) {
  auto menu = std::make_unique<QMenu>(this);
  menu->setObjectName("resultLineMenu");
  menu->setAccessibleName(tr("Result line"));
  const auto add = [&](const QString& text, const char* name, bool enabled, auto&& onTriggered) {
    QAction* action = menu->addAction(text);
    action->setObjectName(name);
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this, onTriggered);
    return action;
  };
  add(tr("&Copy"), "edit-copy", textCursor().hasSelection(), [this] {
    copy();
  })->setShortcut(QKeySequence::Copy);
  add(tr("Select &All"), "select-all", !document()->isEmpty(), [this] {
    selectAll();
  })->setShortcut(QKeySequence::SelectAll);
  menu->addSeparator();

  const std::optional<ResultLineTargets> targets = TargetsAt(viewportPoint);
  const ResultLineTargets line = targets.value_or(ResultLineTargets{});
  const auto toClipboard = [](const QString& text) { QGuiApplication::clipboard()->setText(text); };
  add(tr("&Open"), "openAction", targets.has_value(), [this, line] { Open(line.FullPath); });
  add(tr("Open Containing &Folder"), "openFolderAction", targets.has_value(),
      [this, line] { Open(line.ContainingFolder); });
  add(tr("Copy Full &Path"), "copyPathAction", targets.has_value(),
      [toClipboard, line] { toClipboard(line.FullPath); });
  add(tr("Copy Path and &Line"), "copyPathAndLineAction", !line.PathAndLine.isEmpty(),
      [toClipboard, line] { toClipboard(line.PathAndLine); });
  return menu;
}

void ResultPane::mouseDoubleClickEvent(QMouseEvent* event) {
  QPlainTextEdit::mouseDoubleClickEvent(event);
  if (event->button() != Qt::LeftButton) return;
  if (const std::optional<ResultLineTargets> targets = TargetsAt(event->position().toPoint())) {
    Open(targets->FullPath);
  }
}

bool ResultPane::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    if (const std::optional<ResultLineTargets> targets = TargetsAt(help->pos())) {
      QToolTip::showText(help->globalPos(), targets->ToolTip, viewport());
    } else {
      QToolTip::hideText();
      event->ignore();
    }
    return true;
  }
  return QPlainTextEdit::viewportEvent(event);
}

std::optional<ResultLineTargets> ResultPane::TargetsAt(const QPoint& viewportPoint) const {
  // One paragraph a line, so the paragraph's number is the line's; a point
  // below the last line names nothing.
  const QTextCursor cursor = cursorForPosition(viewportPoint);
  const QRectF lineRect = blockBoundingGeometry(cursor.block()).translated(contentOffset());
  if (!lineRect.contains(viewportPoint)) return std::nullopt;
  const std::optional<LineOrigins::Origin> origin = origins_.At(cursor.blockNumber());
  return origin ? TargetsOf(*origin) : std::nullopt;
}

void ResultPane::Open(const QString& path) { urlOpener_(QUrl::fromLocalFile(path)); }

void ResultPane::CatchUpFor(int budgetMs) {
  if (shownLines_ < lines_.Count()) {
    QElapsedTimer clock;
    clock.start();
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.beginEditBlock();
    int sinceClockCheck = 0;
    while (shownLines_ < lines_.Count()) {
      const PaneLineStore::Line line = lines_.At(shownLines_);
      const QTextCharFormat& format = FormatFor(line.Attributes);
      // The first line goes into the document's first, empty paragraph.
      if (shownLines_ > 0) end.insertBlock(QTextBlockFormat(), format);
      end.insertText(ShownText(line.Text), format);
      ++shownLines_;
      if (budgetMs >= 0 && ++sinceClockCheck == kLinesPerClockCheck) {
        sinceClockCheck = 0;
        if (clock.elapsed() >= budgetMs) break;
      }
    }
    end.endEditBlock();
  }
  if (scrollToEndPending_) {
    scrollToEndPending_ = false;
    // The caret goes to the end, which gives up any selection; the view then
    // shows the newest line as its bottom line.
    QTextCursor caret(document());
    caret.movePosition(QTextCursor::End);
    setTextCursor(caret);
    followingEnd_ = true;
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
  }
}

const QTextCharFormat& ResultPane::FormatFor(const quarrix::TextAttributes& attributes) {
  if (!lastFormatValid_ || !(attributes == lastAttributes_)) {
    lastFormat_ = QTextCharFormat();
    lastFormat_.setForeground(ColorOf(attributes.Color));
    lastFormat_.setFontPointSize(attributes.Size);
    lastAttributes_ = attributes;
    lastFormatValid_ = true;
  }
  return lastFormat_;
}
