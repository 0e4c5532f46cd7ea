// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace app {

// Ends the program like a close when the session ends without the window being closed: on the
// session manager's commit request (logging out, shutting down) and on SIGTERM, SIGHUP and SIGINT
// (what a desktop session and systemd send before they end a program, and what closing its
// terminal sends). Each runs `save` once, then ends the event loop: with exit code 0 after a
// save, 1 when the save threw, in which case nothing is shown, since nobody is left to answer a
// box, and the error is said on the error stream. Signals that come while that save is pending
// or running never cut it short (a service manager sends SIGTERM and SIGHUP together), except a
// second SIGINT: a person pressing Ctrl+C again ends the process at once (exit code 130); the
// files are replaced atomically, so each stays old or new.
//
// The signal handler only writes to a socket; the save runs on the event loop, and waits like a
// close for a handler that is letting pending messages through. One per process.
class TSessionEnd : public QObject {
 public:
  explicit TSessionEnd(std::function<void()> save, QObject* parent = nullptr);
  ~TSessionEnd() override;
  TSessionEnd(const TSessionEnd&) = delete;
  TSessionEnd& operator=(const TSessionEnd&) = delete;

 private:
  void End();

  std::function<void()> save_;
  int read_fd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  bool ended_ = false;
};

}  // namespace app
