// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <memory>
#include <vector>

#include "main/walk_reader.h"
#include "uAccessory/background_save.h"
#include "ui/chart/chart.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/kinds/check_radio.h"
#include "ui/kinds/list_box.h"
#include "ui/kinds/memo.h"
#include "ui/kinds/spin_edit.h"

// The main window: the number box, the points-per-page box and the chart of the walk.
class TmainForm : public ui::TForm {
 public:
  explicit TmainForm(QWidget* parent = nullptr);

  // Controls, in declaration order.
  ui::TGroupBox* GroupBox1;
  ui::TButton* Show_Btn;
  ui::TMemo* Numbers_Memo;
  ui::TSpinEdit* DotsPerPage_SE;
  ui::TLabel* Label1;
  ui::TGroupBox* LogGroupBox;
  ui::TRichEdit* Log;
  ui::TCheckBox* Debug_CheckBox;
  ui::TBitBtn* ClearLogBitBtn;
  ui::TBitBtn* SaveLogBitBtn;
  ui::TListBox* UserAgentListBox;
  ui::TChart* Chart1;
  ui::TPointSeries* Series1;
  ui::TTimer* Timer1;

  // Saves the window's state also while it runs: after every Enter, and once the person pauses
  // after any other change of a stored value (see TBackgroundSave). Without it, the state is
  // saved only by FormClose. Called once, after the window is built.
  void StartSavingWhileRunning();
  // The saves while running, once started; nullptr before.
  TBackgroundSave* SavingWhileRunning() const { return saving_while_running_.get(); }

  // Event handlers.
  void Show_BtnClick();
  void Chart1AfterDraw();
  // Restores the state. When no folder takes the program's files (see SayNoWritableFolder), it
  // says so first, once.
  void FormCreate();
  // Saves the state and always returns true: a save that fails throws instead of returning. The
  // callers decide what a throw means: closeEvent runs this guarded and keeps the window open when
  // it throws; the end of a session and the loss of the display catch it and report it. A copy
  // kept beside a file not read at start is said on the error stream (see SaveFormsState).
  bool FormClose();
  void Numbers_MemoKeyDown(int& key, Qt::KeyboardModifiers shift);
  void DotsPerPage_SEChange();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CreateControls();
  void ConfigureChart();
  void PlaceControls();

  void AddZeroLine();
  void ScrollMemoToEnd(ui::TMemo* memo);
  void BuildWalk(bool silent);
  // The whole reading, for a text the walk reader does not cover.
  void ReadWholeWalk(bool silent);
  // The settings file in the data folder, where the state is saved and first looked for; the
  // working directory plays no part.
  static QString SettingsPath();
  // The settings file beside the program: the defaults restored while the data folder, apart
  // from the program folder, holds no state yet.
  static QString DefaultSettingsPath();
  // Whether the data folder takes files; when it does not (a read-only program folder and a
  // per-user folder that cannot be written or created), tells the person once, naming the folders
  // it tried, and returns false. The window works on; every save fails until one is writable.
  static bool SayNoWritableFolder();

  // Reads the walk again from where the list changed, keeping Series1's points before it.
  TWalkReader walk_reader_;
  std::unique_ptr<TBackgroundSave> saving_while_running_;
  // The start found no folder it may write: the person was told, so the saves while running
  // stay quiet about failing.
  bool no_writable_folder_ = false;
  // The copies beside unread files that the last FormClose wrote, for closeEvent to tell.
  std::vector<KeptCopy> kept_to_tell_;
};

// The one main window, created at start-up.
extern TmainForm* mainForm;
