// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/pending_messages.h"

#include <QCoreApplication>

namespace ui {
namespace {
// How many ProcessMessages calls are running now; a handler run by processEvents may call
// ProcessMessages again, so this can exceed one.
int processing_depth = 0;
}  // namespace

void ProcessMessages() {
  // Raised for the call and lowered on every way out, an exception included, so nested calls leave
  // the count right.
  struct Depth {
    Depth() { ++processing_depth; }
    ~Depth() { --processing_depth; }
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;
  } depth;
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool ProcessingMessages() {
  return processing_depth > 0;
}

}  // namespace ui
