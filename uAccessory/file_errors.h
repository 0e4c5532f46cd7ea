// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <stdexcept>
#include <string>

#include "base/file_replacement.h"

// The store's files by their Qt paths, and the errors it raises for them. Every message names
// the file the user would look for, with the system's reason after it.

// `path` as the file system's bytes: a path made from bytes by base::PathFromBytes goes back to
// exactly those bytes. Messages show paths through base::ShownPath.
std::string LocalPath(const QString& path);

// "Cannot create file "<path>". <reason>": a file or the folder it needs cannot be written.
std::runtime_error CannotCreate(const QString& path, const base::FileError& error);
// "Cannot open file "<path>". <reason>": a file that exists cannot be read.
std::runtime_error CannotOpen(const QString& path, const base::FileError& error);
// "Unable to write to <path>": the settings file cannot be written.
std::runtime_error UnableToWrite(const QString& path);
