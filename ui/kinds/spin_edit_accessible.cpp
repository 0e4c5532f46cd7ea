// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/kinds/spin_edit_accessible.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <optional>

#include "ui/handler_guard.h"
#include "ui/kinds/spin_edit.h"

namespace ui {
namespace {

// ---- the box's text, as assistive technology reads it
//
// A question names an offset, a boundary and a side: the unit at the offset, or the one before
// or after that unit. The answers are Qt's line edit's, whose rule is kept here because Qt's own
// helpers for it never return for some offsets (a word or sentence at the very end of the text,
// or at its start when the text begins with a blank or a sign): they walk the boundaries with no
// stop at the text's ends. Here every walk stops there.

enum class Side { kBefore, kAt, kAfter };

struct Range {
  int start = 0;
  int end = 0;
};

// The offsets with a meaning of their own, as Qt's text widgets and IAccessible2 read them.
constexpr int kEndOffset = -1;
constexpr int kCaretOffset = -2;

// The position in a text of `length` that `offset` names, or none for an offset outside it.
std::optional<int> PositionOf(int offset, int length, int caret) {
  if (offset == kEndOffset)
    return length;
  if (offset == kCaretOffset)
    return caret;
  if (offset < 0 || offset > length)
    return std::nullopt;
  return offset;
}

// The boundaries between QTextBoundaryFinder's items (characters, words and the runs between
// words, sentences) that start or end one. The text's start and end stand in for such a
// boundary where a walk finds none: a text beginning with a blank has its first item start at 0.
class ItemBoundaries {
 public:
  ItemBoundaries(QTextBoundaryFinder::BoundaryType type, const QString& text)
      : finder_(type, text), length_(static_cast<int>(text.size())) {}

  // The nearest item boundary at or before `position`, or 0.
  int AtOrBefore(int position) {
    finder_.setPosition(position);
    while (finder_.position() > 0 && !AtItem())
      finder_.toPreviousBoundary();
    return static_cast<int>(finder_.position());
  }

  // The nearest item boundary after `position`, or the text's end.
  int After(int position) {
    finder_.setPosition(position);
    while (true) {
      const qsizetype next = finder_.toNextBoundary();
      if (next < 0 || next >= length_)
        return length_;
      if (AtItem())
        return static_cast<int>(next);
    }
  }

 private:
  bool AtItem() const {
    return finder_.boundaryReasons() &
           (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem);
  }

