#pragma once

#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "uAccessory/store_table.h"

// The form-state store: the values of the controls of every form of the application, saved to
// the settings file and side files and restored from them, by control kind and name.

// Writes the state of every visible control of every form (but a form named "AboutForm") into
// `file_name` and the side files beside it, in one replacement of `file_name`: a save
// that fails leaves it as it was. After a restore that stopped at an error, the controls it did
// not restore (the one that failed and all after it) write nothing: their stored keys and side
// files stay as they are, so what could not be read is never replaced by defaults. A file whose
// bytes would not change is not written at all. Each file written is synced, and its folder
// after it. The same as WriteFormsState(TakeFormsState(file_name)).
void SaveFormsState(const QString& file_name);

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
};
FormsStateSave TakeFormsState(const QString& file_name);
// What a write did: the files it replaced and their bytes; files that held their bytes already
// are not counted.
struct FormsStateWritten {
  int files = 0;
  std::size_t bytes = 0;
};
FormsStateWritten WriteFormsState(FormsStateSave save);

// Whether there is a state to restore: `file_name` exists, or a visible memo or list box of some
// form has a side file under its own name (the save writes them before the settings file).
bool FormsStateStored(const QString& file_name);

// The settings file a restore reads: `file_name` when there is a state beside it (see
// FormsStateStored), otherwise `defaults_file_name`, whose state the first save then writes to
// `file_name`. A program installed where the user cannot write keeps the user's state in a
// folder of its own and reads the defaults shipped beside it until then.
QString SettingsToRestore(const QString& file_name, const QString& defaults_file_name);

// Sets the controls of every form from `file_name` and the side files. A memo or list box whose
// stored ".File" names no side file that exists reads the one under its own name. Without any
// stored state (see FormsStateStored) it only beeps.
// Values are set through the controls' own setters, so change notifications run as for a user's
// edit; a missing or unreadable value leaves the control as it is.
void LoadFormsState(const QString& file_name);
