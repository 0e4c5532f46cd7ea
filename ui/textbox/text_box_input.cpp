// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The text box's keyboard: editing keys and shortcuts, the caret's blink while it has the focus,
// and input methods (dead keys, compose, pre-edit text).
#include "ui/textbox/text_box.h"

#include <QApplication>
#include <QBasicTimer>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>
#include <functional>

#include "ui/textbox/text_box_private.h"
#include "ui/textbox/text_wrap.h"

namespace ui {
namespace {

// Whether the key's text is characters to type: printable ones, a surrogate pair (an emoji) or
// several characters at once (a composed sequence); never a control character.
bool IsTyped(const QKeyEvent* event) {
  const QString text = event->text();
  if (text.isEmpty())
    return false;
  // Only the first code point decides: toUcs4 joins a surrogate pair into one code point first, so
  // an emoji counts as printable, and for a composed sequence the characters after the first are
  // not checked.
  const char32_t first = text.toUcs4().value(0);
  return QChar::isPrint(first) || QChar::category(first) == QChar::Other_PrivateUse ||
         QChar::category(first) == QChar::Other_Format;
}

}  // namespace

// ---- keys

bool TTextBox::TabChangesFocus() const {
  return d->tab_changes_focus_;
}

void TTextBox::SetTabChangesFocus(bool changes) {
  // When false, event() routes plain Tab and Backtab to keyPressEvent, where Tab types a tab
  // character instead of moving the focus.
  d->tab_changes_focus_ = changes;
}

bool TTextBox::IsEditingKey(QKeyEvent* event) const {
  // Built once. Its order does not matter, since any match is enough; Backspace, Return and Enter
  // are not here and event() tests them apart.
  static const QKeySequence::StandardKey keys[] = {QKeySequence::Copy,
                                                   QKeySequence::Cut,
                                                   QKeySequence::Paste,
                                                   QKeySequence::SelectAll,
                                                   QKeySequence::Undo,
                                                   QKeySequence::Redo,
                                                   QKeySequence::Delete,
                                                   QKeySequence::DeleteStartOfWord,
                                                   QKeySequence::DeleteEndOfWord,
                                                   QKeySequence::MoveToNextChar,
                                                   QKeySequence::MoveToPreviousChar,
                                                   QKeySequence::MoveToNextWord,
                                                   QKeySequence::MoveToPreviousWord,
                                                   QKeySequence::MoveToStartOfLine,
                                                   QKeySequence::MoveToEndOfLine,
                                                   QKeySequence::MoveToStartOfDocument,
                                                   QKeySequence::MoveToEndOfDocument,
                                                   QKeySequence::MoveToNextLine,
                                                   QKeySequence::MoveToPreviousLine,
                                                   QKeySequence::MoveToNextPage,
                                                   QKeySequence::MoveToPreviousPage,
                                                   QKeySequence::SelectNextChar,
                                                   QKeySequence::SelectPreviousChar,
                                                   QKeySequence::SelectNextWord,
                                                   QKeySequence::SelectPreviousWord,
                                                   QKeySequence::SelectStartOfLine,
                                                   QKeySequence::SelectEndOfLine,
                                                   QKeySequence::SelectStartOfDocument,
                                                   QKeySequence::SelectEndOfDocument,
                                                   QKeySequence::SelectNextLine,
                                                   QKeySequence::SelectPreviousLine,
                                                   QKeySequence::SelectNextPage,
                                                   QKeySequence::SelectPreviousPage};
  for (QKeySequence::StandardKey key : keys) {
    if (event->matches(key))
      return true;
  }
  // A typed character with Ctrl held is left to the window's shortcuts, so Ctrl+S is not claimed
  // as typing.
  return IsTyped(event) && !(event->modifiers() & Qt::ControlModifier);
}

bool TTextBox::HandleShortcut(QKeyEvent* event) {
  // At least one line, so the page keys still move the caret when the view shows no whole line;
  // the page lambdas capture this count.
  const int page = std::max(1, VisibleLines());
  using Unit = TTextBuffer::Unit;
  // Pairs a plain move with its Shift-select sequence; go receives whether the anchor stays, i.e.
  // whether to extend the selection.
  struct Move {
    QKeySequence::StandardKey move;
    QKeySequence::StandardKey select;
    std::function<void(bool)> go;
  };
  const Move moves[] = {
      {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar,
       [this](bool keep) {
         // With a selection and no Shift, Right collapses to the selection's end instead of
         // stepping from the caret: with 3..7 selected and the caret at 3, the caret lands at 7,
         // not 4.
         d->buffer_.MoveCaret(!keep && d->buffer_.HasSelection()
                                  ? SelectionEnd()
                                  : d->buffer_.Next(d->buffer_.Caret(), Unit::kCharacter),
                              keep);
       }},
      {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar,
       [this](bool keep) {
         d->buffer_.MoveCaret(!keep && d->buffer_.HasSelection()
                                  ? SelectionStart()
                                  : d->buffer_.Previous(d->buffer_.Caret(), Unit::kCharacter),
                              keep);
       }},
      {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord,
       [this](bool keep) {
         d->buffer_.MoveCaret(d->buffer_.Next(d->buffer_.Caret(), Unit::kWord), keep);
       }},
      {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord,
       [this](bool keep) {
         d->buffer_.MoveCaret(d->buffer_.Previous(d->buffer_.Caret(), Unit::kWord), keep);
       }},
      {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine,
       [this](bool keep) {
         // LineOfPosition and LineStart read the wrap layout, so it must be current before they
         // run.
         EnsureLaidOut();
         SetCaret(LineStart(LineOfPosition(d->buffer_.Caret())), keep);
       }},
      {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine,
       [this](bool keep) {
         EnsureLaidOut();
         const int line = LineOfPosition(d->buffer_.Caret());
         // Worked case: a wrapped line covers 0..12, the next line starts at 12 and position 11 is
         // a space, so End puts the caret at 11. Only one space is stepped back over.
         qsizetype end = LineEnd(line);
         // At a wrap the caret stays before the spaces that end the line.
         if (line + 1 < d->wrap_.LineCount() && end == LineStart(line + 1) &&
             end > LineStart(line) && PlainText()[end - 1] == u' ')
           --end;
         SetCaret(end, keep);
       }},
      {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument,
       [this](bool keep) { SetCaret(0, keep); }},
      {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument,
       [this](bool keep) { SetCaret(Length(), keep); }},
      {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine,
       [this](bool keep) { MoveVertically(1, keep); }},
      {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine,
       [this](bool keep) { MoveVertically(-1, keep); }},
      {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage,
       [this, page](bool keep) {
         // The view scrolls by the same number of lines the caret then moves, so the caret keeps
         // its place in the view.
         verticalScrollBar()->setValue(verticalScrollBar()->value() + page);
         MoveVertically(page, keep);
       }},
      {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage,
       [this, page](bool keep) {
         verticalScrollBar()->setValue(verticalScrollBar()->value() - page);
         MoveVertically(-page, keep);
       }},
  };
  for (const Move& move : moves) {
    // The select sequence is tested first, so a Shift variant extends the selection rather than
    // being taken as the plain move.
    const bool select = event->matches(move.select);
    if (select || event->matches(move.move)) {
      // The x that Up and Down keep is forgotten by every other move (SelectionSet) and kept
      // by MoveVertically.
      move.go(select);
      return true;
    }
  }
  // The keys that edit rather than move; Delete, DeleteStartOfWord and DeleteEndOfWord act on the
  // buffer directly.
  if (event->matches(QKeySequence::Copy)) {
    copy();
  } else if (event->matches(QKeySequence::Cut)) {
    cut();
  } else if (event->matches(QKeySequence::Paste)) {
    paste();
  } else if (event->matches(QKeySequence::SelectAll)) {
    selectAll();
  } else if (event->matches(QKeySequence::Undo)) {
    undo();
  } else if (event->matches(QKeySequence::Redo)) {
    redo();
  } else if (event->matches(QKeySequence::Delete)) {
    d->buffer_.Delete();
  } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
    // Removes from the start of the previous word up to the caret as one undo step.
    d->buffer_.RemoveAsStep(d->buffer_.Previous(d->buffer_.Caret(), Unit::kWord),
                            d->buffer_.Caret(), true);
  } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
    d->buffer_.RemoveAsStep(d->buffer_.Caret(), d->buffer_.Next(d->buffer_.Caret(), Unit::kWord));
  } else {
    // Not a shortcut, so keyPressEvent goes on to try Backspace, Enter, Tab and typed text.
    return false;
  }
  return true;
}

