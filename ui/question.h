// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace ui {

// A question the program asks before it goes on: a modal box with the application's title, the
// question's text and two buttons. The real implementation shows the box and waits; tests
// install a recorder that notes the question and gives a fixed answer, so that nothing blocks.

enum class Answer {
  kAccept,   // the first button, which does what the question offers
  kDecline,  // the second button, Escape, or the box closed any other way
};

class TQuestion {
 public:
  virtual ~TQuestion() = default;
  // Asks `text` with the buttons `accept` and `decline`. Declining is the default: Enter on a
  // box that has just come up must not start what the person did not read.
  virtual Answer Ask(const QString& text, const QString& accept, const QString& decline) = 0;
};

// For tests: installs `question` (not owned) for the rest of the process; nullptr restores the
// real box. The program itself always uses the real one.
void InstallQuestionForTesting(TQuestion* question);

// Asks through the installed question, or the real box.
Answer Ask(const QString& text, const QString& accept, const QString& decline);

}  // namespace ui
