// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/textbox/text_box.h"

#include <QAccessible>
#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/qt_text.h"
#include "ui/textbox/text_box_private.h"
#include "ui/textbox/text_wrap.h"

namespace ui {
namespace {

// The space around the text inside the viewport, as QPlainTextEdit's document margin.
constexpr int kMargin = 4;
// Layouts kept for lines no longer in view are dropped past this many.
constexpr qsizetype kLayoutCache = 256;

}  // namespace

TTextBox::TTextBox(QWidget* parent)
    : QAbstractScrollArea(parent), d(std::make_unique<Private>(this)) {
  setAttribute(Qt::WA_InputMethodEnabled);
  setFocusPolicy(Qt::StrongFocus);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  setBackgroundRole(QPalette::Base);
  verticalScrollBar()->setSingleStep(1);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  d->wrap_.SetAdvance([this](const QString& text, qsizetype at) {
    const QChar c = text[at];
    if (c == u'\n')
      return 0.0;
    const char16_t unit = c.unicode();
    if (unit < Private::kAdvanceTable && !c.isSurrogate()) {
      double& cached = d->advances_[unit];
      if (cached < 0)
        cached = QFontMetricsF(font()).horizontalAdvance(c);
      return cached;
    }
    if (c.isHighSurrogate() && at + 1 < text.size())
      return QFontMetricsF(font()).horizontalAdvance(text.mid(at, 2));
    return QFontMetricsF(font()).horizontalAdvance(c);
  });
}

TTextBox::~TTextBox() = default;

// ---- what the buffer tells

void TTextBox::TextEdited(qsizetype at, const QString& removed, const QString& inserted,
                          bool kept_before) {
  if (d->wrapped_)
    d->wrap_.Edit(PlainText(), at, removed.size(), inserted.size());
  d->preferred_x_ = -1;
  FollowEdit(at, removed.size(), inserted.size(), kept_before);
  UpdateScrollBar();
  viewport()->update();
  // Only while an assistive client listens; Qt would drop them otherwise.
  if (QAccessible::isActive()) {
    if (removed.isEmpty()) {
      QAccessibleTextInsertEvent event(this, static_cast<int>(at), inserted);
      QAccessible::updateAccessibility(&event);
    } else if (inserted.isEmpty()) {
      QAccessibleTextRemoveEvent event(this, static_cast<int>(at), removed);
      QAccessible::updateAccessibility(&event);
    } else {
      QAccessibleTextUpdateEvent event(this, static_cast<int>(at), removed, inserted);
      QAccessible::updateAccessibility(&event);
    }
  }
  emit textChanged();
}

void TTextBox::SelectionSet(qsizetype old_caret, qsizetype old_anchor, bool scroll) {
  // Every placing of the caret forgets the x that Up and Down keep; they set it again.
  d->preferred_x_ = -1;
  RestartBlink();
  if (scroll)
    EnsureCaretVisible();
  viewport()->update();
  const qsizetype caret = d->buffer_.Caret();
  const qsizetype anchor = d->buffer_.Anchor();
  if (old_caret == caret && old_anchor == anchor)
    return;
  if (QAccessible::isActive()) {
    if (caret != anchor || old_caret != old_anchor) {
      QAccessibleTextSelectionEvent selection(this, static_cast<int>(SelectionStart()),
                                              static_cast<int>(SelectionEnd()));
      selection.setCursorPosition(static_cast<int>(caret));
      QAccessible::updateAccessibility(&selection);
    } else {
      QAccessibleTextCursorEvent moved(this, static_cast<int>(caret));
      QAccessible::updateAccessibility(&moved);
    }
  }
  if (old_caret != caret)
    emit cursorPositionChanged();
  if (old_caret != old_anchor || caret != anchor)
    emit selectionChanged();
}

// The double- and triple-clicked spans follow an edit as text cursors do: inside a removed span
// they go to its start, and text inserted where they stand goes before them, unless undo brings
// back text removed from its start (`kept_before`). A program's write forgets them.
void TTextBox::FollowEdit(qsizetype at, qsizetype removed, qsizetype inserted, bool kept_before) {
  if (d->writing_) {
    d->clicked_word_ = d->clicked_line_ = Private::Span();
    return;
  }
  for (Private::Span* span : {&d->clicked_word_, &d->clicked_line_}) {
    for (qsizetype* position : {&span->anchor, &span->caret}) {
      if (*position >= at)
        *position = *position < at + removed ? at : *position - removed;
      if (*position > at || (*position == at && !kept_before))
        *position += inserted;
    }
  }
}

// ---- text and history

TTextBuffer& TTextBox::Buffer() {
  return d->buffer_;
}

const TTextBuffer& TTextBox::Buffer() const {
  return d->buffer_;
}

const QString& TTextBox::PlainText() const {
  return d->buffer_.Text();
}

void TTextBox::Replace(qsizetype at, qsizetype length, const QString& text, CaretRule rule) {
  d->buffer_.Replace(at, length, text, rule);
}

void TTextBox::Write(qsizetype at, qsizetype length, const QString& text) {
  d->writing_ = true;
  d->buffer_.Write(at, length, text);
  d->writing_ = false;
}

void TTextBox::SetPlainText(const QString& text) {
  d->writing_ = true;
  d->buffer_.WriteAll(text);
  d->writing_ = false;
}

qsizetype TTextBox::Length() const {
  return d->buffer_.Length();
}

bool TTextBox::IsUndoAvailable() const {
  return d->buffer_.CanUndo();
}

bool TTextBox::IsRedoAvailable() const {
  return d->buffer_.CanRedo();
}

// ---- edits

void TTextBox::undo() {
  d->buffer_.Undo();
}

void TTextBox::redo() {
  d->buffer_.Redo();
}

void TTextBox::clear() {
  Replace(0, Length(), QString());
}

void TTextBox::copy() {
  if (d->buffer_.HasSelection())
    QGuiApplication::clipboard()->setText(SelectedText());
}

void TTextBox::cut() {
  if (!d->buffer_.HasSelection())
    return;
  copy();
  d->buffer_.RemoveAsStep(0, 0);
}

QString TTextBox::FromOutside(QString text) {
  return base::WithLineBreaks(text, u"\n");
}

void TTextBox::paste() {
  const QString pasted = FromOutside(QGuiApplication::clipboard()->text());
  if (!pasted.isEmpty())
    d->buffer_.InsertAsStep(pasted);
}

void TTextBox::selectAll() {
  d->buffer_.Select(0, Length(), false);  // the view stays, as QPlainTextEdit's
  CopyToSelection();
}

// ---- caret and selection

qsizetype TTextBox::CaretPosition() const {
  return d->buffer_.Caret();
}

qsizetype TTextBox::AnchorPosition() const {
  return d->buffer_.Anchor();
}

qsizetype TTextBox::SelectionStart() const {
  return d->buffer_.SelectionStart();
}

qsizetype TTextBox::SelectionEnd() const {
  return d->buffer_.SelectionEnd();
}

QString TTextBox::SelectedText() const {
  return d->buffer_.SelectedText();
}

void TTextBox::SetCaret(qsizetype position, bool keep_anchor) {
  const QString& text = PlainText();
  position = std::clamp<qsizetype>(position, 0, text.size());
  // Never between the halves of a surrogate pair.
  if (position > 0 && position < text.size() && text[position].isLowSurrogate() &&
      text[position - 1].isHighSurrogate())
    position += position > d->buffer_.Caret() ? 1 : -1;
  d->buffer_.MoveCaret(position, keep_anchor);
}

void TTextBox::CopyToSelection() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (d->buffer_.HasSelection() && clipboard->supportsSelection())
    clipboard->setText(SelectedText(), QClipboard::Selection);
}

