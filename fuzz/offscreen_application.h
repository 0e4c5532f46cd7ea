// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the fuzz targets that drive widgets share: Qt's application on the offscreen platform.
// Included by exactly one source file of each such target.

#include <QApplication>
#include <QtGlobal>

// The application lives until the process ends, so fontconfig's font cache is still held when
// the leak check runs at exit; that is no leak of ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

// Makes the application, offscreen, with `program` as its whole command line: Qt must not take
// the fuzzer's options. Never destroyed: at exit Qt's input devices would go after the objects
// they refer to.
inline void StartOffscreenApplication(char* program) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int qt_argc = 1;
  static char* qt_argv[] = {program, nullptr};
  new QApplication(qt_argc, qt_argv);
}
