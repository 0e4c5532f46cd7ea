// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "uAccessory/file_errors.h"

#include "base/qt_text.h"

namespace {

// Fills "%1" with the path as base::ShownPath gives it and "%2" with the error's reason, then
// turns the message into a std::string for std::runtime_error.
std::runtime_error FileFailure(const char* what, const QString& path,
                               const base::FileError& error) {
  // Both placeholders are filled in one arg() call, so a "%2" that appears inside the shown path
  // is kept as text rather than being replaced by the reason.
  return std::runtime_error(QString::fromUtf8(what)
                                .arg(base::ShownPath(path), QString::fromStdString(error.reason()))
                                .toStdString());
}

}  // namespace

std::string LocalPath(const QString& path) {
  return base::PathBytes(path);
}

std::runtime_error CannotCreate(const QString& path, const base::FileError& error) {
  return FileFailure("Cannot create file \"%1\". %2", path, error);
}

std::runtime_error CannotOpen(const QString& path, const base::FileError& error) {
  return FileFailure("Cannot open file \"%1\". %2", path, error);
}

std::runtime_error UnableToWrite(const QString& path) {
  // No FileError is passed here, so the message ends at the path with no reason after it.
  return std::runtime_error(
      QStringLiteral("Unable to write to %1").arg(base::ShownPath(path)).toStdString());
}
