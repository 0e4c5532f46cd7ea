// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QFile>

#include "app/display_loss.h"
#include "app/qt_translations.h"
#include "app/session_end.h"
#include "app/single_copy.h"
#include "base/data_folder.h"
#include "base/large_buffers.h"
#include "base/qt_text.h"
#include "main/main.h"
#include "ui/accessibility.h"
#include "ui/application.h"

int main(int argc, char** argv) {
  base::ReturnLargeBuffersWhenFreed();
  // Taken before the application object exists, which may remove them from the environment.
  const app::ActivationTokens tokens = app::ActivationTokens::FromEnvironment();
  ui::TApplication application(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Tarvelon"));
  app::InstallQtTranslations();
  // One copy per data folder (the program folder, or the user's own folder when the program
  // folder is not writable): a later start brings the running window forward, or says why it
  // does not start, and ends with code 0 (it did what was asked: the folder's copy runs, or the
  // person chose not to start one).
  app::SingleCopy copy(base::PathFromBytes(base::DataFolder()));
  {
    const std::shared_ptr<void> scripted = app::ScriptStartNoticesFromEnvironment();
    if (copy.Take(tokens) != app::SingleCopy::Claim::kFirst)
      return 0;
  }
  ui::InstallAccessibilityFactories();
  mainForm = new TmainForm;
  mainForm->StartSavingWhileRunning();
  const app::TSessionEnd session_end([] { mainForm->FormClose(); });
  const app::TDisplayLoss display_loss([] { mainForm->FormClose(); });
  copy.BringForwardOnRequest(mainForm);
  mainForm->show();
  const int code = QCoreApplication::exec();
  delete mainForm;
  mainForm = nullptr;
  return code;
}
