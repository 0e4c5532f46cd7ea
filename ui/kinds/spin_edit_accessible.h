// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAccessible>
#include <QAccessibleInterface>

class QObject;

namespace ui {

// Makes the accessibility view of every TSpinEdit: a spin box with the box's value, range and
// step, and its text to read and edit. Installed with the program's other views by
// InstallAccessibilityFactories (ui/accessibility.h).
QAccessibleInterface* SpinEditAccessibleFactory(const QString& class_name, QObject* object);

// While it lives, the moves of `box`'s text selection and caret are not told to assistive
// technology; every other event, of the box or of anything else, is told as ever (to the update
// handler installed before, or to the platform's accessibility when there is none).
//
// A line edit selects its whole text when Tab brings the focus to it, and deselects it when the
// focus leaves; a QSpinBox does the same in its inner line edit, whose events a screen reader
// does not voice for the focused spin box. Told for TSpinEdit itself, which is that line edit,
// the select-all is read out as "selected" before the box's name and the deselect as
// "unselected" after it; TSpinEdit therefore holds one of these around the two. Later
// selections, made by the user with the keys or the mouse, are told as ever.
//
// Meant for the GUI thread and for the length of one call: the update handler is global. Nested
// ones each restore what they found.
class QuietTextSelection {
 public:
  explicit QuietTextSelection(const QObject* box);
  ~QuietTextSelection();
  QuietTextSelection(const QuietTextSelection&) = delete;
  QuietTextSelection& operator=(const QuietTextSelection&) = delete;

 private:
  static void Filter(QAccessibleEvent* event);
  static void PassOn(QAccessibleEvent* event);

  const QObject* outer_box_;
  QAccessible::UpdateHandler outer_handler_;
};

}  // namespace ui
