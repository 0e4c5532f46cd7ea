// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/textbox/text_box_accessible.h"

#include <QScrollBar>

#include <algorithm>

#include "ui/textbox/text_box.h"

namespace ui {

TTextBoxAccessible::TTextBoxAccessible(TTextBox* box)
    : QAccessibleWidget(box, QAccessible::EditableText) {}

TTextBox* TTextBoxAccessible::Box() const {
  return static_cast<TTextBox*>(widget());
}

void* TTextBoxAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TextInterface)
    return static_cast<QAccessibleTextInterface*>(this);
  if (type == QAccessible::EditableTextInterface)
    return static_cast<QAccessibleEditableTextInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

QAccessible::State TTextBoxAccessible::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  state.editable = true;
  state.multiLine = true;
  state.selectableText = true;
  state.focusable = true;
  return state;
}

QString TTextBoxAccessible::text(QAccessible::Text type) const {
  if (type == QAccessible::Value)
    return Box()->PlainText();
  return QAccessibleWidget::text(type);
}

void TTextBoxAccessible::selection(int selection_index, int* start_offset, int* end_offset) const {
  *start_offset = *end_offset = 0;
  if (selection_index != 0 || Box()->SelectionStart() == Box()->SelectionEnd())
    return;
  *start_offset = static_cast<int>(Box()->SelectionStart());
  *end_offset = static_cast<int>(Box()->SelectionEnd());
}

int TTextBoxAccessible::selectionCount() const {
  return Box()->SelectionStart() == Box()->SelectionEnd() ? 0 : 1;
}

void TTextBoxAccessible::addSelection(int start_offset, int end_offset) {
  setSelection(0, start_offset, end_offset);
}

void TTextBoxAccessible::removeSelection(int selection_index) {
  if (selection_index == 0)
    Box()->Buffer().MoveCaret(Box()->CaretPosition(), false);
}

void TTextBoxAccessible::setSelection(int selection_index, int start_offset, int end_offset) {
  if (selection_index != 0)
    return;
  Box()->Buffer().Select(start_offset, end_offset);
}

int TTextBoxAccessible::cursorPosition() const {
  return static_cast<int>(Box()->CaretPosition());
}

void TTextBoxAccessible::setCursorPosition(int position) {
  Box()->SetCaret(position);
}

QString TTextBoxAccessible::text(int start_offset, int end_offset) const {
  const QString& all = Box()->PlainText();
  const qsizetype from = std::clamp<qsizetype>(start_offset, 0, all.size());
  const qsizetype to = std::clamp<qsizetype>(end_offset, from, all.size());
  return all.mid(from, to - from);
}

int TTextBoxAccessible::characterCount() const {
  return static_cast<int>(Box()->Length());
}

qsizetype TTextBoxAccessible::PositionOf(int offset) const {
  const qsizetype length = Box()->Length();
  if (offset == -1)
    return length;
  if (offset == -2)
    return Box()->CaretPosition();
  return offset >= 0 && offset <= length ? offset : -1;
}

TTextBoxAccessible::Unit TTextBoxAccessible::UnitAt(qsizetype at,
                                                    QAccessible::TextBoundaryType type) const {
  const QString& all = Box()->PlainText();
  const qsizetype size = all.size();
  Unit unit{at, at, at};
  switch (type) {
    case QAccessible::CharBoundary:
      unit.end = Box()->Buffer().Next(at, TTextBuffer::Unit::kCharacter);
      break;
    case QAccessible::WordBoundary:
      // A line break is a unit of its own: the word before it ends there, and the unit after
      // that word must not be that word again.
      if (at < size && all[at] == u'\n') {
        unit.end = at + 1;
        break;
      }
      // A word with the spaces after it, as Qt's text widgets report it.
      unit.start = Box()->Buffer().WordAt(at).first;
      unit.end = Box()->Buffer().Next(unit.start, TTextBuffer::Unit::kWord);
      if (unit.start == unit.end && unit.end < size)
        ++unit.end;
      break;
    case QAccessible::LineBoundary:
      return LineAt(at);
    case QAccessible::SentenceBoundary:
    case QAccessible::ParagraphBoundary:
      // The paragraph with its line break.
      unit.start = at > 0 ? all.lastIndexOf(u'\n', at - 1) + 1 : 0;
      unit.end = all.indexOf(u'\n', at);
      unit.end = unit.end < 0 ? size : unit.end + 1;
      break;
    case QAccessible::NoBoundary:
      unit.start = 0;
      unit.end = size;
      break;
  }
  unit.next = unit.end;
  return unit;
}

