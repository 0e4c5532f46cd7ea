// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The text box's mouse: selecting by pressing, dragging, double- and triple-clicking, the X11
// selection, drag and drop of text, the wheel, scrolling past the edges and the context menu, all
// as QPlainTextEdit's text control does them (the differential test holds the two side by side).
#include "ui/textbox/text_box.h"

#include <QApplication>
#include <QBasicTimer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <optional>

#include "ui/textbox/text_box_private.h"

namespace ui {
namespace {

// The document margin, as in text_box.cpp.
constexpr int kMargin = 4;
// How far either side of a position word boundaries are looked for.
constexpr qsizetype kWordReach = 512;

// The start and the end of the word at `position` as a text cursor moves to them (StartOfWord,
// then EndOfWord) in the paragraph around it; none where the cursor refuses to move.
std::optional<std::pair<qsizetype, qsizetype>> WordEdges(const QString& text, qsizetype position) {
  const qsizetype paragraph_start = position == 0 ? 0 : text.lastIndexOf(u'\n', position - 1) + 1;
  qsizetype paragraph_end = text.indexOf(u'\n', position);
  if (paragraph_end < 0)
    paragraph_end = text.size();
  const qsizetype from = std::max(paragraph_start, position - kWordReach);
  const qsizetype to = std::min(paragraph_end, position + kWordReach);
  QTextDocument paragraph(text.mid(from, to - from));
  QTextCursor cursor(&paragraph);
  cursor.setPosition(static_cast<int>(position - from));
  if (!cursor.movePosition(QTextCursor::StartOfWord))
    return std::nullopt;
  const qsizetype start = from + cursor.position();
  if (!cursor.movePosition(QTextCursor::EndOfWord))
    return std::nullopt;
  return std::make_pair(start, from + cursor.position());
}

}  // namespace

// ---- mouse

void TTextBox::PlaceCaretByMouse(qsizetype position, bool keep_anchor) {
  d->buffer_.Select(keep_anchor ? d->buffer_.Anchor() : position, position, false);
  if (!keep_anchor)
    d->clicked_word_ = d->clicked_line_ = Private::Span();
}

void TTextBox::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  d->press_point_ = point;
  d->might_drag_ = false;
  if (event->button() != Qt::LeftButton) {
    event->ignore();  // the middle button pastes on its release
    return;
  }
  d->mouse_pressed_ = true;
  if (d->triple_click_.isActive() &&
      (InParagraph(point) - d->triple_click_point_).manhattanLength() <
          QApplication::startDragDistance()) {
    // A triple-click: the caret's line, with its line break.
    const QString& text = PlainText();
    const qsizetype caret = d->buffer_.Caret();
    const qsizetype start = caret == 0 ? 0 : text.lastIndexOf(u'\n', caret - 1) + 1;
    qsizetype end = text.indexOf(u'\n', caret);
    end = end < 0 ? text.size() : end + 1;
    d->buffer_.Select(start, end, false);
    d->clicked_line_ = {start, end, XOnLine(end)};
    d->triple_click_.stop();
  } else {
    const qsizetype at = PositionAt(point);
    if (event->modifiers() == Qt::ShiftModifier) {
      if (!d->clicked_line_.Empty())
        ExtendByLines(at);
      else if (!d->clicked_word_.Empty())
        ExtendByWords(at, point.x());
      else
        PlaceCaretByMouse(at, true);
    } else {
      if (d->buffer_.HasSelection() && at >= SelectionStart() && at <= SelectionEnd()) {
        d->might_drag_ = true;
        return;
      }
      PlaceCaretByMouse(at, false);
    }
  }
  EnsureCaretVisible();
  event->accept();
}

void TTextBox::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton))
    return;
  const QPoint point = event->position().toPoint();
  if (d->might_drag_) {
    if ((point - d->press_point_).manhattanLength() > QApplication::startDragDistance())
      StartDrag();
  } else {
    const qsizetype at = PositionAt(point);
    if (!d->clicked_line_.Empty())
      ExtendByLines(at);
    else if (!d->clicked_word_.Empty())
      ExtendByWords(at, point.x());
    else if (d->mouse_pressed_)
      PlaceCaretByMouse(at, true);
  }
  // Outside the view the selection goes on, scrolling, while the button is held.
  if (event->source() == Qt::MouseEventNotSynthesized) {
    if (viewport()->rect().contains(point))
      d->autoscroll_.stop();
    else if (!d->autoscroll_.isActive())
      d->autoscroll_.start(100, this);
  }
}