void TTextBox::MoveVertically(int lines, bool keep_anchor) {
  EnsureLaidOut();
  const int line = d->wrap_.LineOf(d->buffer_.Caret());
  if (d->preferred_x_ < 0)
    d->preferred_x_ = XOnLine(d->buffer_.Caret());
  const double x = d->preferred_x_;
  const int target = std::clamp(line + lines, 0, d->wrap_.LineCount() - 1);
  if (target == line) {
    // As QPlainTextEdit: Shift+Up on the first line selects to the start and Shift+Down on the
    // last to the end; otherwise a move that finds no line leaves caret and selection alone.
    if (keep_anchor && std::abs(lines) == 1) {
      d->buffer_.MoveCaret(lines < 0 ? 0 : Length(), true);
      d->preferred_x_ = -1;
    }
    return;
  }
  d->buffer_.MoveCaret(PositionOnLine(target, x), keep_anchor);
  d->preferred_x_ = x;
}

// ---- layout and view

double TTextBox::WrapWidth() const {
  return std::max(1, viewport()->width() - 2 * kMargin);
}

int TTextBox::LineHeight() const {
  return std::max(1, fontMetrics().lineSpacing());
}

int TTextBox::VisibleLines() const {
  return std::max(1, (viewport()->height() - kMargin) / LineHeight());
}

