// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "uAccessory/form_state_store.h"

#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/file_replacement.h"
#include "uAccessory/control_state.h"
#include "uAccessory/file_errors.h"
#include "uAccessory/profile.h"
#include "uAccessory/settings_format.h"
#include "uAccessory/side_files.h"
#include "uAccessory/store_table.h"
#include "ui/form.h"
#include "ui/kinds/list_box.h"
#include "ui/kinds/memo.h"
#include "ui/user_notice.h"

namespace {

// Every component is marked not restored when a restore begins and cleared once it is restored
// (see TControlStates): what a stopped restore never read back, the next save leaves as stored.
void MarkNotRestored(const std::vector<ui::TForm*>& forms) {
  for (const ui::TForm* form : forms) {
    for (int i = 0; i < form->ComponentCount(); ++i) {
      if (QObject* object = form->Component(i).Object)
        TControlStates::Instance().MarkNotRestored(object);
    }
  }
}

bool IsNotRestored(const ui::TComponent& component) {
  return component.Object && TControlStates::Instance().IsNotRestored(component.Object);
}

void MarkRestored(const ui::TComponent& component) {
  if (component.Object)
    TControlStates::Instance().MarkRestored(component.Object);
}

// Whether the settings key `key` is one of the keys the store writes for the component `name`:
// any key a row of the store's table declares, whatever the component's kind.
bool IsKeyOf(QStringView key, const QString& name) {
  for (const StoreRow& row : StoreTable()) {
    for (const char* suffix : row.keys) {
      if (SameProfileName(key, name + QLatin1String(suffix)))
        return true;
    }
  }
  return false;
}

template <typename Kind>
Kind* As(const ui::TComponent& component) {
  return dynamic_cast<Kind*>(component.Object);
}

// Every visible control of a known kind writes its keys, row by row of the store's table; a
// control of several kinds (through derivation) writes for each of them.
void SaveComponent(StoreContext& context, const ui::TComponent& c) {
  const bool visible = IsVisibleControl(c.Object);
  for (const StoreRow& row : StoreTable()) {
    if (row.is(c.Object) && row.save.RunsFor(visible, context.settings_exist))
      row.save.run(context, c);
  }
}

// Every control of a known kind takes its values back, row by row of the same table. The default
// for a missing value is always the control's current one.
void LoadComponent(StoreContext& context, const ui::TComponent& c) {
  if (!c.Object)
    return;
  const bool visible = IsVisibleControl(c.Object);
  for (const StoreRow& row : StoreTable()) {
    if (!row.is(c.Object))
      continue;
    if (row.restore.RunsFor(visible, context.settings_exist))
      row.restore.run(context, c);
    if (row.restore_write_back.RunsFor(visible, context.settings_exist))
      row.restore_write_back.run(context, c);
  }
}

// The folder of the settings file `file_name`, with a trailing '/'.
QString FolderOf(const QString& file_name) {
  return QFileInfo(file_name).absolutePath() + u'/';
}

}  // namespace

bool FormsStateStored(const QString& file_name) {
  // Asked of the file system through the folder, so that a path past the system's limit on a
  // path is found as any other. A folder standing at the settings file's name counts too: the
  // restore reports it as a file it cannot read, and the saves keep their settings beside it.
  if (base::FileExists(LocalPath(file_name)) || base::FolderExists(LocalPath(file_name)))
    return true;
  const QString folder = FolderOf(file_name);
  for (const ui::TForm* form : ui::ApplicationForms()) {
    for (int i = 0; i < form->ComponentCount(); ++i) {
      const ui::TComponent& c = form->Component(i);
      if (!IsVisibleControl(c.Object) || !IsPlainBaseName(c.Name))
        continue;
      if (As<ui::TMemo>(c) && base::FileExists(LocalPath(MemoSideFilePath(folder, c.Name))))
        return true;
      if (As<ui::TListBox>(c) && base::FileExists(LocalPath(ListSideFilePath(folder, c.Name))))
        return true;
    }
  }
  return false;
}

namespace {

// Whether the last restore stopped before it reached any component of the form; its section is
// then left exactly as it stands.
bool NothingRestored(const ui::TForm& form) {
  bool any = false;
  for (int i = 0; i < form.ComponentCount(); ++i) {
    const ui::TComponent& c = form.Component(i);
    if (!c.Object)
      continue;
    if (!IsNotRestored(c))
      return false;
    any = true;
  }
  return any;
}

// What a control that was not restored would save, where its stored keys and side files stay as
// they are: its keys go to a scratch profile that is never written, and each side file with text
// in it is marked to be kept beside the file instead.
void KeepUnrestored(const QString& section, const QString& folder, const ui::TComponent& c,
                    std::vector<SideFileSave>& side_files) {
  TProfileFile scratch;
  scratch.BeginEmptyBatch();
  std::vector<SideFileSave> files;
  StoreContext context{scratch, section, QString(), true, folder, &files};
  SaveComponent(context, c);
  for (SideFileSave& file : files) {
    if (file.text.isEmpty())
      continue;
    file.keep_beside = true;
    side_files.push_back(std::move(file));
  }
}

void SaveForm(TProfileFile& profile, const ui::TForm& form, std::vector<SideFileSave>& side_files) {
  QStringList kept;
  for (int i = 0; i < form.ComponentCount(); ++i) {
    if (IsNotRestored(form.Component(i)))
      kept << form.Component(i).Name;
  }
  profile.EraseSection(form.Name(), [&kept](QStringView key) {
    return std::any_of(kept.begin(), kept.end(),
                       [key](const QString& name) { return IsKeyOf(key, name); });
  });
  // A save writes whether or not a settings file exists yet.
  StoreContext context{profile,    form.Name(), QString(), true, FolderOf(profile.Path()),
                       &side_files};
  for (int i = 0; i < form.ComponentCount(); ++i) {
    if (!IsNotRestored(form.Component(i)))
      SaveComponent(context, form.Component(i));
    else
      KeepUnrestored(form.Name(), context.folder, form.Component(i), side_files);
  }
}

}  // namespace

