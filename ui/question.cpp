// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/question.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace ui {
namespace {

class RealQuestion final : public TQuestion {
 public:
  Answer Ask(const QString& text, const QString& accept, const QString& decline) override {
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text);
    QPushButton* const accept_button = box.addButton(accept, QMessageBox::AcceptRole);
    QPushButton* const decline_button = box.addButton(decline, QMessageBox::RejectRole);
    // Enter and Escape both choose the decline button, so a stray key never accepts.
    box.setDefaultButton(decline_button);
    box.setEscapeButton(decline_button);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    // Any way of closing other than the accept button counts as a decline.
    return box.clickedButton() == accept_button ? Answer::kAccept : Answer::kDecline;
  }
};

TQuestion*& Installed() {
  static TQuestion* installed = nullptr;
  return installed;
}

}  // namespace

// Passing nullptr brings back the real message box.
void InstallQuestionForTesting(TQuestion* question) {
  Installed() = question;
}

Answer Ask(const QString& text, const QString& accept, const QString& decline) {
  static RealQuestion real;
  TQuestion* const installed = Installed();
  // The installed question, when there is one, answers in place of the real box.
  return (installed ? *installed : real).Ask(text, accept, decline);
}

}  // namespace ui
