#include "app/display_loss.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QString>
#include <QThread>
#include <QtGlobal>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <utility>

namespace app {
namespace {

// How long the reporting thread waits for the user-interface thread to save.
constexpr int kWaitForSaveMs = 5000;

QtMessageHandler previous_handler = nullptr;
std::function<void()>* save_function = nullptr;
std::atomic<bool> saved{false};

void RunSave() {
  try {
    (*save_function)();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tarvelon: the numbers could not be saved when the display was lost: %s\n",
                 error.what());
  }
}

void SaveOnce() {
  if (!save_function || saved.exchange(true))
    return;
  QCoreApplication* application = QCoreApplication::instance();
  if (!application || QThread::currentThread() == application->thread()) {
    RunSave();
    return;
  }
  // Another thread of Qt's found the connection broken: the save runs where the window lives,
  // unless that thread is stuck waiting for the display, in which case it runs here.
  auto done = std::make_shared<QSemaphore>(0);
  QMetaObject::invokeMethod(
      application,
      [done] {
        RunSave();
        done->release();
      },
      Qt::QueuedConnection);
  if (!done->tryAcquire(1, kWaitForSaveMs))
    RunSave();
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
  saved = false;
  previous_handler = qInstallMessageHandler(OnMessage);
}

TDisplayLoss::~TDisplayLoss() {
  qInstallMessageHandler(previous_handler);
  previous_handler = nullptr;
  delete save_function;
  save_function = nullptr;
}

}  // namespace app
