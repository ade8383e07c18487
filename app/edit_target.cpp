// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/edit_target.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMimeData>

#include "ui/result_pane.h"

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
