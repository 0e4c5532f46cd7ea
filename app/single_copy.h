// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace app {

// What a later start hands to the running copy so that the desktop lets its window come to the
// front: desktops give the focus to a program only on the say-so of the launch that the user
// asked for. A Wayland compositor's activation token and an X11 launcher's startup id; each
// empty when the start was given none.
struct ActivationTokens {
  QByteArray xdg_activation_token;
  QByteArray desktop_startup_id;

  // The tokens this process was started with. Read them before the application object exists:
  // Qt's X11 platform takes DESKTOP_STARTUP_ID out of the environment when it starts.
  static ActivationTokens FromEnvironment();
  bool operator==(const ActivationTokens&) const = default;
};

// Keeps one copy of the program running per data folder, so that two copies never save over
// each other's numbers. The copy that holds the lock file in the folder listens on a local
// socket named after the folder; a later start with the same folder asks it to bring its window
// to the front and then ends without touching any file.
//
// A lock file found in the folder is judged by what it says and by whether a process on this
// machine holds it (QLockFile keeps an flock on its file for as long as it holds the lock):
// - held by a living copy on this machine: that copy is asked to come to the front; when it
//   cannot be reached, the person is told that Tarvelon already runs for the folder (and the
//   error stream names the process id), and the start ends;
// - left by a copy of this machine that is gone (QLockFile's own judgement, or no process holds
//   it), empty, or unreadable as a lock (a power cut, a damaged file): it protects nothing and is
//   taken over;
// - written on another machine (a folder on a removable or shared drive): this machine cannot
//   tell whether that copy still runs, so the person is asked, with the machine's name and the
//   time the lock was written, whether to take it over and start or to quit, writing nothing.
// When no lock can be made at all (a full disk, a folder the user cannot write), a copy whose
// lock or socket is there is deferred to; otherwise the program runs without a lock, says why on
// the error stream, and still listens, so that later starts defer to it.
class SingleCopy {
 public:
  // `dataFolder` is the folder whose files the program reads and writes.
  explicit SingleCopy(const QString& dataFolder);
  SingleCopy(const SingleCopy&) = delete;
  SingleCopy& operator=(const SingleCopy&) = delete;

  // What Claim found.
  enum class Claim {
    kFirst,        // this copy holds the folder now, or runs without a lock that cannot be made
    kAskedOther,   // another copy holds it and was asked to come to the front
    kOtherSilent,  // another copy holds it but could not be reached; the person was told
    kDeclined,     // another machine's lock, and the person chose not to start
  };
  // Takes the folder's lock, or asks the copy that holds it to come to the front, handing it
  // `tokens`. Only a copy of the same user is asked: another user's socket of the same name is
  // never spoken to. Messages and the question go through ui/, before any window exists.
  Claim Take(const ActivationTokens& tokens = {});

  // Once the copy that holds the folder has its window: brings `window` (not owned; it may go
  // away first) to the front whenever a later start asks. The copy listens from the moment Take
  // answered kFirst; a request that came before the window is answered now.
  void BringForwardOnRequest(QWidget* window);

  // The local server name of a folder: a hash of its canonical path, so that copies in different
  // folders never meet and the name stays short whatever the folder's length. It lies in
  // $XDG_RUNTIME_DIR, which only the user may enter, when that is set; otherwise it is a bare
  // name, which Qt puts in the temporary folder that all users share.
  static QString ServerName(const QString& dataFolder);
  // The lock file's name inside the data folder.
  static QString LockFileName();

 private:
  // Listens for later starts under the folder's server name.
  void Listen();
  void OnConnection();
  void BringForward(const ActivationTokens& tokens);
  // Tries to reach the copy behind the folder's socket for `patienceMs` (at least once).
  bool AskOtherToComeToFront(const ActivationTokens& tokens, int patienceMs) const;
  // The start when the lock file is there and not ours.
  std::optional<Claim> JudgeLeftLock(const ActivationTokens& tokens);
  // The start when no lock file can be made; `why` says what the lock file reported.
  Claim WithoutLock(const ActivationTokens& tokens, const QString& why);
  // Tells the person that a copy of this machine runs for the folder but cannot be reached.
  Claim TellUnreachable(qint64 pid) const;

  QString folder_;        // as Qt's file classes can take it
  QString shown_folder_;  // as a person reads it, in messages
  QString lock_path_;
  QString server_name_;
  QLockFile lock_;
  std::optional<ActivationTokens> pending_;  // the last request that came before the window
  QLocalServer server_;
  QPointer<QWidget> window_;
};

// For tests of the built program: when TARVELON_TEST_START_ANSWER is "accept" or "decline", the
// messages and the question of the start (Take) are written to the error stream instead of
// being shown, and the question is answered so; nothing is installed otherwise. Only the start
// uses it: main() drops it before the main window exists.
std::shared_ptr<void> ScriptStartNoticesFromEnvironment();

// Un-minimises, raises and activates `window`, with the tokens of the start that asked for it.
void BringToFront(QWidget* window, const ActivationTokens& tokens = {});

}  // namespace app
