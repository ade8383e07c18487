// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/result_pane_selection.h"

#include "ui/result_pane_line_store.h"
#include "ui/result_pane_text.h"

namespace {

const QString kPlainText = QStringLiteral("text/plain");

}  // namespace

QByteArray Utf8OfRange(const PaneLineStore& lines, const PaneRange& range) {
  // Latin-1 takes at most two bytes a character in UTF-8.
  qsizetype room = range.LastLine - range.FirstLine;
  for (qsizetype i = range.FirstLine; i <= range.LastLine; ++i)
    room += 2 * static_cast<qsizetype>(lines.At(i).Text.size());
  QByteArray text;
  text.reserve(room);
  for (qsizetype i = range.FirstLine; i <= range.LastLine; ++i) {
    if (i > range.FirstLine) text += '\n';
    const std::string_view bytes = lines.At(i).Text;
    if (i != range.FirstLine && i != range.LastLine && IsUtf8(bytes)) {
      text.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
      continue;
    }
    // The two ends may take part of their line only, counted in characters.
    QString characters = DecodedText(bytes);
    if (i == range.LastLine) characters.truncate(range.EndColumn);
    if (i == range.FirstLine) characters.remove(0, range.FirstColumn);
    text += characters.toUtf8();
  }
  return text;
}

QStringList DeferredTextMimeData::formats() const { return {kPlainText}; }

bool DeferredTextMimeData::hasFormat(const QString& mimeType) const {
  return mimeType == kPlainText;
}

// Whatever type is asked for, QMimeData turns the text into it.
QVariant DeferredTextMimeData::retrieveData(const QString& mimeType, QMetaType) const {
  if (!mimeType.startsWith(kPlainText)) return {};
  const QByteArray text = text_();
  return text.isNull() ? QVariant() : QVariant(text);
}
