// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "uAccessory/store_table.h"
#include "uAccessory/unsaved_copies.h"

// The form-state store: the values of the controls of every form of the application, saved to
// the settings file and side files and restored from them, by control kind and name.

// Writes the state of every visible control of every form (but a form named "AboutForm") into
// `file_name` and the side files beside it, in one replacement of `file_name`: a save
// that fails leaves it as it was. After a restore that stopped at an error, the controls it did
// not restore (the one that failed and all after it) write nothing: their stored keys and side
// files stay as they are, so what could not be read is never replaced by defaults. A file whose
// bytes would not change is not written at all. Each file written is synced, and its folder
// after it.
//
// Nothing the person typed is dropped by that rule, though: a visible memo or list box that was
// not restored and holds text writes it to a copy beside its side file instead (".unsaved", see
// unsaved_copies.h), and when the settings file itself could not be read by the restore, the
// whole file the save would have written (every form's section, from nothing, as for a first
// save) goes to a copy beside it. An empty box has nothing to keep and writes no copy.
//
// The same as WriteFormsState(TakeFormsState(file_name)), whose result it returns: the caller
// tells the copies it names (TellKeptCopies) where a box may be shown.
struct FormsStateWritten;
FormsStateWritten SaveFormsState(const QString& file_name);

// A save in two halves, so that the files can be written away from the user-interface thread.
// TakeFormsState runs on that thread and only gathers: the settings file's new bytes (or
// nothing when they would not change) and each side file with its control's text, shared with the
// control rather than copied, so it costs next to nothing however long the text is.
// WriteFormsState runs on any thread, one at a time per folder: it encodes and writes those
// files in the order of a save, side files first, with the errors SaveFormsState raises.
struct FormsStateSave {
  std::vector<SideFileSave> side_files;
  QString settings_path;
  std::optional<std::string> settings_bytes;
  // The settings file could not be read at start: `settings_bytes` go to a copy beside it.
  bool settings_kept_beside = false;
};
FormsStateSave TakeFormsState(const QString& file_name);
// What a write did: the files it replaced and their bytes (copies beside unread files
// included); files that held their bytes already are not counted. `kept`: every copy the save
// holds beside a file it left as it was, written now or holding these bytes already.
struct FormsStateWritten {
  int files = 0;
  std::size_t bytes = 0;
  std::vector<KeptCopy> kept;
};
FormsStateWritten WriteFormsState(FormsStateSave save);

// Whether there is a state to restore: `file_name` exists (a folder of that name too, which the
// restore then reports as unreadable), or a visible memo or list box of some form has a side file
// under its own name (the save writes them before the settings file).
bool FormsStateStored(const QString& file_name);

// The settings file a restore reads: `file_name` when there is a state beside it (see
// FormsStateStored), otherwise `defaults_file_name`, whose state the first save then writes to
// `file_name`. A program installed where the user cannot write keeps the user's state in a
// folder of its own and reads the defaults shipped beside it until then.
QString SettingsToRestore(const QString& file_name, const QString& defaults_file_name);

// Sets the controls of every form from `file_name` and the side files, and begins a new session
// of kept copies (ForgetUnreadFiles). A settings file that exists but cannot be read is
// reported (the error is thrown once the restore is done) and otherwise taken as missing: every
// control is restored as without one, a memo or list box from the side file under its own name,
// and the session's saves keep the settings beside it (see SaveFormsState). A memo or list box
// whose stored ".File" names no side file that exists reads the one under its own name. Without any
// stored state (see FormsStateStored) it only beeps.
// Values are set through the controls' own setters, so change notifications run as for a user's
// edit; a missing or unreadable value leaves the control as it is.
void LoadFormsState(const QString& file_name);