int TTextBox::FirstLine() const {
  return verticalScrollBar()->value();
}

int TTextBox::TextTop() const {
  return FirstLine() == 0 ? kMargin : 0;
}

int TTextBox::LinesFromBottom() const {
  return std::max(0, (viewport()->height() - 2 * kMargin - 1) / LineHeight());
}

void TTextBox::EnsureWrapped() const {
  if (!d->wrapped_ || d->wrap_.Width() != WrapWidth()) {
    d->wrap_.Reset(PlainText(), WrapWidth());
    d->wrapped_ = true;
    d->range_behind_ = true;
  }
}

void TTextBox::EnsureLaidOut() {
  if (!isVisible()) {
    // A box never shown has had no resize event: lay its viewport out for its size first.
    QResizeEvent resize(size(), QSize());
    QAbstractScrollArea::event(&resize);
  }
  EnsureWrapped();
  // Also when this call did not wrap: a query may have, and queries leave the scroll bar alone.
  if (d->range_behind_)
    UpdateScrollBar();
}

void TTextBox::UpdateScrollBar() {
  if (!d->wrapped_)
    return;
  d->range_behind_ = false;
  // As QPlainTextEdit: the last line may scroll up to where the view holds the lines from the
  // text's end that fit whole with the document margins, and a page is that many lines.
  QScrollBar* bar = verticalScrollBar();
  const int lines = d->wrap_.LineCount();
  const int from_bottom = std::min(lines, LinesFromBottom());
  bar->setRange(0, lines - from_bottom);
  bar->setPageStep(from_bottom);
}

int TTextBox::DisplayLines() {
  EnsureLaidOut();
  return d->wrap_.LineCount();
}

int TTextBox::LineOfPosition(qsizetype position) const {
  EnsureWrapped();
  return d->wrap_.LineOf(position);
}

qsizetype TTextBox::LineStart(int line) const {
  EnsureWrapped();
  return d->wrap_.LineStart(line);
}

qsizetype TTextBox::LineEnd(int line) const {
  EnsureWrapped();
  return d->wrap_.LineEnd(PlainText(), line);
}

void TTextBox::EnsureCaretVisible() {
  if (!d->wrapped_ && !isVisible())
    return;  // wrapped on demand; a hidden box scrolls when asked
  EnsureLaidOut();
  // As QPlainTextEdit: a line above the view comes to its top; a line whose bottom reaches the
  // view's bottom edge comes to the bottom, as many lines above it as fit whole.
  QScrollBar* bar = verticalScrollBar();
  const int line = d->wrap_.LineOf(d->buffer_.Caret());
  const int height = viewport()->height();
  if (line < bar->value())
    bar->setValue(line);
  else if (TextTop() + (line - bar->value() + 1) * LineHeight() >= height)
    bar->setValue(std::max(0, line - height / LineHeight() + 1));
}

QTextLayout* TTextBox::LayoutOf(int line) const {
  const qsizetype start = d->wrap_.LineStart(line);
  const QString text = PlainText().mid(start, d->wrap_.LineEnd(PlainText(), line) - start);
  auto found = d->layouts_.find(text);
  if (found != d->layouts_.end())
    return found->get();
  if (d->layouts_.size() > kLayoutCache)
    d->layouts_.clear();
  auto layout = std::make_shared<QTextLayout>(text, font());
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout->setTextOption(option);
  layout->beginLayout();
  QTextLine only = layout->createLine();
  if (only.isValid())
    only.setPosition(QPointF(0, 0));
  layout->endLayout();
  d->layouts_.insert(text, layout);
  return layout.get();
}

QRect TTextBox::CursorRect(qsizetype position) const {
  return CaretRectF(position).toRect();
}

QRectF TTextBox::CaretRectF(qsizetype position) const {
  EnsureWrapped();
  const int line = d->wrap_.LineOf(position);
  return QRectF(XOnLine(position) + kMargin, (line - FirstLine()) * LineHeight() + TextTop(), 1,
                LineHeight());
}

