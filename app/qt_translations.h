// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLocale>

class QTranslator;

namespace app {

// Installs Qt's own translations for the locale, so the texts Qt itself shows (the context menus
// of the text boxes, the buttons of standard dialogs) speak the user's language instead of
// English. The program's own texts are written in Russian already and need no catalog.
// Returns the installed translator, owned by the application object, or nullptr when the system
// holds no catalog for the locale (then Qt keeps its English texts).
// The application's layout direction is left to right afterwards, whatever the catalog's
// language: the window's own texts are Russian, and a right-to-left catalog would otherwise
// mirror the window's layout around them.
QTranslator* InstallQtTranslations(const QLocale& locale = QLocale());

}  // namespace app
