// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <string_view>
#include <vector>

// Copies kept beside files that a restore could not read.
//
// A file that exists but could not be read when the window's state was restored (no permission,
// a symbolic link, a named pipe, a folder of its name) is never written by a later save: what it
// holds is unknown, and replacing it could lose it. What the save would have written there is
// kept beside it instead, under "<file>.unsaved", or ".unsaved.2", ".unsaved.3" and on when that
// name is taken: a copy that already exists, kept by an earlier session or put there by anyone,
// is never replaced. Each copy is written whole, synced and only then given its name, without
// replacing anything (a temporary file renamed with RENAME_NOREPLACE, or linked where the file
// system cannot do that), so it is complete or absent, never half-written.
//
// A session (from one restore to the next) picks a copy's name once, at its first write, and
// every later save of that session replaces that same copy: saving while running leaves one copy
// per file, holding the latest state. Each copy is told to the person once per session.

// The settings file `path` could not be read by the restore that began this session; the saves
// of the session keep its values beside it. Safe on any thread.
void MarkUnreadAtStart(const QString& path);
bool WasUnreadAtStart(const QString& path);

// Begins a new session: forgets what the last one marked and the names its copies took.
void ForgetUnreadFiles();

// Writes `bytes` as the session's copy beside `path`, choosing its name at the first write, and
// returns that name. A copy that already holds these bytes is not written again. Throws
// "Cannot create file "<copy>". <reason>". Safe on any thread.
QString WriteKeptCopy(const QString& path, std::string_view bytes);

// A copy a save wrote: `path` was left as it was, and `copy` holds what it would have held.
struct KeptCopy {
  enum class Kind { kSettings, kMemo, kList };
  Kind kind = Kind::kSettings;
  QString path;
  QString copy;
};

// Says where each copy lies (ui::ShowMessage), once per session and copy: a copy told before is
// passed over. Runs on the user-interface thread.
void TellKeptCopies(const std::vector<KeptCopy>& copies);
