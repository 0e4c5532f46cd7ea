// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/user_notice.h"

#include <QApplication>
#include <QDialog>

#include <memory>

#include "ui/message_box.h"
#include "ui/ui_internal.h"

namespace ui {
namespace {

class RealUserNotice final : public TUserNotice {
 public:
  void Beep() override { QApplication::beep(); }

  void ShowMessage(const QString& text) override { ShowModal(MessageKind::kMessage, text); }
  void ShowError(const QString& text) override { ShowModal(MessageKind::kError, text); }

 private:
  // Blocks in exec() until the user closes the box; the unique_ptr deletes the dialog once exec
  // returns.
  static void ShowModal(MessageKind kind, const QString& text) {
    const std::unique_ptr<QDialog> box = MakeMessageBox(kind, text);
    box->setWindowModality(Qt::ApplicationModal);
    box->exec();
  }
};

// A function-local static returned by reference, so the installing function and CurrentUserNotice
// read and write one shared pointer.
TUserNotice*& Installed() {
  static TUserNotice* installed = nullptr;
  return installed;
}

}  // namespace

TUserNotice& CurrentUserNotice() {
  // Built on first use; it is returned whenever no notice is installed.
  static RealUserNotice real;
  TUserNotice* installed = Installed();
  return installed ? *installed : real;
}

void InstallUserNoticeForTesting(TUserNotice* notice) {
  Installed() = notice;
}

void Beep() {
  CurrentUserNotice().Beep();
}

void ShowMessage(const QString& text) {
  CurrentUserNotice().ShowMessage(text);
}

QString ErrorReportText(const QString& message) {
  // Compares the last UTF-16 unit: "Disk full" becomes "Disk full.", while "Done!" ('!' is below
  // '.') and "Ready." stay as they are. An empty message stays empty.
  if (!message.isEmpty() && message.back() > QChar(u'.'))
    return message + u'.';
  return message;
}

void ReportError(const std::exception& error) {
  // The error's what() text is read as UTF-8.
  CurrentUserNotice().ShowError(ErrorReportText(QString::fromUtf8(error.what())));
}

}  // namespace ui
