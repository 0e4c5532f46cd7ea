// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/qt_translations.h"

#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace app {

QTranslator* InstallQtTranslations(const QLocale& locale) {
  auto* translator = new QTranslator(QCoreApplication::instance());
  // qtbase holds every text of the widgets and dialogs the program uses. Loading by locale
  // tries each of the user's interface languages in turn (LANGUAGE first, then the locale).
  const bool installed = translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
                         QCoreApplication::installTranslator(translator);
  // Installing a catalog whose QT_LAYOUT_DIRECTION reads "RTL" (Hebrew, Arabic, Persian) turns
  // the application right to left, as long as its direction was never set. The window's texts
  // are Russian, so it stays left to right; once set, the direction no longer follows a
  // translator installed or removed later either.
  QGuiApplication::setLayoutDirection(Qt::LeftToRight);
  if (!installed) {
    delete translator;
    return nullptr;
  }
  return translator;
}

}  // namespace app
