// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/date_time_pickers.h"

#include <QDateEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeEdit>

namespace {

// Creates the pickers with display formats taken from the system locale, and joins a picked date
// and time into one bound. Both formats are adjusted before use: a short date format such as
// M/d/yy becomes M/d/yyyy here, and the time format loses its zone.
QString DateFormat() {
  QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
  if (!format.contains(QLatin1String("yyyy"))) {
    format.replace(QRegularExpression(QStringLiteral("y+")), QStringLiteral("yyyy"));
  }
  return format;
}

QString TimeFormat() {
  // The long format carries seconds; a picker cannot edit its time zone.
  QString format = QLocale::system().timeFormat(QLocale::LongFormat);
  // The blanks before the zone go too, so "h:mm:ss t" becomes "h:mm:ss"; trimmed() removes a blank
  // left by a leading zone.
  format.remove(QRegularExpression(QStringLiteral("\\s*t+")));
  return format.trimmed();
}

}  // namespace

QDateEdit* CreateDatePicker(QWidget* parent) {
  auto* picker = new QDateEdit(kPickerStartDate, parent);
  picker->setDisplayFormat(DateFormat());
  picker->setCalendarPopup(true);
  return picker;
}

QTimeEdit* CreateTimePicker(QWidget* parent) {
  auto* picker = new QTimeEdit(kPickerStartTime, parent);
  picker->setDisplayFormat(TimeFormat());
  return picker;
}

quarrix::TDateTime PickedDateTime(const QDateEdit& datePicker, const QTimeEdit& timePicker) {
  const QDate date = datePicker.date();
  const QTime time = timePicker.time();
  return quarrix::EncodeDateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(),
                                 time.second());
}
