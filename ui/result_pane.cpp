// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/result_pane.h"

#include <QAccessible>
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
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextLine>
#include <QTimerEvent>
#include <QToolTip>
#include <QWheelEvent>

#include <memory>

#include "engine/exception.h"
#include "ui/memory_release.h"
#include "ui/result_pane_accessible.h"
#include "ui/result_pane_text.h"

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
  static const bool readableByAssistiveTools =
      (QAccessible::installFactory(ResultPaneAccessibleFactory), true);
  Q_UNUSED(readableByAssistiveTools);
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
  // view was put at its end. Keep following the end until the user leaves it.
  connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
    if (FollowsEnd()) verticalScrollBar()->setValue(EndOfView());
  });
  // Every move of the view says whether the user is at the end now: the
  // wheel, the scroll bar, the keys and the caret all move it through here.
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this](int value) { atEnd_ = value >= EndOfView(); });
  // Selecting is reading: new lines must leave the selection in view.
  connect(this, &QPlainTextEdit::selectionChanged, this, [this] {
    if (textCursor().hasSelection()) atEnd_ = false;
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
  atEnd_ = true;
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
  QTextBlock last = document()->findBlock(selection.selectionEnd());
  int endColumn = selection.selectionEnd() - last.position();
  // The empty paragraph below the last line holds no line: a selection
  // that reaches it ends with the last line, as Copy has always given it.
  if (last.blockNumber() >= shownLines_ && last.previous().isValid()) {
    last = last.previous();
    endColumn = last.length() - 1;
  }
  return PaneRange{first.blockNumber(), selection.selectionStart() - first.position(),
                   last.blockNumber(), endColumn};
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
  // The menu key reaches contextMenuEvent by itself; Shift+F10, the other
  // key that opens a context menu on most desktops, does not.
  if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
    const QPoint caret = cursorRect().center();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, caret, viewport()->mapToGlobal(caret));
    contextMenuEvent(&menu);
    event->accept();
    return;
  }
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    if (const std::optional<ResultLineTargets> targets = TargetsAtCaret()) {
      OpenLine(*targets);
      event->accept();
      return;
    }
  }
  if (event->matches(QKeySequence::SelectAll)) CatchUp();
  const int caretBefore = textCursor().position();
  QPlainTextEdit::keyPressEvent(event);
  // Ctrl+End, or a caret moved onto the last line's end, brings the user
  // back to the end, whatever the view made of it. A key that moves nothing
  // (Ctrl on its way to Ctrl+C) says nothing about where the user is.
  const QTextCursor caret = textCursor();
  const bool toTheEnd = event->matches(QKeySequence::MoveToEndOfDocument) ||
                        (caret.position() != caretBefore && caret.atEnd());
  if (toTheEnd && !caret.hasSelection()) {
    atEnd_ = true;
    verticalScrollBar()->setValue(std::max(verticalScrollBar()->value(), EndOfView()));
  } else if (caret.position() != caretBefore && !ViewAtEnd()) {
    atEnd_ = false;
  }
}

void ResultPane::mousePressEvent(QMouseEvent* event) {
  // The left button places the caret and selects; the right one opens a
  // menu, which takes its release.
  if (event->button() == Qt::LeftButton) mouseHeld_ = true;
  QPlainTextEdit::mousePressEvent(event);
}

void ResultPane::mouseReleaseEvent(QMouseEvent* event) {
  QPlainTextEdit::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton) mouseHeld_ = false;
  // Lines that came while the button was down did not move the view.
  if (!ViewAtEnd()) atEnd_ = false;
}

void ResultPane::wheelEvent(QWheelEvent* event) {
  QPlainTextEdit::wheelEvent(event);
  // Scrolling down with the view at the end already moves nothing.
  if (ViewAtEnd()) atEnd_ = true;
}

void ResultPane::resizeEvent(QResizeEvent* event) {
  // A new width wraps the lines anew and moves the view's top line, which is
  // no move of the user's.
  const bool follows = FollowsEnd();
  QPlainTextEdit::resizeEvent(event);
  if (follows) verticalScrollBar()->setValue(EndOfView());
}

bool ResultPane::ViewAtEnd() const { return verticalScrollBar()->value() >= EndOfView(); }

int ResultPane::EndOfView() const {
  // The view scrolls by display lines, and at its maximum the empty line
  // stands at the bottom; one line up, the last line does.
  return std::max(0, verticalScrollBar()->maximum() - 1);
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
  add(tr("Open at Li&ne"), "openAtLineAction", line.Line.has_value(),
      [this, line] { OpenLine(line); });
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
    OpenLine(*targets);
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
  // Below the shown lines stands the empty one, whose number is that of the
  // first line still queued.
  if (!lineRect.contains(viewportPoint) || cursor.blockNumber() >= shownLines_) return std::nullopt;
  const std::optional<LineOrigins::Origin> origin = origins_.At(cursor.blockNumber());
  return origin ? TargetsOf(*origin) : std::nullopt;
}

std::optional<ResultLineTargets> ResultPane::TargetsAtCaret() const {
  const std::optional<LineOrigins::Origin> origin = origins_.At(textCursor().blockNumber());
  return origin ? TargetsOf(*origin) : std::nullopt;
}

QRect ResultPane::CharacterBox(int offset) const {
  const QTextBlock block = document()->findBlock(offset);
  if (!block.isValid() || !block.layout()) return {};
  const int inBlock = offset - block.position();
  const QTextLine line = block.layout()->lineForTextPosition(inBlock);
  if (!line.isValid()) return {};
  // Each line's layout starts at its own top: the view places the lines.
  const QPointF lineTop = blockBoundingGeometry(block).translated(contentOffset()).topLeft() +
                          block.layout()->position() + QPointF(0, line.y());
  const qreal left = line.cursorToX(inBlock);
  const bool charOnLine =
      inBlock < block.length() - 1 && inBlock + 1 <= line.textStart() + line.textLength();
  const qreal right = charOnLine ? line.cursorToX(inBlock + 1) : left;
  return QRectF(lineTop.x() + left, lineTop.y(), std::max<qreal>(right - left, 1), line.height())
      .toAlignedRect();
}

int ResultPane::OffsetAt(const QPoint& viewportPoint) const {
  if (!viewport()->rect().contains(viewportPoint)) return -1;
  const QTextCursor cursor = cursorForPosition(viewportPoint);
  const QRectF lineRect = blockBoundingGeometry(cursor.block()).translated(contentOffset());
  if (!lineRect.contains(viewportPoint)) return -1;
  return cursor.position();
}

void ResultPane::Open(const QString& path) { OpenFile(openers_, path); }

void ResultPane::OpenLine(const ResultLineTargets& targets) {
  OpenFile(openers_, targets.FullPath, targets.Line);
}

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
      // Each line goes into the empty paragraph at the end and ends with a
      // line break, so an empty line always stands below the last one: the
      // caret waits there, and a selection to the end takes the last line
      // whole.
      end.insertText(ShownText(line.Text), format);
      end.insertBlock(QTextBlockFormat(), format);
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
    // The caret stays where the user put it: at the end, where a run starts
    // it, each new line carries it along.
    if (FollowsEnd()) {
      verticalScrollBar()->setValue(EndOfView());
    } else if (!ViewAtEnd()) {
      atEnd_ = false;
    }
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
