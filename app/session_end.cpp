// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/session_end.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <iterator>
#include <stdexcept>

#include "ui/pending_messages.h"

namespace app {
namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Shared with the signal handler, which may touch nothing else.
int signal_write_fd = -1;
volatile std::sig_atomic_t ending = 0;
volatile std::sig_atomic_t interrupted = 0;

void OnEndSignal(int signal_number) {
  // Ctrl+C pressed a second time: a person at the terminal who will not wait for the save.
  if (signal_number == SIGINT && interrupted)
    ::_exit(128 + signal_number);
  if (signal_number == SIGINT)
    interrupted = 1;
  // Any other signal once the end has begun (a service manager sends SIGTERM and SIGHUP
  // together) changes nothing: the save under way finishes.
  if (ending)
    return;
  ending = 1;
  const int saved_errno = errno;
  const char byte = static_cast<char>(signal_number);
  if (::write(signal_write_fd, &byte, 1) < 0) {
    // The socket holds one byte at most; nothing else can be done here.
  }
  errno = saved_errno;
}

struct sigaction previous_actions[std::size(kEndSignals)];

}  // namespace

TSessionEnd::TSessionEnd(std::function<void()> save, QObject* parent)
    : QObject(parent), save_(std::move(save)) {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0)
    throw std::runtime_error("Cannot create the session-end socket");
  read_fd_ = fds[0];
  signal_write_fd = fds[1];
  ending = 0;
  interrupted = 0;
  notifier_ = new QSocketNotifier(read_fd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    char byte = 0;
    while (::read(read_fd_, &byte, 1) > 0) {
    }
    End();
  });

  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(kEndSignals); ++i)
    ::sigaction(kEndSignals[i], &action, &previous_actions[i]);

  // Qt 6 no longer closes the windows for the session manager; the save is run here instead.
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { End(); });
  }
}

TSessionEnd::~TSessionEnd() {
  // Once the end has begun the process is on its way out: the handler stays, so that Ctrl+C
  // pressed again while it goes still ends it with 130 rather than killing it by the signal.
  if (!ending) {
    for (std::size_t i = 0; i < std::size(kEndSignals); ++i)
      ::sigaction(kEndSignals[i], &previous_actions[i], nullptr);
  }
  delete notifier_;
  ::close(read_fd_);
  ::close(signal_write_fd);
  signal_write_fd = -1;
}

void TSessionEnd::End() {
  if (ended_)
    return;
  if (ui::ProcessingMessages()) {
    // A handler below is still running and lets paints through: save once it has finished, as a
    // close does, so the save sees the window as the handler leaves it.
    QMetaObject::invokeMethod(this, &TSessionEnd::End, Qt::QueuedConnection);
    return;
  }
  ended_ = true;
  ending = 1;  // from here on only a second Ctrl+C ends the process before the save is done
  int code = 0;
  try {
    save_();
  } catch (const std::exception& error) {
    // Nobody is left to answer a box; the session's journal keeps the error stream.
    std::fprintf(stderr, "tarvelon: the numbers could not be saved at the end of the session: %s\n",
                 error.what());
    code = 1;
  }
  QCoreApplication::exit(code);
}

}  // namespace app