TTextBoxAccessible::Unit TTextBoxAccessible::LineAt(qsizetype at) const {
  // A display line ends before its line break; a line that wraps ends before the space it wraps
  // at (one space, where several hang past the width), as QTextCursor's EndOfLine puts it. A
  // screen reader measures a line's extent up to and with the character at its end, which is
  // then still on the line. A line cut inside a long word ends where the next one starts.
  // The line count first: it lays out a box not shown yet, so that every answer below comes
  // from one wrap, for the box's own size.
  const int lines = Box()->DisplayLines();
  const QString& all = Box()->PlainText();
  const int line = Box()->LineOfPosition(at);
  Unit unit;
  unit.start = Box()->LineStart(line);
  unit.end = Box()->LineEnd(line);
  const bool wraps = line + 1 < lines && unit.end == Box()->LineStart(line + 1);
  if (wraps && unit.end > unit.start && all[unit.end - 1].isSpace())
    --unit.end;
  unit.next = line + 1 < lines ? Box()->LineStart(line + 1) : all.size();
  return unit;
}

QString TTextBoxAccessible::Answer(qsizetype start, qsizetype end, int* start_offset,
                                   int* end_offset) const {
  *start_offset = static_cast<int>(start);
  *end_offset = static_cast<int>(end);
  return text(*start_offset, *end_offset);
}

QString TTextBoxAccessible::Outside(int offset, int* start_offset, int* end_offset) const {
  const qsizetype edge = offset < 0 ? 0 : Box()->Length();
  return Answer(edge, edge, start_offset, end_offset);
}

QString TTextBoxAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType type,
                                         int* start_offset, int* end_offset) const {
  const qsizetype at = PositionOf(offset);
  if (at < 0)
    return Outside(offset, start_offset, end_offset);
  const Unit unit = UnitAt(at, type);
  return Answer(unit.start, unit.end, start_offset, end_offset);
}

QString TTextBoxAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType type,
                                             int* start_offset, int* end_offset) const {
  const qsizetype at = PositionOf(offset);
  if (at < 0)
    return Outside(offset, start_offset, end_offset);
  const qsizetype start = UnitAt(at, type).start;
  if (start <= 0)
    return Answer(0, 0, start_offset, end_offset);
  const Unit before = UnitAt(start - 1, type);
  return Answer(before.start, before.end, start_offset, end_offset);
}

QString TTextBoxAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType type,
                                            int* start_offset, int* end_offset) const {
  const qsizetype at = PositionOf(offset);
  if (at < 0)
    return Outside(offset, start_offset, end_offset);
  const qsizetype size = Box()->Length();
  const qsizetype next = UnitAt(at, type).next;
  if (next >= size)
    return Answer(size, size, start_offset, end_offset);
  const Unit after = UnitAt(next, type);
  return Answer(after.start, after.end, start_offset, end_offset);
}

QRect TTextBoxAccessible::characterRect(int offset) const {
  // The end of the text has the caret's place, one pixel wide; outside the text there is none.
  if (offset < 0 || offset > Box()->Length())
    return QRect();
  QRect rect = Box()->CursorRect(offset);
  rect.setWidth(std::max(1, Box()->CursorRect(offset + 1).left() - rect.left()));
  return QRect(Box()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

int TTextBoxAccessible::offsetAtPoint(const QPoint& point) const {
  return static_cast<int>(Box()->PositionAt(Box()->viewport()->mapFromGlobal(point)));
}

void TTextBoxAccessible::scrollToSubstring(int start_index, int /*end_index*/) {
  Box()->verticalScrollBar()->setValue(Box()->LineOfPosition(start_index));
}

QString TTextBoxAccessible::attributes(int offset, int* start_offset, int* end_offset) const {
  // Plain text, without attributes, in the runs QPlainTextEdit reports: a paragraph's text, and
  // each line break on its own. The end of the text (and -1) belongs to the last run. A screen
  // reader builds a line's pieces from these runs; an empty run would lose the line's last
  // character.
  const QString& all = Box()->PlainText();
  const qsizetype size = all.size();
  qsizetype at = PositionOf(offset);
  if (at < 0 || size == 0) {
    const qsizetype edge = offset < 0 ? 0 : size;
    *start_offset = *end_offset = static_cast<int>(edge);
    return QString();
  }
  at = std::min(at, size - 1);
  qsizetype from = at;
  qsizetype to = at + 1;
  if (all[at] != u'\n') {
    from = at > 0 ? all.lastIndexOf(u'\n', at - 1) + 1 : 0;
    to = all.indexOf(u'\n', at);
    to = to < 0 ? size : to;
  }
  *start_offset = static_cast<int>(from);
  *end_offset = static_cast<int>(to);
  return QString();
}

void TTextBoxAccessible::deleteText(int start_offset, int end_offset) {
  Box()->Replace(start_offset, end_offset - start_offset, QString());
}

void TTextBoxAccessible::insertText(int offset, const QString& text) {
  Box()->Replace(offset, 0, text);
}

void TTextBoxAccessible::replaceText(int start_offset, int end_offset, const QString& text) {
  Box()->Replace(start_offset, end_offset - start_offset, text);
}

QAccessibleInterface* TextBoxAccessibleFactory(const QString&, QObject* object) {
  if (auto* box = qobject_cast<TTextBox*>(object))
    return new TTextBoxAccessible(box);
  return nullptr;
}

}  // namespace ui
