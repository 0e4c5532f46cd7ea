// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLocale>

namespace base {

// The user's number format for numbers the program writes and reads back: the system locale
// without thousands separators, which would not read back everywhere and make values harder to
// edit by hand.
inline QLocale NumberLocale() {
  QLocale locale = QLocale::system();
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale;
}

}  // namespace base