FormsStateWritten SaveFormsState(const QString& file_name) {
  return WriteFormsState(TakeFormsState(file_name));
}

FormsStateSave TakeFormsState(const QString& file_name) {
  FormsStateSave save;
  save.settings_path = file_name;
  std::vector<ui::TForm*> forms;
  for (ui::TForm* form : ui::ApplicationForms()) {
    if (form->Name() == QStringLiteral("AboutForm"))
      continue;
    if (!NothingRestored(*form)) {
      forms.push_back(form);
      continue;
    }
    // Its section stays as it stands; only the text in its boxes is kept beside their files.
    for (int i = 0; i < form->ComponentCount(); ++i)
      KeepUnrestored(form->Name(), FolderOf(file_name), form->Component(i), save.side_files);
  }
  if (forms.empty())
    return save;
  // The whole save goes to the settings file in one replacement at the end: a save that fails or
  // dies half-way leaves the file as it was, never with a section erased.
  // A settings file the restore could not read is never read or written: the save is built from
  // nothing, as a first save is, and goes to a copy beside it.
  TProfileFile profile(file_name);
  save.settings_kept_beside = WasUnreadAtStart(file_name);
  if (save.settings_kept_beside)
    profile.BeginEmptyBatch();
  else
    profile.BeginBatch();
  for (ui::TForm* form : forms)
    SaveForm(profile, *form, save.side_files);
  save.settings_bytes = profile.TakeBatch();
  return save;
}

FormsStateWritten WriteFormsState(FormsStateSave save) {
  FormsStateWritten written;
  for (SideFileSave& file : save.side_files) {
    const std::string bytes = file.kind == SideFileSave::Kind::kMemo
                                  ? MemoSideFileBytes(file.text, file.encoding)
                                  : SideFileBytes(file.text, file.encoding);
    // The control may be changing its text meanwhile; once encoded, the shared text is let go
    // at once, so that the control's next edit need not copy it.
    file.text = QString();
    if (file.keep_beside) {
      CreateSideFolderFor(file.path);
      const KeptCopy::Kind kind =
          file.kind == SideFileSave::Kind::kMemo ? KeptCopy::Kind::kMemo : KeptCopy::Kind::kList;
      written.kept.push_back({kind, file.path, WriteKeptCopy(file.path, bytes)});
    } else if (WriteSideFileBytesIfChanged(file.path, bytes, file.encoding)) {
      ++written.files;
      written.bytes += bytes.size();
    }
  }
  if (save.settings_bytes && save.settings_kept_beside) {
    written.kept.push_back({KeptCopy::Kind::kSettings, save.settings_path,
                            WriteKeptCopy(save.settings_path, *save.settings_bytes)});
  } else if (save.settings_bytes) {
    WriteProfileBytes(save.settings_path, *save.settings_bytes);
    ++written.files;
    written.bytes += save.settings_bytes->size();
  }
  return written;
}

QString SettingsToRestore(const QString& file_name, const QString& defaults_file_name) {
  return FormsStateStored(file_name) ? file_name : defaults_file_name;
}

void LoadFormsState(const QString& file_name) {
  ForgetUnreadFiles();
  if (!FormsStateStored(file_name)) {
    ui::Beep();
    return;
  }
  bool settings_exist = base::FileExists(LocalPath(file_name));
  const std::vector<ui::TForm*> forms = ui::ApplicationForms();
  MarkNotRestored(forms);
  // The file is read once: its lines for the keys, its raw text for the stored lists.
  std::optional<std::string> bytes;
  QString raw;
  std::exception_ptr unread_settings;
  try {
    bytes = ReadSideFileBytes(file_name);
    if (bytes)
      raw = RawSettingsText(*bytes);
  } catch (const std::runtime_error&) {
    unread_settings = std::current_exception();
  }
  TProfileFile profile(file_name);
  if (unread_settings) {
    // Restored as without a settings file, from a profile that reads as empty and is never
    // written; the session's saves leave the file alone.
    MarkUnreadAtStart(file_name);
    settings_exist = false;
    profile.BeginEmptyBatch();
  } else {
    // Parsed once for the whole restore; every key is looked up in it.
    profile.HoldReading(std::move(bytes));
  }
  for (ui::TForm* form : forms) {
    StoreContext context{profile, form->Name(), raw, settings_exist, FolderOf(file_name)};
    for (int i = 0; i < form->ComponentCount(); ++i) {
      LoadComponent(context, form->Component(i));
      MarkRestored(form->Component(i));
    }
  }
  if (unread_settings) {
    profile.TakeBatch();
    std::rethrow_exception(unread_settings);
  }
  profile.Close();
}
