// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The date and time-of-day pickers of a search window, and the range bound
// made of one of each.
#include <QDate>
#include <QTime>

#include "engine/date_time.h"

class QDateEdit;
class QTimeEdit;
class QWidget;

// The value the pickers hold until the user changes them.
inline const QDate kPickerStartDate{2000, 9, 10};
inline const QTime kPickerStartTime{20, 8, 7};

// In the user's short date format (always with a four-digit year, so that
// editing the year never jumps a century), with a drop-down calendar.
QDateEdit* CreateDatePicker(QWidget* parent);
// In the user's time format, seconds included.
QTimeEdit* CreateTimePicker(QWidget* parent);

// The date of the one at the time of day of the other, computed as file
// times are, so that a file time equal to the bound compares equal.
quarrix::TDateTime PickedDateTime(const QDateEdit& datePicker, const QTimeEdit& timePicker);
