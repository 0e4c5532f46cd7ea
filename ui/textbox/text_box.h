// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAbstractScrollArea>
#include <QString>

#include <memory>

#include "ui/textbox/text_buffer.h"

class QMenu;
class QTextLayout;

namespace ui {

// A plain multi-line text box that neither wraps nor shapes the whole text again on an edit.
//
// QPlainTextEdit lays out and shapes a whole paragraph again on every edit, and a list of numbers
// is one paragraph: at a million numbers one typed character costs over half a second. This box
// keeps the text as one string, wraps it into display lines incrementally (TTextWrap) and shapes
// only the lines in view, one QTextLayout each, kept while their text is unchanged. An edit still
// costs time proportional to what follows it, but only in cheap copies: the string moves the
// characters after the edit, and the wrap shifts the start of every later display line.
//
// Line breaks are '\n'. The vertical scroll bar moves by display lines. Words wrap at spaces and
// anywhere inside a word longer than the line. Editing: the caret keys with and without Shift,
// the standard shortcuts of QKeySequence, the mouse as QPlainTextEdit's (selection with
// auto-scroll, double- and triple-click for a word or a line and extension by words or lines,
// Shift+click, drag and drop of text, the wheel), the X11 selection (middle-click pastes it), a
// context menu with Qt's own translated actions, input methods, and undo/redo grouped as
// QPlainTextEdit groups it. The text, caret, selection, history and the character and word rules
// live in a TTextBuffer; the box shows it and turns keys, mouse and input methods into its edits.
class TTextBox : public QAbstractScrollArea, private TTextBuffer::Listener {
  Q_OBJECT

 public:
  explicit TTextBox(QWidget* parent = nullptr);
  ~TTextBox() override;

  // The text, the caret, the selection and the undo history, with their editing rules; every
  // edit and every move of the caret or the anchor, made here or on the buffer directly, is
  // shown and announced by the box.
  TTextBuffer& Buffer();
  const TTextBuffer& Buffer() const;

  const QString& PlainText() const;
  using CaretRule = TTextBuffer::CaretRule;
  // Replaces `length` code units at `at` by `text` as an undo step of its own.
  void Replace(qsizetype at, qsizetype length, const QString& text,
               CaretRule rule = CaretRule::kFollows);
  // The program's own write (TTextBuffer::Write): no undo step, and the history is cleared.
  void Write(qsizetype at, qsizetype length, const QString& text);
  // The program's own write of the whole text, changing only the span that differs; an equal
  // text is no write.
  void SetPlainText(const QString& text);
  qsizetype Length() const;

  qsizetype CaretPosition() const;
  qsizetype AnchorPosition() const;
  qsizetype SelectionStart() const;
  qsizetype SelectionEnd() const;
  QString SelectedText() const;
  // Moves the caret to `position`, extending the selection from the anchor when `keep_anchor`,
  // and scrolls it into view.
  void SetCaret(qsizetype position, bool keep_anchor = false);

  // The caret's rectangle at `position`, in the viewport's coordinates.
  QRect CursorRect(qsizetype position) const;
  QRectF CaretRectF(qsizetype position) const;
  // The display lines for the current width; a box not shown yet is wrapped for its own size.
  int DisplayLines();
  int LineHeight() const;

  bool TabChangesFocus() const;
  void SetTabChangesFocus(bool changes);

  bool IsUndoAvailable() const;
  bool IsRedoAvailable() const;
  QMenu* CreateStandardContextMenu();
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

  // The text of a display line, its line break excluded; the accessibility interface and input
  // methods read text line by line through this and PlainText(). These and the caret's
  // rectangles are queries: they wrap the text if need be and leave the view as it is, so a box
  // not shown answers for its viewport as last laid out (DisplayLines() lays it out for its size).
  int LineOfPosition(qsizetype position) const;
  qsizetype LineStart(int line) const;
  qsizetype LineEnd(int line) const;
  // The text position nearest to a viewport point.
  qsizetype PositionAt(QPoint point);

 public slots:
  void copy();
  void cut();
  void paste();
  // Selects the whole text; as Ctrl+A, it also becomes the X11 selection, which the context
  // menu's "Select All" leaves alone (as QPlainTextEdit's).
  void selectAll();
  void undo();
  void redo();
  void clear();

 signals:
  void textChanged();
  void cursorPositionChanged();
  void selectionChanged();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void changeEvent(QEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  // What the buffer tells: the one place where text changes are shown and announced, and the
  // one place where moves of the caret and the anchor are (signals, accessibility events).
  void TextEdited(qsizetype at, const QString& removed, const QString& inserted,
                  bool kept_before) override;
  void SelectionSet(qsizetype old_caret, qsizetype old_anchor, bool scroll) override;

  bool HandleShortcut(QKeyEvent* event);
  bool IsEditingKey(QKeyEvent* event) const;
  void MoveVertically(int lines, bool keep_anchor);
  // The position on a display line nearest to `x` (from the text's left edge, in fractions of a
  // pixel as a text cursor keeps its column), and the x of a position on its line.
  qsizetype PositionOnLine(int line, double x) const;
  double XOnLine(qsizetype position) const;

  double WrapWidth() const;
  // Wraps the text for the viewport's width unless that wrap is there already; a query, it
  // fills the wrap and nothing else. EnsureLaidOut also lays out the viewport of a box not shown
  // (it has had no resize event) and sets the scroll bar's range for the wrap.
  void EnsureWrapped() const;
  void EnsureLaidOut();
  void UpdateScrollBar();
  int VisibleLines() const;
  void EnsureCaretVisible();
  QTextLayout* LayoutOf(int line) const;
  void RestartBlink();
  void CopyToSelection();
  void StartDrag();
  // The mouse, as QPlainTextEdit's text control handles it (text_box_mouse.cpp).
  void PlaceCaretByMouse(qsizetype position, bool keep_anchor);
  void ExtendByWords(qsizetype position, double x);
  void ExtendByLines(qsizetype position);
  void PasteSelectionAt(QPoint point);
  void AutoScroll();
  QPoint InParagraph(QPoint point);
  void FollowEdit(qsizetype at, qsizetype removed, qsizetype inserted, bool kept_before);
  // The first line in view, and the top of the text's first line in the viewport: the document
  // margin above it shows only while the view is at the very top.
  int FirstLine() const;
  int TextTop() const;
  // The lines the view holds from the text's end, as QPlainTextEdit counts them for its scroll
  // range: both document margins and a pixel taken off the height.
  int LinesFromBottom() const;
  // Text dropped or pasted from outside, its line breaks made '\n'.
  static QString FromOutside(QString text);

  // The box's state, defined in text_box_private.h.
  struct Private;
  std::unique_ptr<Private> const d;
};

}  // namespace ui