bool TTextBox::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    // Editing keys belong to the box, not to the window's shortcuts.
    auto* key = static_cast<QKeyEvent*>(event);
    // Accepting the override makes Qt deliver the key as a KeyPress to this box instead of firing
    // a matching window action.
    if (IsEditingKey(key) || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Return ||
        key->key() == Qt::Key_Enter) {
      event->accept();
      return true;
    }
  }
  if (event->type() == QEvent::KeyPress && !d->tab_changes_focus_) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Ctrl+Tab and Alt+Tab still reach QAbstractScrollArea::event and keep their usual meaning.
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
        !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      keyPressEvent(key);
      return true;
    }
  }
  if (event->type() == QEvent::ContextMenu &&
      static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
    // The Menu key's menu opens at the middle of the caret, brought into view first, as
    // QPlainTextEdit's does.
    EnsureCaretVisible();
    EnsureLaidOut();
    // The point is in viewport coordinates, matching the viewport()->mapToGlobal used for the
    // global point.
    const QPoint at = CursorRect(d->buffer_.Caret()).center();
    QContextMenuEvent at_caret(QContextMenuEvent::Keyboard, at, viewport()->mapToGlobal(at),
                               static_cast<QContextMenuEvent*>(event)->modifiers());
    // The accepted flag is passed in and copied back so the sender sees whether the rewritten
    // event was handled.
    at_caret.setAccepted(event->isAccepted());
    const bool handled = QAbstractScrollArea::event(&at_caret);
    event->setAccepted(at_caret.isAccepted());
    return handled;
  }
  return QAbstractScrollArea::event(event);
}

