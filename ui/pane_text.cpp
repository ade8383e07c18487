#include "ui/pane_text.h"

#include <QByteArrayView>
#include <QChar>

namespace {

// A text view starts a new paragraph at each of these.
bool SplitsParagraph(char16_t c) {
  return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == 0xFDD0 || c == 0xFDD1;
}

}  // namespace

QString ShownText(std::string_view bytes) {
  const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QString text = view.isValidUtf8() ? QString::fromUtf8(view) : QString::fromLatin1(view);
  for (QChar& c : text) {
    if (SplitsParagraph(c.unicode())) c = QChar::LineSeparator;
  }
  return text;
}
