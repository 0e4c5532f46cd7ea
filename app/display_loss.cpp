// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/display_loss.h"

#include <QCoreApplication>
#include <QString>
#include <QThread>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <utility>

namespace app {
namespace {

// How long the reporting thread waits for the user-interface thread to save.
constexpr std::chrono::milliseconds kWaitForSave(5000);

QtMessageHandler previous_handler = nullptr;
std::function<void()>* save_function = nullptr;
// The save runs once, on whichever thread comes to it first. Qt ends the process as soon as the
// handler returns on any thread that saw the break, so every such thread waits until it is done.
std::mutex save_mutex;
std::condition_variable save_finished;
bool save_done = false;  // guarded by save_mutex
std::atomic<bool> save_posted{false};
thread_local bool saving_here = false;

void RunSave() {
  try {
    (*save_function)();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tarvelon: the numbers could not be saved when the display was lost: %s\n",
                 error.what());
  }
}

void SaveUnlessDone() {
  if (saving_here)  // the save itself met the broken connection again
    return;
  const std::lock_guard<std::mutex> lock(save_mutex);
  if (save_done || !save_function)
    return;
  saving_here = true;
  RunSave();
  saving_here = false;
  save_done = true;
  save_finished.notify_all();
}

void SaveOnce() {
  if (!save_function)
    return;
  QCoreApplication* application = QCoreApplication::instance();
  if (!application || QThread::currentThread() == application->thread()) {
    SaveUnlessDone();
    return;
  }
  // Another thread of Qt's found the connection broken: the save runs where the window lives,
  // unless that thread does not come to it in time (stuck waiting for the display), then here.
  if (!save_posted.exchange(true))
    QMetaObject::invokeMethod(
        application, [] { SaveUnlessDone(); }, Qt::QueuedConnection);
  std::unique_lock<std::mutex> lock(save_mutex);
  if (save_finished.wait_for(lock, kWaitForSave, [] { return save_done; }))
    return;
  lock.unlock();
  SaveUnlessDone();
}

void OnMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (previous_handler)
    previous_handler(type, context, message);
  if (SaysDisplayConnectionBroke(message.toUtf8().constData()))
    SaveOnce();
}

}  // namespace

bool SaysDisplayConnectionBroke(const char* message) {
  return std::strncmp(message, "The X11 connection broke", 24) == 0 ||
         std::strncmp(message, "The Wayland connection broke", 28) == 0 ||
         std::strncmp(message, "The Wayland connection experienced a fatal error", 48) == 0;
}

TDisplayLoss::TDisplayLoss(std::function<void()> save) {
  save_function = new std::function<void()>(std::move(save));
  save_done = false;
  save_posted = false;
  previous_handler = qInstallMessageHandler(OnMessage);
}

TDisplayLoss::~TDisplayLoss() {
  qInstallMessageHandler(previous_handler);
  previous_handler = nullptr;
  delete save_function;
  save_function = nullptr;
}

}  // namespace app