  QTextBoundaryFinder finder_;
  int length_;
};

// The unit at `position` runs from the nearest item boundary at or before it to the next one; at
// the text's end, when an item ends there, it is empty. The unit before is the one ending where
// that unit starts, the unit after the one starting at the next item boundary past `position`.
// Where there is none, the answer is the empty range at the text's start (before) or end (after).
Range ItemAround(ItemBoundaries& boundaries, Side side, int position, int length) {
  switch (side) {
    case Side::kBefore: {
      const int end = boundaries.AtOrBefore(position);
      if (end == 0)
        return {0, 0};
      return {boundaries.AtOrBefore(end - 1), end};
    }
    case Side::kAt: {
      const int start = boundaries.AtOrBefore(position);
      return {start, start == length ? length : boundaries.After(start)};
    }
    case Side::kAfter: {
      const int start = boundaries.After(position);
      if (start == length)
        return {length, length};
      return {start, boundaries.After(start)};
    }
  }
  return {};
}

// The kind of QTextBoundaryFinder item a boundary type walks by; none for a line, a paragraph
// and no boundary, which all take the whole of a single-line text.
std::optional<QTextBoundaryFinder::BoundaryType> ItemKind(QAccessible::TextBoundaryType type) {
  switch (type) {
    case QAccessible::CharBoundary:
      return QTextBoundaryFinder::Grapheme;
    case QAccessible::WordBoundary:
      return QTextBoundaryFinder::Word;
    case QAccessible::SentenceBoundary:
      return QTextBoundaryFinder::Sentence;
    case QAccessible::ParagraphBoundary:
    case QAccessible::LineBoundary:
    case QAccessible::NoBoundary:
      break;
  }
  return std::nullopt;
}

// The answer to a question about the single-line `text`. An offset outside the text, and any
// question about an empty text, answers the empty range at the nearer end.
Range Answer(const QString& text, int caret, Side side, int offset,
             QAccessible::TextBoundaryType type) {
  const int length = static_cast<int>(text.size());
  const std::optional<int> position = PositionOf(offset, length, caret);
  if (!position || length == 0) {
    const int edge = offset < 0 ? 0 : length;
    return {edge, edge};
  }
  const std::optional<QTextBoundaryFinder::BoundaryType> kind = ItemKind(type);
  if (!kind) {
    // The one line: nothing lies before or after it.
    if (side == Side::kAt)
      return {0, length};
    return side == Side::kBefore ? Range{0, 0} : Range{length, length};
  }
  ItemBoundaries boundaries(*kind, text);
  return ItemAround(boundaries, side, *position, length);
}

// What assistive technology sees of a TSpinEdit: a spin box whose value is the box's value and
// whose range and step are the box's own, with the box's text to read and edit, as for Qt's own
// spin boxes. Its name comes, as for any widget, from the label whose buddy it is. Edits made
// through it go through the box's text, so they raise OnChange like the user's.
class SpinEditAccessible : public QAccessibleWidget,
                           public QAccessibleValueInterface,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
 public:
  explicit SpinEditAccessible(TSpinEdit* box) : QAccessibleWidget(box, QAccessible::SpinBox) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    switch (type) {
      case QAccessible::ValueInterface:
        return static_cast<QAccessibleValueInterface*>(this);
      case QAccessible::TextInterface:
        return static_cast<QAccessibleTextInterface*>(this);
      case QAccessible::EditableTextInterface:
        return static_cast<QAccessibleEditableTextInterface*>(this);
      default:
        return QAccessibleWidget::interface_cast(type);
    }
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value)
      return Box()->Text();
    return QAccessibleWidget::text(t);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.focusable = true;
    state.selectableText = true;
    return state;
  }

  // The value.
  QVariant currentValue() const override { return Box()->Value(); }
  void setCurrentValue(const QVariant& value) override {
    Guarded([&] { Box()->SetValue(value.toInt()); });
  }
  QVariant maximumValue() const override { return Box()->MaxValue(); }
  QVariant minimumValue() const override { return Box()->MinValue(); }
  QVariant minimumStepSize() const override { return Box()->Increment(); }

  // The text.
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index == 0 && Box()->hasSelectedText()) {
      *start = Box()->selectionStart();
      *end = *start + static_cast<int>(Box()->selectedText().size());
    }
  }
  int selectionCount() const override { return Box()->hasSelectedText() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int index) override {
    if (index == 0)
      Box()->deselect();
  }
  void setSelection(int index, int start, int end) override {
    if (index == 0)
      Box()->setSelection(start, end - start);
  }
  int cursorPosition() const override { return Box()->cursorPosition(); }
  void setCursorPosition(int position) override { Box()->setCursorPosition(position); }
  QString text(int start, int end) const override {
    const QString all = Box()->Text();
    const qsizetype from = std::clamp<qsizetype>(start, 0, all.size());
    return all.mid(from, std::clamp<qsizetype>(end, from, all.size()) - from);
  }
  int characterCount() const override { return static_cast<int>(Box()->Text().size()); }

  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                           int* end) const override {
    return TextOf(Side::kBefore, offset, type, start, end);
  }
  QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                       int* end) const override {
    return TextOf(Side::kAt, offset, type, start, end);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                          int* end) const override {
    return TextOf(Side::kAfter, offset, type, start, end);
  }

  QRect characterRect(int offset) const override {
    // Where the character stands in the unscrolled text; the box is short enough to show it all.
    const QString shown = Box()->Text();
    if (offset < 0 || offset >= shown.size())
      return {};
    const QFontMetrics metrics = Box()->fontMetrics();
    const QRect inside = Box()->contentsRect().marginsRemoved(Box()->textMargins());
    const QPoint at(inside.left() + kTextIndent + metrics.horizontalAdvance(shown.left(offset)),
                    inside.center().y() - metrics.height() / 2);
    return QRect(Box()->mapToGlobal(at),
                 QSize(metrics.horizontalAdvance(shown.at(offset)), metrics.height()));
  }
  int offsetAtPoint(const QPoint& point) const override {
    return Box()->cursorPositionAt(Box()->mapFromGlobal(point));
  }
  void scrollToSubstring(int start, int end) override {
    Box()->setCursorPosition(end);
    Box()->setCursorPosition(start);
  }
  // The text is plain: one run without attributes over the whole of it, as QPlainTextEdit
  // reports a line without line breaks, whatever offset inside it (the end and -1, -2 included)
  // is asked about. A screen reader builds a line's pieces from these runs; an empty one loses
  // the line's last character. An offset outside the text gets the empty run at the nearer end.
  QString attributes(int offset, int* start, int* end) const override {
    const int length = characterCount();
    if (PositionOf(offset, length, cursorPosition())) {
      *start = 0;
      *end = length;
    } else {
      *start = *end = offset < 0 ? 0 : length;
    }
    return {};
  }

  // Editing.
  void deleteText(int start, int end) override { replaceText(start, end, {}); }
  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
  void replaceText(int start, int end, const QString& text) override {
    QString edited = Box()->Text();
    edited.replace(start, end - start, text);
    Guarded([&] { Box()->SetText(edited); });
  }

 private:
  // A line edit leaves this much room before its text.
  static constexpr int kTextIndent = 2;

  TSpinEdit* Box() const { return static_cast<TSpinEdit*>(widget()); }

  QString TextOf(Side side, int offset, QAccessible::TextBoundaryType type, int* start,
                 int* end) const {
    const QString all = Box()->Text();
    const Range range = Answer(all, Box()->cursorPosition(), side, offset, type);
    *start = range.start;
    *end = range.end;
    return all.mid(range.start, range.end - range.start);
  }
};

