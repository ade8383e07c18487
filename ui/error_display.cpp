// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/error_display.h"

#include <QCoreApplication>
#include <QMessageBox>

// Builds critical message boxes: ShowErrorMessage blocks until its box is dismissed, while
// NewErrorBox hands its box to the caller. Only the first adds the full stop.
QString MessageWithFullStop(const QString& message) {
  if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
  return message;
}

void ShowErrorMessage(QWidget* parent, const QString& message) {
  QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(),
                  MessageWithFullStop(message), QMessageBox::Ok, parent);
  // As plain text, a message containing angle brackets is shown literally instead of as markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

QMessageBox* NewErrorBox(QWidget* parent, const QString& text) {
  auto* box = new QMessageBox(QMessageBox::Critical, QCoreApplication::applicationName(), text,
                              QMessageBox::Ok, parent);
  box->setTextFormat(Qt::PlainText);
  return box;
}
