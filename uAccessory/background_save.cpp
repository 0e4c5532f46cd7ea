// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "uAccessory/background_save.h"

#include <cstdio>
#include <stdexcept>
#include <utility>

#include "ui/pending_messages.h"
#include "ui/user_notice.h"

namespace {

// How soon a due save looks again whether the handler it waits for has finished.
constexpr int kHandlerPollMs = 20;

void SayOnErrorStream(std::exception_ptr error) {
  try {
    std::rethrow_exception(std::move(error));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tarvelon: the numbers could not be saved: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "tarvelon: the numbers could not be saved\n");
  }
}

}  // namespace

TBackgroundSave::TBackgroundSave(QString settings_path, QObject* parent)
    : QObject(parent), settings_path_(std::move(settings_path)) {
  pause_.setSingleShot(true);
  connect(&pause_, &QTimer::timeout, this, &TBackgroundSave::Due);
  wait_for_handler_.setSingleShot(true);
  wait_for_handler_.setInterval(kHandlerPollMs);
  connect(&wait_for_handler_, &QTimer::timeout, this, &TBackgroundSave::TryStart);
}

TBackgroundSave::~TBackgroundSave() {
  if (worker_.joinable())
    worker_.join();
}

void TBackgroundSave::Changed() {
  dirty_ = true;
  changed_since_take_ = true;
  pause_.start(kPauseMs);
}

void TBackgroundSave::Entered() {
  dirty_ = true;
  changed_since_take_ = true;
  pause_.stop();
  // Queued: the Enter's handler is still running and finishes its own writes first.
  QMetaObject::invokeMethod(this, &TBackgroundSave::Due, Qt::QueuedConnection);
}

bool TBackgroundSave::Busy() const {
  return dirty_ || due_ || worker_.joinable();
}

void TBackgroundSave::Due() {
  due_ = true;
  TryStart();
}

void TBackgroundSave::TryStart() {
  if (!due_ || showing_ || worker_.joinable())
    return;  // the running write's end tries again
  if (ui::ProcessingMessages()) {
    // A handler below lets paints through: the state is half-way; save once it has finished.
    wait_for_handler_.start();
    return;
  }
  // A pause, or an Enter: the moment a failure may be shown without cutting into a word. While
  // its box is open no save starts; this one goes on once it is closed.
  ShowPendingFailure();
  due_ = false;
  if (!dirty_)
    return;
  dirty_ = false;
  changed_since_take_ = false;
  FormsStateSave save;
  try {
    save = TakeFormsState(settings_path_);
  } catch (...) {
    dirty_ = true;
    Failed(std::current_exception());
    return;
  }
  Start(std::move(save));
}

void TBackgroundSave::Start(FormsStateSave save) {
  const int generation = ++generation_;
  worker_error_ = nullptr;
  worker_written_ = {};
  worker_ = std::thread([this, generation, save = std::move(save)]() mutable {
    try {
      worker_written_ = WriteFormsState(std::move(save));
    } catch (...) {
      worker_error_ = std::current_exception();
    }
    QMetaObject::invokeMethod(
        this, [this, generation] { WriteEnded(generation); }, Qt::QueuedConnection);
  });
}

void TBackgroundSave::WriteEnded(int generation) {
  if (generation != generation_ || !JoinWorker())
    return;  // SaveNow took this write's result already
  TryStart();
}

bool TBackgroundSave::JoinWorker() {
  if (!worker_.joinable())
    return false;
  worker_.join();
  if (worker_error_) {
    dirty_ = true;  // what it should have written is still unsaved
    Failed(std::exchange(worker_error_, nullptr));
  } else {
    Succeeded(worker_written_);
  }
  return true;
}

void TBackgroundSave::Succeeded(FormsStateWritten written) {
  failing_ = false;
  pending_failure_ = nullptr;
  ++saves_;
  written_.files += written.files;
  written_.bytes += written.bytes;
  pending_kept_.insert(pending_kept_.end(), written.kept.begin(), written.kept.end());
  // Told now when the person has not typed since the save was taken; otherwise at the pause.
  if (!changed_since_take_)
    ShowPendingFailure();
}

void TBackgroundSave::Failed(std::exception_ptr error) {
  ++failures_;
  if (!pause_.isActive())
    pause_.start(kRetryMs);
  if (failing_)
    return;
  failing_ = true;
  SayOnErrorStream(error);
  pending_failure_ = std::move(error);
  // Shown now when the person has not typed since the save was taken; otherwise at the pause.
  if (!changed_since_take_)
    ShowPendingFailure();
}

void TBackgroundSave::ShowPendingFailure() {
  if (showing_)
    return;
  if (!pending_kept_.empty()) {
    showing_ = true;
    TellKeptCopies(std::exchange(pending_kept_, {}));
    showing_ = false;
  }
  if (!pending_failure_)
    return;
  showing_ = true;
  try {
    std::rethrow_exception(std::exchange(pending_failure_, nullptr));
  } catch (const std::exception& error) {
    ui::ReportError(error);
  } catch (...) {
    ui::ReportError(std::runtime_error("Unknown error"));
  }
  showing_ = false;
}

FormsStateWritten TBackgroundSave::SaveNow() {
  pause_.stop();
  wait_for_handler_.stop();
  due_ = false;
  ++generation_;  // a posted end of the write joined here is stale
  if (worker_.joinable()) {
    worker_.join();
    if (worker_error_)
      failing_ = true;  // the close's own save reports what is still wrong
    worker_error_ = nullptr;
  }
  pending_failure_ = nullptr;
  pending_kept_.clear();  // the close's save tells what is still untold
  dirty_ = false;
  changed_since_take_ = false;
  FormsStateWritten written;
  try {
    written = SaveFormsState(settings_path_);
  } catch (...) {
    // The close told the person; the saves while running go on quietly until one succeeds.
    dirty_ = true;
    failing_ = true;
    pause_.start(kRetryMs);
    throw;
  }
  failing_ = false;
  return written;
}
