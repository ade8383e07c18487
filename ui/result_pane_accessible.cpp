// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/result_pane_accessible.h"

#include <QAccessibleWidget>
#include <QColor>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

#include "ui/result_pane.h"

namespace {

// Answers an assistive tool's text queries straight from the pane's document and cursor, keeping
// no text or position of its own. Offsets are document positions from 0 to characterCount(), where
// the last is the caret place after the final character. Calls that move the caret or select clamp
// their offsets, change a copy of the cursor and set it back on the pane. The lookups at, before
// and after an offset all go through Unit(), which reports failure as an empty string with both
// offsets at -1.
class ResultPaneAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit ResultPaneAccessible(ResultPane* pane)
      : QAccessibleWidget(pane, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    // The cast must come before the conversion to void*: the text interface is the second base, so
    // its address differs from the object's own.
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
  }

  // --- Selection and caret ---

  void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = 0;
    const QTextCursor cursor = Pane()->textCursor();
    if (selectionIndex != 0 || !cursor.hasSelection()) return;
    *startOffset = cursor.selectionStart();
    *endOffset = cursor.selectionEnd();
  }
  int selectionCount() const override { return Pane()->textCursor().hasSelection() ? 1 : 0; }
  // A text cursor holds one selection, so adding one replaces what was selected.
  void addSelection(int startOffset, int endOffset) override {
    setSelection(0, startOffset, endOffset);
  }
  void removeSelection(int selectionIndex) override {
    if (selectionIndex != 0) return;
    QTextCursor cursor = Pane()->textCursor();
    cursor.clearSelection();
    Pane()->setTextCursor(cursor);
  }
  void setSelection(int selectionIndex, int startOffset, int endOffset) override {
    if (selectionIndex != 0) return;
    QTextCursor cursor = Pane()->textCursor();
    // The anchor goes first and the caret ends at endOffset, so a start greater than the end gives
    // a backward selection.
    cursor.setPosition(Clamped(startOffset), QTextCursor::MoveAnchor);
    cursor.setPosition(Clamped(endOffset), QTextCursor::KeepAnchor);
    Pane()->setTextCursor(cursor);
  }
  int cursorPosition() const override { return Pane()->textCursor().position(); }
  void setCursorPosition(int position) override {
    QTextCursor cursor = Pane()->textCursor();
    cursor.setPosition(Clamped(position));
    Pane()->setTextCursor(cursor);
  }

  // --- Text ---

  QString text(QAccessible::Text kind) const override { return QAccessibleWidget::text(kind); }
  QString text(int startOffset, int endOffset) const override {
    QTextCursor cursor(Pane()->document());
    cursor.setPosition(Clamped(startOffset));
    cursor.setPosition(Clamped(endOffset), QTextCursor::KeepAnchor);
    // selectedText() joins paragraphs with U+2029, which becomes a newline here; the length stays
    // the same, so offsets still match.
    return cursor.selectedText().replace(QChar::ParagraphSeparator, u'\n');
  }
  // QTextDocument also counts the separator that ends its last paragraph: "ab\ncd" counts 6 there
  // and 5 here, and an empty pane gives 0.
  int characterCount() const override { return Pane()->document()->characterCount() - 1; }

  QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                       int* endOffset) const override {
    return Unit(offset, type, startOffset, endOffset);
  }
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                           int* endOffset) const override {
    int start = 0;
    int end = 0;
    Unit(offset, type, &start, &end);
    // Covers both the first unit and the -1 of a failed lookup. For paragraphs of "ab\ncd", offset
    // 4 gives a unit starting at 3, so the answer is the unit holding 2, "ab\n".
    if (start <= 0) return Nothing(startOffset, endOffset);
    return Unit(start - 1, type, startOffset, endOffset);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                          int* endOffset) const override {
    int start = 0;
    int end = 0;
    Unit(offset, type, &start, &end);
    if (end >= characterCount() || end <= offset) return Nothing(startOffset, endOffset);
    return Unit(end, type, startOffset, endOffset);
  }

  QString attributes(int offset, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = offset;
    const QTextBlock block = Pane()->document()->findBlock(offset);
    // Fragments are runs of one character format and leave out the paragraph's separator. An
    // offset there or past the text matches none and yields an empty string, with both offsets
    // left at offset.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (offset < fragment.position() || offset >= fragment.position() + fragment.length())
        continue;
      *startOffset = fragment.position();
      *endOffset = fragment.position() + fragment.length();
      const QTextCharFormat format = fragment.charFormat();
      const QColor color = format.foreground().color();
      return QStringLiteral("font-size:%1pt;color:rgb(%2,%3,%4);")
          .arg(format.fontPointSize())
          .arg(color.red())
          .arg(color.green())
          .arg(color.blue());
    }
    return {};
  }

  // --- Where the characters stand ---

  QRect characterRect(int offset) const override {
    const QRect box = Pane()->CharacterBox(offset);
    // A null box must not be mapped, or it would come out as a real place on the screen.
    if (box.isNull()) return {};
    return QRect(Pane()->viewport()->mapToGlobal(box.topLeft()), box.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    return Pane()->OffsetAt(Pane()->viewport()->mapFromGlobal(point));
  }
  // Scrolls by selecting the substring, so the caret moves to endIndex and any earlier selection
  // is replaced.
  void scrollToSubstring(int startIndex, int endIndex) override {
    QTextCursor cursor = Pane()->textCursor();
    cursor.setPosition(Clamped(startIndex));
    cursor.setPosition(Clamped(endIndex), QTextCursor::KeepAnchor);
    Pane()->setTextCursor(cursor);
    Pane()->ensureCursorVisible();
  }

 private:
  ResultPane* Pane() const { return static_cast<ResultPane*>(widget()); }
  // An out-of-range position would make QTextCursor::setPosition() leave the cursor where it was.
  int Clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }

  static QString Nothing(int* startOffset, int* endOffset) {
    *startOffset = *endOffset = -1;
    return {};
  }

  // The unit of the given kind that holds offset, found within its line's
  // paragraph; a paragraph's separator ends its last line and sentence.
  QString Unit(int offset, QAccessible::TextBoundaryType type, int* startOffset,
               int* endOffset) const {
    const int count = characterCount();
    if (offset < 0 || offset > count) return Nothing(startOffset, endOffset);
    if (type == QAccessible::NoBoundary) {
      *startOffset = 0;
      *endOffset = count;
      return text(0, count);
    }
    const QTextBlock block = Pane()->document()->findBlock(std::min(offset, count));
    if (!block.isValid()) return Nothing(startOffset, endOffset);
    const int first = block.position();
    // A block's length includes its separator. In "ab\ncd" the first block gives 2, the newline;
    // the last gives 5, which equals count and holds no character.
    const int separator = first + block.length() - 1;  // or the end of the text
    const int inBlock = std::min(offset, separator) - first;
    int start = first;
    // The range starts as the whole paragraph with its separator, and the cases below narrow it.
    int end = std::min(separator + 1, count);
    switch (type) {
      case QAccessible::CharBoundary:
        start = std::min(offset, count);
        end = std::min(start + 1, count);
        break;
      case QAccessible::LineBoundary:
        // Display lines come from the block's layout; without a valid one the whole paragraph
        // stands. A paragraph at 10 wrapped after 20 characters gives 10 to 30 for its first line,
        // while its last line keeps the separator.
        if (const QTextLine line = block.layout()->lineForTextPosition(inBlock); line.isValid()) {
          start = first + line.textStart();
          if (line.lineNumber() + 1 < block.layout()->lineCount())
            end = first + line.textStart() + line.textLength();
        }
        break;
      case QAccessible::WordBoundary:
      case QAccessible::SentenceBoundary: {
        const QString shown = block.text();
        QTextBoundaryFinder finder(type == QAccessible::WordBoundary
                                       ? QTextBoundaryFinder::Word
                                       : QTextBoundaryFinder::Sentence,
                                   shown);
        finder.setPosition(inBlock);
        if (!finder.isAtBoundary()) finder.toPreviousBoundary();
        const int unitStart = static_cast<int>(std::max<qsizetype>(finder.position(), 0));
        // The search backward may have moved the finder, so the search for the end starts again
        // from the offset.
        finder.setPosition(inBlock);
        const qsizetype next = finder.toNextBoundary();
        start = first + unitStart;
        // The last unit keeps the separator. With "ab cd" at 10 and another paragraph below,
        // offset 10 gives 10 to 12, and offset 13 gives 13 to 16.
        if (next >= 0 && next < shown.size()) end = first + static_cast<int>(next);
        break;
      }
      default:  // a paragraph: the whole line with its separator
        break;
    }
    *startOffset = start;
    *endOffset = end;
    return text(start, end);
  }
};

}  // namespace

QAccessibleInterface* ResultPaneAccessibleFactory(const QString& className, QObject* object) {
  // The name and widget checks make the casts to ResultPane here and in Pane() valid; null leaves
  // the object to other factories.
  if (className == QLatin1String("ResultPane") && object && object->isWidgetType())
    return new ResultPaneAccessible(static_cast<ResultPane*>(object));
  return nullptr;
}