void TTextBox::keyPressEvent(QKeyEvent* event) {
  if (HandleShortcut(event)) {
    // As QPlainTextEdit: after every key it handles but Copy, a selection left standing becomes
    // the X11 selection; of the page keys, which it handles apart, only those that select.
    if (!event->matches(QKeySequence::Copy) && !event->matches(QKeySequence::MoveToNextPage) &&
        !event->matches(QKeySequence::MoveToPreviousPage))
      CopyToSelection();
    event->accept();
    return;
  }
  const int key = event->key();
  // KeypadModifier is dropped so keypad keys compare like their main-keyboard twins; Enter on the
  // keypad still counts as plain Enter.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (key == Qt::Key_F10 && modifiers == Qt::ShiftModifier) {
    // The keyboard's other way to the context menu: the Menu key's menu (the window system
    // brings that one), at the caret.
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), QPoint(), modifiers);
    // The empty positions do not matter: event() catches this Keyboard-reason event and resends it
    // placed at the caret.
    QCoreApplication::sendEvent(this, &menu);
    event->accept();
    return;
  }
  // Shift is allowed; any other modifier leaves the key unhandled.
  if (key == Qt::Key_Backspace && !(modifiers & ~Qt::ShiftModifier)) {
    d->buffer_.Backspace();
  } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !(modifiers & ~Qt::ShiftModifier)) {
    d->buffer_.Type(QStringLiteral("\n"));
  } else if (key == Qt::Key_Tab && !d->tab_changes_focus_ && !(modifiers & ~Qt::ShiftModifier)) {
    d->buffer_.Type(QStringLiteral("\t"));
  } else if (IsTyped(event) &&
             !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
    d->buffer_.Type(event->text());
  } else {
    // Ignored so the parent widget gets the key.
    event->ignore();
    return;
  }
  // Every edit that reaches here may leave a selection, which is offered as the X11 selection.
  CopyToSelection();
  event->accept();
}

