// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAccessibleWidget>

namespace ui {

class TTextBox;

// The accessibility view of a TTextBox: an editable multi-line text with its caret and
// selection. Every query for a range of the text reads only that range (and, for word, line and
// paragraph boundaries and attribute runs, the text around the offset up to the boundary), never
// the whole text.
//
// Offsets are read as Qt's text widgets read them: -1 is the end of the text, -2 the caret. Every
// question answers at once with a range inside the text, start <= end: one about an offset
// outside the text, or about the unit before the first or after the last, gets the empty range at
// the nearer end.
class TTextBoxAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
 public:
  explicit TTextBoxAccessible(TTextBox* box);

  void* interface_cast(QAccessible::InterfaceType type) override;
  QAccessible::State state() const override;
  QString text(QAccessible::Text type) const override;

  void selection(int selection_index, int* start_offset, int* end_offset) const override;
  int selectionCount() const override;
  void addSelection(int start_offset, int end_offset) override;
  void removeSelection(int selection_index) override;
  void setSelection(int selection_index, int start_offset, int end_offset) override;
  int cursorPosition() const override;
  void setCursorPosition(int position) override;
  QString text(int start_offset, int end_offset) const override;
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start_offset,
                           int* end_offset) const override;
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start_offset,
                          int* end_offset) const override;
  QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start_offset,
                       int* end_offset) const override;
  int characterCount() const override;
  QRect characterRect(int offset) const override;
  int offsetAtPoint(const QPoint& point) const override;
  void scrollToSubstring(int start_index, int end_index) override;
  QString attributes(int offset, int* start_offset, int* end_offset) const override;

  void deleteText(int start_offset, int end_offset) override;
  void insertText(int offset, const QString& text) override;
  void replaceText(int start_offset, int end_offset, const QString& text) override;

 private:
  // A unit of the text, [start, end), and where the unit after it starts.
  struct Unit {
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype next = 0;
  };

  TTextBox* Box() const;
  // The text position `offset` names (0 .. the length), or -1 for an offset outside the text.
  qsizetype PositionOf(int offset) const;
  // The unit of the given boundary kind around `at`, a position inside the text.
  Unit UnitAt(qsizetype at, QAccessible::TextBoundaryType type) const;
  // The display line around `at`, as QTextCursor's StartOfLine and EndOfLine find it.
  Unit LineAt(qsizetype at) const;
  // The range's text, with the range told through the two offsets.
  QString Answer(qsizetype start, qsizetype end, int* start_offset, int* end_offset) const;
  // The answer to a question about an offset outside the text: the empty range at the nearer end.
  QString Outside(int offset, int* start_offset, int* end_offset) const;
};

// Makes the TTextBoxAccessible of every TTextBox; installed with the program's other views by
// InstallAccessibilityFactories (ui/accessibility.h).
QAccessibleInterface* TextBoxAccessibleFactory(const QString& class_name, QObject* object);

}  // namespace ui
