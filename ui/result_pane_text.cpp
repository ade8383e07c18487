// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/result_pane_text.h"

#include <QByteArrayView>
#include <QChar>

namespace {

// A text view starts a new paragraph at each of these.
bool SplitsParagraph(char16_t c) {
  return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == 0xFDD0 || c == 0xFDD1;
}

}  // namespace

bool IsUtf8(std::string_view bytes) {
  return QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())).isValidUtf8();
}

QString DecodedText(std::string_view bytes) {
  const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
  // The check comes first because fromUtf8 does not fail on bad bytes but puts replacement
  // characters in their place.
  return IsUtf8(bytes) ? QString::fromUtf8(view) : QString::fromLatin1(view);
}

QString ShownText(std::string_view bytes) {
  QString text = DecodedText(bytes);
  for (QChar& c : text) {
    // One UTF-16 unit replaces one, so columns match those of DecodedText; "\r\n" becomes two
    // separators, not one.
    if (SplitsParagraph(c.unicode())) c = QChar::LineSeparator;
  }
  return text;
}