void TTextBox::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (d->might_drag_ && event->button() == Qt::LeftButton) {
    // A click on the selection that did not drag it: the caret goes there.
    d->mouse_pressed_ = false;
    const qsizetype at = PositionAt(point);
    d->buffer_.Select(at, at, false);
  }
  if (d->mouse_pressed_) {
    d->mouse_pressed_ = false;
    CopyToSelection();
  } else if (event->button() == Qt::MiddleButton) {
    PasteSelectionAt(point);
  }
  if (event->source() == Qt::MouseEventNotSynthesized && d->autoscroll_.isActive()) {
    d->autoscroll_.stop();
    EnsureCaretVisible();
  }
}

void TTextBox::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton)
    return;
  d->might_drag_ = false;
  const QPoint point = event->position().toPoint();
  const qsizetype at = PositionAt(point);
  d->buffer_.Select(at, at, false);
  // A word only on a display line with text; an empty line selects nothing.
  const int line = LineOfPosition(at);
  const bool selects = LineEnd(line) > LineStart(line);
  if (selects) {
    const auto [from, to] = d->buffer_.WordAt(at);
    d->buffer_.Select(from, to, false);
  }
  d->clicked_word_ = {d->buffer_.Anchor(), d->buffer_.Caret(), XOnLine(d->buffer_.Caret())};
  d->triple_click_point_ = InParagraph(point);
  d->triple_click_.start(QApplication::doubleClickInterval(), this);
  if (selects)
    CopyToSelection();
}

// A viewport point as QPlainTextEdit's text control sees it: from the top of the paragraph the
// view begins in (the document margin above the first one). A triple-click is near the
// double-click in these terms, so a view scrolled between them moves the point.
QPoint TTextBox::InParagraph(QPoint point) {
  EnsureLaidOut();
  const int first = FirstLine();
  const qsizetype start = LineStart(first);
  const qsizetype paragraph = start == 0 ? 0 : PlainText().lastIndexOf(u'\n', start - 1) + 1;
  const int above = first - LineOfPosition(paragraph);
  return point + QPoint(0, above * LineHeight() - TextTop());
}

// Dragging or Shift+click after a double-click: the selection keeps the double-clicked word and
// grows by whole words, to the edge of the word under the pointer nearer to it; a pointer outside
// that word's extent on its line leaves the selection as it is.
void TTextBox::ExtendByWords(qsizetype position, double x) {
  const Private::Span word = d->clicked_word_;
  if (position >= word.Start() && position <= word.End()) {
    d->buffer_.Select(word.anchor, word.caret);
    d->preferred_x_ = word.x;
    return;
  }
  const auto edges = WordEdges(PlainText(), position);
  if (!edges)
    return;
  const auto [start, end] = *edges;
  const int line = LineOfPosition(start);
  if (end == start || LineOfPosition(end) != line)
    return;
  const double start_x = XOnLine(start) + kMargin;
  const double end_x = XOnLine(end) + kMargin;
  if (x < start_x || x > end_x)
    return;
  const qsizetype anchor = position < word.caret ? word.End() : word.Start();
  d->buffer_.Select(anchor, x - start_x < end_x - x ? start : end, false);
  CopyToSelection();
}

// Dragging or Shift+click after a triple-click: the selection keeps the triple-clicked line and
// grows by whole lines.
void TTextBox::ExtendByLines(qsizetype position) {
  const Private::Span line = d->clicked_line_;
  if (position >= line.Start() && position <= line.End()) {
    d->buffer_.Select(line.anchor, line.caret);
    d->preferred_x_ = line.x;
    return;
  }
  const QString& text = PlainText();
  if (position < line.caret) {
    const qsizetype start = position == 0 ? 0 : text.lastIndexOf(u'\n', position - 1) + 1;
    d->buffer_.Select(line.End(), start, false);
  } else {
    qsizetype end = text.indexOf(u'\n', position);
    end = end < 0 ? text.size() : end + 1;
    d->buffer_.Select(line.Start(), end, false);
  }
  CopyToSelection();
}

// The middle button's release: the X11 selection goes in where the pointer is, as an undo step
// of its own.
void TTextBox::PasteSelectionAt(QPoint point) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard->supportsSelection())
    return;
  const qsizetype at = PositionAt(point);
  d->buffer_.Select(at, at, false);
  const QMimeData* mime = clipboard->mimeData(QClipboard::Selection);
  if (mime != nullptr && mime->hasText()) {
    const QString pasted = FromOutside(mime->text());
    if (!pasted.isEmpty())
      d->buffer_.InsertAsStep(pasted);
  }
  EnsureCaretVisible();
}