// ---- caret blink and focus

void TTextBox::RestartBlink() {
  // Shown at once so the caret is visible right after a move or a focus change, whatever the blink
  // phase was.
  d->caret_shown_ = true;
  const int flash = QApplication::cursorFlashTime();
  if (hasFocus() && flash > 0)
    d->blink_.start(flash / 2, this);
  else
    d->blink_.stop();
}

void TTextBox::timerEvent(QTimerEvent* event) {
  // Several QBasicTimers deliver to this object; their ids tell them apart.
  if (event->timerId() == d->blink_.timerId()) {
    d->caret_shown_ = !d->caret_shown_;
    EnsureLaidOut();
    // Only the caret's rectangle, widened 2 pixels each side, is repainted, not the whole
    // viewport.
    viewport()->update(CursorRect(d->buffer_.Caret()).adjusted(-2, 0, 2, 0));
  } else if (event->timerId() == d->autoscroll_.timerId()) {
    AutoScroll();
  } else if (event->timerId() == d->triple_click_.timerId()) {
    // The triple-click window ends here; mousePressEvent treats a press as a triple-click only
    // while this timer runs.
    d->triple_click_.stop();
  } else {
    QAbstractScrollArea::timerEvent(event);
  }
}

void TTextBox::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  RestartBlink();
  viewport()->update();
}

void TTextBox::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  // Without the timer the caret no longer toggles after the focus is lost.
  d->blink_.stop();
  viewport()->update();
}

// ---- input methods

void TTextBox::inputMethodEvent(QInputMethodEvent* event) {
  if (!event->commitString().isEmpty() || event->replacementLength() != 0) {
    if (event->replacementLength() != 0) {
      // replacementStart is relative to the caret and is clamped into the text: with the caret at
      // 10, start -2 and length 2, positions 8..10 are selected, and the commit string then
      // replaces them.
      const qsizetype from =
          std::clamp<qsizetype>(d->buffer_.Caret() + event->replacementStart(), 0, Length());
      d->buffer_.Select(from, std::min(from + event->replacementLength(), Length()));
    }
    d->buffer_.InsertAsStep(event->commitString());
  }
  // Pre-edit text is held apart from the buffer and only drawn, so it never enters the undo
  // history.
  d->preedit_ = event->preeditString();
  viewport()->update();
  event->accept();
}

QVariant TTextBox::inputMethodQuery(Qt::InputMethodQuery query) const {
  // Positions are within the caret's display line, so a query never copies the whole text.
  const int line = LineOfPosition(d->buffer_.Caret());
  // Positions are relative to this line start: a caret at 25 on a line starting at 20 reports 5.
  const qsizetype start = LineStart(line);
  switch (query) {
    case Qt::ImEnabled:
      return true;
    case Qt::ImCursorRectangle:
      // As QPlainTextEdit answers: in the viewport's coordinates, the caret's x unrounded.
      return CaretRectF(d->buffer_.Caret());
    case Qt::ImFont:
      return font();
    case Qt::ImCursorPosition:
      return static_cast<int>(d->buffer_.Caret() - start);
    case Qt::ImAnchorPosition:
      // An anchor on another line is clamped to this line's edges, so an anchor above the line
      // reports 0.
      return static_cast<int>(std::clamp(d->buffer_.Anchor(), start, LineEnd(line)) - start);
    case Qt::ImSurroundingText:
      return PlainText().mid(start, LineEnd(line) - start);
    case Qt::ImCurrentSelection:
      return SelectedText();
    case Qt::ImHints:
      // Tells the input method that Enter makes a new line.
      return static_cast<int>(Qt::ImhMultiLine);
    case Qt::ImMaximumTextLength:
      // An empty QVariant means no length limit.
      return QVariant();
    default:
      return QAbstractScrollArea::inputMethodQuery(query);
  }
}

}  // namespace ui
