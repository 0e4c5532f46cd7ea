// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>

namespace app {

// Saves like the end of the session when the connection to the display breaks (the X server or
// the Wayland compositor ends or crashes, a force quit through the X server). Qt then says "The
// X11 connection broke ..." or "The Wayland connection broke ..." and ends the process on the
// spot, without returning to the event loop; that message is the last moment the program gets.
// The window's values live in memory (the number box's text in its buffer, the spin box's in its
// text), so the save needs no display. It runs `save` once, on the user-interface thread when
// Qt reports from another thread and that thread answers within a few seconds, and otherwise on
// the reporting thread itself; an error is said on the error stream, since no box can be shown.
//
// Every message still reaches the handler that was installed before. One per process.
class TDisplayLoss {
 public:
  explicit TDisplayLoss(std::function<void()> save);
  ~TDisplayLoss();
  TDisplayLoss(const TDisplayLoss&) = delete;
  TDisplayLoss& operator=(const TDisplayLoss&) = delete;
};

// Whether a message of Qt's says that the display connection broke.
bool SaysDisplayConnectionBroke(const char* message);

}  // namespace app
