// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The date and time-of-day pickers of a search window, and the range bound
// made of one of each.
#include <QDate>
#include <QString>
#include <QTime>

#include "engine/date_time.h"

class QDateEdit;
class QTimeEdit;
class QWidget;

// The value the pickers hold until the user changes them.
inline const QDate kPickerStartDate{2000, 9, 10};
inline const QTime kPickerStartTime{20, 8, 7};

// The pickers show dates and times in the forms that the pane's dates take:
// the C library's date (%x) and time (%X) of the locale in force.
//
// The display format for a picker that shows what strftime shows for the
// given format. Parts a picker cannot show (a time zone, say) are left out.
QString DisplayFormatOf(const QString& strftimeFormat);
QString LocaleDateDisplayFormat();
QString LocaleTimeDisplayFormat();

// With a drop-down calendar.
QDateEdit* CreateDatePicker(QWidget* parent);
QTimeEdit* CreateTimePicker(QWidget* parent);

// The date of the one at the time of day of the other, computed as file
// times are, so that a file time equal to the bound compares equal.
quarrix::TDateTime PickedDateTime(const QDateEdit& datePicker, const QTimeEdit& timePicker);