// While the left button is held outside the view: the selection follows the pointer and the view
// scrolls a line at a time, the sooner the farther the pointer is.
void TTextBox::AutoScroll() {
  const QRect visible = viewport()->rect();
  const QPoint global = QCursor::pos();
  const QPoint point = viewport()->mapFromGlobal(global);
  QMouseEvent move(QEvent::MouseMove, point, viewport()->mapTo(viewport()->topLevelWidget(), point),
                   global, Qt::LeftButton, Qt::LeftButton, QGuiApplication::keyboardModifiers());
  mouseMoveEvent(&move);
  const int delta_y =
      std::max(point.y() - visible.top(), visible.bottom() - point.y()) - visible.height();
  const int delta_x =
      std::max(point.x() - visible.left(), visible.right() - point.x()) - visible.width();
  int delta = std::max(delta_x, delta_y);
  if (delta < 0)
    return;
  delta = std::max(delta, 7);
  d->autoscroll_.start(4900 / (delta * delta), this);
  if (delta_y > 0) {
    verticalScrollBar()->triggerAction(point.y() < visible.center().y()
                                           ? QAbstractSlider::SliderSingleStepSub
                                           : QAbstractSlider::SliderSingleStepAdd);
  }
}

// ---- drag and drop

void TTextBox::StartDrag() {
  d->mouse_pressed_ = false;
  const qsizetype anchor = d->buffer_.Anchor();
  const qsizetype caret = d->buffer_.Caret();
  const qsizetype from = SelectionStart();
  const qsizetype to = SelectionEnd();
  auto* mime = new QMimeData;
  mime->setText(SelectedText());
  auto* drag = new QDrag(this);
  drag->setMimeData(mime);
  const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
  // A move into another widget takes the text out here; a move inside this box did it on drop.
  if (action == Qt::MoveAction && drag->target() != viewport() && drag->target() != this &&
      PlainText().mid(from, to - from) == mime->text()) {
    d->buffer_.Select(anchor, caret);
    d->buffer_.RemoveAsStep(from, to);
  }
}

void TTextBox::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasText())
    event->acceptProposedAction();
  else
    event->ignore();
}

void TTextBox::dragMoveEvent(QDragMoveEvent* event) {
  if (!event->mimeData()->hasText()) {
    event->ignore();
    return;
  }
  d->drop_caret_ = PositionAt(event->position().toPoint());
  viewport()->update();
  event->acceptProposedAction();
}

void TTextBox::dragLeaveEvent(QDragLeaveEvent*) {
  d->drop_caret_ = -1;
  viewport()->update();
}

void TTextBox::dropEvent(QDropEvent* event) {
  d->drop_caret_ = -1;
  if (!event->mimeData()->hasText()) {
    event->ignore();
    return;
  }
  const QString dropped = FromOutside(event->mimeData()->text());
  const qsizetype at = PositionAt(event->position().toPoint());
  // A move inside the box takes the selection out and puts it in where it falls, as one undo
  // step; dropped onto the selection itself, that is back where it was, and still a step.
  const bool move = event->source() == this && event->dropAction() == Qt::MoveAction;
  d->buffer_.Drop(at, dropped, move);
  d->buffer_.Select(d->buffer_.Caret(), d->buffer_.Caret());
  event->acceptProposedAction();
}

// ---- context menu

QMenu* TTextBox::CreateStandardContextMenu() {
  auto* menu = new QMenu(this);
  // Qt's own texts and contexts, so that Qt's installed translations apply; the shortcuts shown
  // as Qt shows them.
  const bool shortcuts_shown =
      !QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus) &&
      QGuiApplication::styleHints()->showShortcutsInContextMenus();
  auto add = [&](const char* text, QKeySequence::StandardKey key, bool enabled, auto slot) {
    QString label = QCoreApplication::translate("QWidgetTextControl", text);
    if (key != QKeySequence::UnknownKey && shortcuts_shown)
      label += u'\t' + QKeySequence(key).toString(QKeySequence::NativeText);
    QAction* action = menu->addAction(label, this, slot);
    action->setEnabled(enabled);
    return action;
  };
  const bool selected = d->buffer_.HasSelection();
  const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
  add("&Undo", QKeySequence::Undo, IsUndoAvailable(), &TTextBox::undo);
  add("&Redo", QKeySequence::Redo, IsRedoAvailable(), &TTextBox::redo);
  menu->addSeparator();
  add("Cu&t", QKeySequence::Cut, selected, &TTextBox::cut);
  add("&Copy", QKeySequence::Copy, selected, &TTextBox::copy);
  add("&Paste", QKeySequence::Paste,
      clipboard != nullptr && clipboard->hasText() && !clipboard->text().isEmpty(),
      &TTextBox::paste);
  add("Delete", QKeySequence::UnknownKey, selected, [this] { d->buffer_.RemoveAsStep(0, 0); });
  menu->addSeparator();
  add("Select All", QKeySequence::SelectAll, !PlainText().isEmpty(),
      [this] { d->buffer_.Select(0, Length(), false); });
  return menu;
}

void TTextBox::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = CreateStandardContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

}  // namespace ui
