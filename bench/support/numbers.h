// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QRandomGenerator>
#include <QString>

// A list of `count` random spins separated by spaces, the same for every run: a real list has no
// period that could keep the wrapping after an edit out of step with the lines before it, and
// its mix of one- and two-digit numbers sets how many bytes a save writes.
inline QString Numbers(int count) {
  QRandomGenerator random(14);
  QString text;
  text.reserve(count * 3);
  for (int i = 0; i < count; ++i) {
    if (i > 0)
      text += u' ';
    text += QString::number(random.bounded(1, 37));
  }
  return text;
}
