// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/kinds/date_time.h"

#include <QDateTime>
#include <QLocale>

#include "ui/handler_guard.h"

namespace ui {
namespace {

// Rebuilds the time from its hour, minute and second, so 10:15:30.750 becomes 10:15:30 and Time
// and SetTime only ever compare whole seconds.
QTime WholeSeconds(const QTime& time) {
  return QTime(time.hour(), time.minute(), time.second());
}

}  // namespace

TDateTimePicker::TDateTimePicker(QWidget* parent)
    : QDateTimeEdit(QDateTime(QDate::currentDate(), WholeSeconds(QTime::currentTime())), parent) {
  setDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat) +
                   QStringLiteral(" HH:mm:ss"));
  // Connected only after the start value and format are set, so construction raises nothing; every
  // later change of date or time raises OnChange.
  connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] { Raise(OnChange); });
}

QTime TDateTimePicker::Time() const {
  return WholeSeconds(time());
}

void TDateTimePicker::SetTime(const QTime& time) {
  if (!time.isValid())
    return;
  const QTime whole = WholeSeconds(time);
  // Comparing after truncation means setting 10:15:30.900 over 10:15:30 writes nothing and raises
  // no OnChange.
  if (whole == Time())
    return;
  setTime(whole);
}

}  // namespace ui