// The box whose selection and caret are kept quiet, and where the other events go; the update
// handler is one function for the whole program, so its state is too.
const QObject* quiet_box = nullptr;
QAccessible::UpdateHandler passed_to = nullptr;

}  // namespace

QAccessibleInterface* SpinEditAccessibleFactory(const QString& /*class_name*/, QObject* object) {
  // TSpinEdit has no meta-object of its own, so it is told apart by its C++ type.
  if (auto* box = dynamic_cast<TSpinEdit*>(object))
    return new SpinEditAccessible(box);
  return nullptr;
}

QuietTextSelection::QuietTextSelection(const QObject* box)
    : outer_box_(quiet_box), outer_handler_(QAccessible::installUpdateHandler(Filter)) {
  // Nested inside another one, the outer filter is already installed: pass on to what it passes
  // on to, not to itself.
  if (outer_handler_ != Filter)
    passed_to = outer_handler_;
  quiet_box = box;
}

QuietTextSelection::~QuietTextSelection() {
  quiet_box = outer_box_;
  QAccessible::installUpdateHandler(outer_handler_);
}

void QuietTextSelection::Filter(QAccessibleEvent* event) {
  const bool selection_or_caret = event->type() == QAccessible::TextSelectionChanged ||
                                  event->type() == QAccessible::TextCaretMoved;
  if (selection_or_caret && event->object() == quiet_box)
    return;
  PassOn(event);
}

void QuietTextSelection::PassOn(QAccessibleEvent* event) {
  if (passed_to) {
    passed_to(event);
    return;
  }
  // No handler was installed: Qt tells the platform's accessibility, which it does again once
  // this filter is out of the way for the call.
  QAccessible::installUpdateHandler(nullptr);
  QAccessible::updateAccessibility(event);
  QAccessible::installUpdateHandler(Filter);
}

}  // namespace ui