qsizetype TTextBox::PositionAt(QPoint point) {
  EnsureLaidOut();
  // As QPlainTextEdit finds it: above the first line the text's start, below the last its end.
  const int below_top = point.y() - TextTop();
  const int line =
      FirstLine() + (below_top >= 0 ? below_top / LineHeight()
                                    : -((LineHeight() - 1 - below_top) / LineHeight()));
  if (line < 0)
    return 0;
  if (line >= d->wrap_.LineCount())
    return Length();
  return PositionOnLine(line, point.x() - kMargin);
}

qsizetype TTextBox::PositionOnLine(int line, double x) const {
  QTextLayout* layout = LayoutOf(line);
  int column = 0;
  if (layout->lineCount() > 0)
    column = layout->lineAt(0).xToCursor(x);
  const qsizetype start = d->wrap_.LineStart(line);
  qsizetype position = start + column;
  // A point past a wrapped line's end stays on that line, before its hanging spaces' end.
  const qsizetype end = d->wrap_.LineEnd(PlainText(), line);
  if (line + 1 < d->wrap_.LineCount() && position >= end && end == d->wrap_.LineStart(line + 1) &&
      end > start)
    position = end - 1;
  return std::clamp<qsizetype>(position, 0, Length());
}

double TTextBox::XOnLine(qsizetype position) const {
  EnsureWrapped();
  const int line = d->wrap_.LineOf(position);
  QTextLayout* layout = LayoutOf(line);
  const int column = static_cast<int>(position - d->wrap_.LineStart(line));
  return layout->lineCount() > 0 ? layout->lineAt(0).cursorToX(column) : 0;
}

void TTextBox::paintEvent(QPaintEvent*) {
  EnsureLaidOut();
  QPainter painter(viewport());
  const int first = verticalScrollBar()->value();
  const int height = LineHeight();
  const int last = std::min(d->wrap_.LineCount() - 1, first + viewport()->height() / height + 1);
  const QPalette& colors = palette();
  painter.setPen(colors.color(QPalette::Text));
  const qsizetype from = SelectionStart();
  const qsizetype to = SelectionEnd();
  const int caret_line = d->wrap_.LineOf(d->buffer_.Caret());
  for (int line = first; line <= last; ++line) {
    QTextLayout* layout = LayoutOf(line);
    const qsizetype start = d->wrap_.LineStart(line);
    const qsizetype end = d->wrap_.LineEnd(PlainText(), line);
    QList<QTextLayout::FormatRange> selections;
    if (from < to && from <= end && to > start) {
      QTextLayout::FormatRange range;
      range.start = static_cast<int>(std::max(from, start) - start);
      range.length = static_cast<int>(std::min(to, end) - std::max(from, start));
      if (to > end && end < Length() && PlainText()[end] == u'\n')
        range.length += 1;  // a selected line break shows as one space wide
      range.format.setBackground(colors.brush(QPalette::Highlight));
      range.format.setForeground(colors.brush(QPalette::HighlightedText));
      selections.append(range);
    }
    const QPointF at(kMargin, (line - first) * height + TextTop());
    if (line == caret_line && !d->preedit_.isEmpty()) {
      // The input method's pre-edit text shows at the caret, underlined, and is not cached.
      const QString base = PlainText().mid(start, end - start);
      QTextLayout composing(base, font());
      composing.setPreeditArea(static_cast<int>(d->buffer_.Caret() - start), d->preedit_);
      composing.beginLayout();
      composing.createLine();
      composing.endLayout();
      composing.draw(&painter, at);
      if (hasFocus())
        composing.drawCursor(
            &painter, at,
            static_cast<int>(d->buffer_.Caret() - start) + static_cast<int>(d->preedit_.size()));
      continue;
    }
    layout->draw(&painter, at, selections);
    if (line == caret_line && hasFocus() && d->caret_shown_)
      layout->drawCursor(&painter, at, static_cast<int>(d->buffer_.Caret() - start));
    if (d->drop_caret_ >= start && d->drop_caret_ <= end && d->wrap_.LineOf(d->drop_caret_) == line)
      layout->drawCursor(&painter, at, static_cast<int>(d->drop_caret_ - start));
  }
}

void TTextBox::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  if (d->wrapped_ && d->wrap_.Width() != WrapWidth()) {
    d->wrap_.Reset(PlainText(), WrapWidth());
  }
  UpdateScrollBar();
}

void TTextBox::scrollContentsBy(int, int) {
  viewport()->update();
}

void TTextBox::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    std::fill(d->advances_.begin(), d->advances_.end(), -1.0);
    d->layouts_.clear();
    d->wrapped_ = false;
    if (isVisible())
      EnsureLaidOut();
  }
}

}  // namespace ui
