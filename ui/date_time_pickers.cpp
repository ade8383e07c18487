// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/date_time_pickers.h"

#include <QDateEdit>
#include <QTimeEdit>

#include <langinfo.h>

namespace {

// Translates the C library's date and time formats into Qt display formats and builds the pickers
// that use them. The locale's format goes through DisplayFormatOf, which copies literal text and
// has QtFormOf translate each conversion; for composite conversions QtFormOf calls back into
// DisplayFormatOf. The locale is read when a picker is created, so it must be in force by then,
// and a later change does not reach existing pickers.
bool IsAsciiLetter(QChar c) {
  return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
         (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// The Qt form of one conversion of the C library's; empty for those a picker
// cannot show or edit (time zones, week numbers and the like).
QString QtFormOf(QChar conversion) {
  // A character outside Latin-1 becomes 0 here and ends in the default case.
  switch (conversion.toLatin1()) {
    case 'a': return QStringLiteral("ddd");
    case 'A': return QStringLiteral("dddd");
    case 'b':
    case 'h': return QStringLiteral("MMM");
    case 'B': return QStringLiteral("MMMM");
    case 'd': return QStringLiteral("dd");
    case 'e': return QStringLiteral("d");
    case 'm': return QStringLiteral("MM");
    case 'y': return QStringLiteral("yy");
    case 'Y': return QStringLiteral("yyyy");
    case 'H': return QStringLiteral("HH");
    case 'k': return QStringLiteral("H");
    // Qt counts hh and h in twelve hours only when the format also holds an AM/PM field, whereas
    // HH and H are always in 24 hours.
    case 'I': return QStringLiteral("hh");
    case 'l': return QStringLiteral("h");
    case 'M': return QStringLiteral("mm");
    case 'S': return QStringLiteral("ss");
    case 'p': return QStringLiteral("AP");
    case 'P': return QStringLiteral("ap");
    // Composite conversions are spelled out and translated in turn, here to MM/dd/yy. The
    // recursion ends after one level, as the spelled-out formats hold only simple conversions.
    case 'D': return DisplayFormatOf(QStringLiteral("%m/%d/%y"));
    case 'F': return DisplayFormatOf(QStringLiteral("%Y-%m-%d"));
    case 'r': return DisplayFormatOf(QStringLiteral("%I:%M:%S %p"));
    case 'R': return DisplayFormatOf(QStringLiteral("%H:%M"));
    case 'T': return DisplayFormatOf(QStringLiteral("%H:%M:%S"));
    case 'n':
    case 't': return QStringLiteral(" ");
    case '%': return QStringLiteral("%");
    default: return {};
  }
}

QString LocaleFormat(nl_item item, const char* fallback) {
  const char* format = nl_langinfo(item);
  // An empty answer from the locale counts as none. The text is copied at once, since a later
  // nl_langinfo or setlocale call may overwrite it.
  return QString::fromLocal8Bit(format && *format ? format : fallback);
}

}  // namespace

QString DisplayFormatOf(const QString& strftimeFormat) {
  QString shown;
  QString letters;  // literal letters, quoted so that Qt reads no field in them
  // Writes the collected letters as one quoted piece, so "%d de %B" becomes dd 'de' MMMM. It has
  // to run before anything else is added to shown, or the parts would change order.
  const auto flushLetters = [&] {
    if (letters.isEmpty()) return;
    shown += QLatin1Char('\'') + letters + QLatin1Char('\'');
    letters.clear();
  };
  for (qsizetype i = 0; i < strftimeFormat.size(); ++i) {
    const QChar c = strftimeFormat.at(i);
    // A percent sign at the very end starts no conversion and is kept as literal text.
    if (c != QLatin1Char('%') || i + 1 == strftimeFormat.size()) {
      if (IsAsciiLetter(c)) {
        letters += c;
        continue;
      }
      flushLetters();
      // Two single quotes are Qt's way to write one literal quote.
      shown += c == QLatin1Char('\'') ? QStringLiteral("''") : QString(c);
      continue;
    }
    flushLetters();
    // The alternative forms (%Ex, %Oy) read here as the plain ones.
    QChar conversion = strftimeFormat.at(++i);
    // "%Ey" gives yy. An E or O that ends the format has nothing after it and is looked up itself,
    // which yields nothing.
    if ((conversion == QLatin1Char('E') || conversion == QLatin1Char('O')) &&
        i + 1 < strftimeFormat.size())
      conversion = strftimeFormat.at(++i);
    shown += QtFormOf(conversion);
  }
  // Letters at the end of the format are still waiting here, as in "%Hh", which becomes HH'h'.
  flushLetters();
  // What a dropped time zone leaves behind.
  return shown.trimmed();
}

QString LocaleDateDisplayFormat() { return DisplayFormatOf(LocaleFormat(D_FMT, "%m/%d/%y")); }
QString LocaleTimeDisplayFormat() { return DisplayFormatOf(LocaleFormat(T_FMT, "%H:%M:%S")); }

QDateEdit* CreateDatePicker(QWidget* parent) {
  auto* picker = new QDateEdit(kPickerStartDate, parent);
  picker->setDisplayFormat(LocaleDateDisplayFormat());
  picker->setCalendarPopup(true);
  return picker;
}

QTimeEdit* CreateTimePicker(QWidget* parent) {
  auto* picker = new QTimeEdit(kPickerStartTime, parent);
  picker->setDisplayFormat(LocaleTimeDisplayFormat());
  return picker;
}

// Works in whole seconds: milliseconds are not passed on. With both pickers untouched the result
// is 10 September 2000, 20:08:07.
quarrix::TDateTime PickedDateTime(const QDateEdit& datePicker, const QTimeEdit& timePicker) {
  const QDate date = datePicker.date();
  const QTime time = timePicker.time();
  return quarrix::EncodeDateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(),
                                 time.second());
}
