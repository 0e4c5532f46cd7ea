// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <exception>
#include <thread>
#include <vector>

#include "uAccessory/form_state_store.h"

// Saves the state of every form while the program runs, exactly as a close would save it at that
// moment (SaveFormsState: the same files, the same bytes, the same rules), so that a crash, a
// kill, a lost display or a power cut costs at most the last moments of typing.
//
// - Changed(): a stored value changed. The save follows once the changes pause for kPauseMs, so
//   a person typing a number is never interrupted by one.
// - Entered(): an entry is complete (Enter). The save follows at once.
// Either way it waits until no handler is running below (one that lets paints through would be
// saved half-way, as a close would). The state is taken on the user-interface thread, which
// costs next to nothing (TakeFormsState shares the texts), and encoded and written by a worker
// thread; a change while a write runs leads to exactly one more save after it, never a queue.
// Files whose bytes would not change are not written, so a save with nothing new writes nothing.
//
// A save that fails (a full disk, a folder made read-only or removed) is reported as a failed
// close reports it, once: at the first pause after the failure or at the next Enter, never in
// the middle of a word. Later failures stay quiet until a save succeeds again; a failed save is
// tried again after kRetryMs. Each run of failures is also said once on the error stream.
//
// A save that keeps the text beside a file the restore could not read (see SaveFormsState) tells
// where, once per session, at the same moments a failure is shown.
//
// StayQuietUntilSaved(): the person was told at start that no save can succeed (no folder the
// program may write); failures are neither shown nor said until a save succeeds.
class TBackgroundSave : public QObject {
 public:
  static constexpr int kPauseMs = 1000;
  static constexpr int kRetryMs = 5000;

  // Saves to the settings file `settings_path` and the side files beside it.
  explicit TBackgroundSave(QString settings_path, QObject* parent = nullptr);
  // Waits for a running write; what is pending is not saved (the close saves it).
  ~TBackgroundSave() override;
  TBackgroundSave(const TBackgroundSave&) = delete;
  TBackgroundSave& operator=(const TBackgroundSave&) = delete;

  void Changed();
  void Entered();
  void StayQuietUntilSaved() { failing_ = true; }

  // The close's save: waits for a running write to end, then saves on this thread and throws as
  // SaveFormsState does. What was pending is covered by it; after a failure the state counts as
  // unsaved, and the saves while running go on (quietly, since the close told the person).
  // Returns what SaveFormsState returns.
  FormsStateWritten SaveNow();

  // Whether a save is pending or being written.
  bool Busy() const;
  // What the saves while running have written so far: files and bytes, and how many saves were
  // written (a save that found every file unchanged counts too).
  FormsStateWritten Written() const { return written_; }
  int Saves() const { return saves_; }
  // How many saves while running failed.
  int Failures() const { return failures_; }

 private:
  void Due();
  void TryStart();
  void Start(FormsStateSave save);
  // The running write's end, posted by the worker; `generation` tells a late post apart.
  void WriteEnded(int generation);
  // Joins the worker and takes its result; false when none was running.
  bool JoinWorker();
  void Succeeded(FormsStateWritten written);
  void Failed(std::exception_ptr error);
  void ShowPendingFailure();

  QString settings_path_;
  QTimer pause_;  // the pause after the last change, or the retry after a failure
  QTimer wait_for_handler_;
  bool dirty_ = false;  // changed since the last save was taken
  bool due_ = false;    // a save is due, and waits for a running write or a running handler
  bool changed_since_take_ = false;
  bool failing_ = false;  // the last save failed
  bool showing_ = false;  // the failure's message box is open
  std::exception_ptr pending_failure_;
  std::vector<KeptCopy> pending_kept_;  // copies beside unread files, to be told
  std::thread worker_;
  int generation_ = 0;
  // Set by the worker, read once it is joined.
  std::exception_ptr worker_error_;
  FormsStateWritten worker_written_;
  FormsStateWritten written_;
  int saves_ = 0;
  int failures_ = 0;
};
