// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/edit_target.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMimeData>

#include "ui/result_pane.h"

// Picks what the edit commands act on and forwards them to it. Of sets at most one of the two
// pointers; with neither set, HasSelection is false and the commands do nothing. The target does
// not own the control, so it must not be kept beyond the control's life. A separate event filter
// keeps a text box's selection when the menu bar takes the focus.
EditTarget EditTarget::Of(QWidget* focus, QMdiSubWindow* activeSearchWindow) {
  EditTarget target;
  if (auto* textBox = qobject_cast<QLineEdit*>(focus)) {
    target.textBox_ = textBox;
  } else if (auto* pane = qobject_cast<ResultPane*>(focus);
             pane && activeSearchWindow && activeSearchWindow->isAncestorOf(pane)) {
    target.pane_ = pane;
  }
  return target;
}

bool EditTarget::HasSelection() const {
  if (textBox_) return textBox_->hasSelectedText();
  if (pane_) return pane_->textCursor().hasSelection();
  return false;
}

void EditTarget::Cut() const {
  if (textBox_) textBox_->cut();
  if (pane_) pane_->copy();
}

void EditTarget::Copy() const {
  if (textBox_) textBox_->copy();
  if (pane_) pane_->copy();
}

void EditTarget::Paste() const {
  if (textBox_) textBox_->paste();
}

bool ClipboardHoldsText() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data && data->hasText();
}

namespace {

class SelectionKeeper : public QObject {
 public:
  explicit SelectionKeeper(QObject* parent) : QObject(parent) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The type is tested first, as the cast is valid for focus events alone.
    if (event->type() != QEvent::FocusOut ||
        static_cast<QFocusEvent*>(event)->reason() != Qt::MenuBarFocusReason)
      return false;
    // The same focus change, as a text box keeps its selection for.
    QFocusEvent popupFocusOut(QEvent::FocusOut, Qt::PopupFocusReason);
    // This event passes through the filter too, but its popup reason fails the test above, so it
    // reaches the text box without recursing.
    QCoreApplication::sendEvent(watched, &popupFocusOut);
    return true;
  }
};

}  // namespace

void KeepSelectionForTheMenuBar(QLineEdit& textBox) {
  const QString kName = QStringLiteral("quarrixSelectionKeeper");
  // The named child marks a text box already fitted, so a second call adds no second filter.
  if (textBox.findChild<QObject*>(kName, Qt::FindDirectChildrenOnly)) return;
  // As its child, the keeper is deleted with the text box.
  auto* keeper = new SelectionKeeper(&textBox);
  keeper->setObjectName(kName);
  textBox.installEventFilter(keeper);
}
