// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What Copy takes from the result pane: the text of a stretch of its lines,
// read from the pane's own line store.
#include <QMimeData>
#include <QString>

#include <functional>

class PaneLineStore;

// From a column of one line to a column of another, the end excluded.
// Columns count the characters of a line as the pane shows it.
struct PaneRange {
  qsizetype FirstLine = 0;
  qsizetype FirstColumn = 0;
  qsizetype LastLine = 0;
  qsizetype EndColumn = 0;
};

// The text of range in UTF-8, one "\n" between two lines. Each line's
// characters are its own, also where the pane shows a line break in place of
// one (a newline in a file name, say). Whole lines, the bulk of any big
// selection, go over byte for byte when they are UTF-8 already.
QByteArray Utf8OfRange(const PaneLineStore& lines, const PaneRange& range);

// Plain text in UTF-8 that is made only when someone asks for it. The
// selection that X11 offers to other programs changes with every move of a
// selection, while hardly anyone pastes it; making its text each time would
// cost a copy of the whole pane for every Select All. text may return a null
// array once what it reads from is gone.
class DeferredTextMimeData : public QMimeData {
  Q_OBJECT

 public:
  explicit DeferredTextMimeData(std::function<QByteArray()> text) : text_(std::move(text)) {}

  QStringList formats() const override;
  bool hasFormat(const QString& mimeType) const override;

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

 private:
  std::function<QByteArray()> text_;
};
