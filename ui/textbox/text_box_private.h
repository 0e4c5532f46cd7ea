// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The text box's own state, shared by the files its code is split over (text_box.cpp,
// text_box_input.cpp, text_box_mouse.cpp) and seen by no one else.
#pragma once

#include <QBasicTimer>
#include <QHash>
#include <QPoint>
#include <QString>

#include <algorithm>
#include <memory>
#include <vector>

#include "ui/textbox/text_box.h"
#include "ui/textbox/text_buffer.h"
#include "ui/textbox/text_wrap.h"

class QTextLayout;

namespace ui {

struct TTextBox::Private {
  // Measured advances are kept for the code units below this one.
  static constexpr int kAdvanceTable = 0x3000;

  // The buffer tells the box of every edit and every move of the caret or the anchor.
  explicit Private(TTextBox* box) : buffer_{box} {}

  TTextBuffer buffer_;
  // The display lines, wrapped when first asked for and again at a change of width or font.
  // Mutable, as are the advances and the layouts below: queries fill them.
  mutable TTextWrap wrap_;
  mutable bool wrapped_ = false;
  // A query wrapped the text anew and the scroll bar's range is not yet set for it: the next
  // layout sets it (queries leave the scroll bar alone), and paints in between do nothing more.
  mutable bool range_behind_ = false;
  double preferred_x_ = -1;  // the x kept by Up, Down and the page keys, -1 when none
  bool tab_changes_focus_ = false;

  QString preedit_;
  bool caret_shown_ = true;
  QBasicTimer blink_;
  // Scrolls while the pointer is outside the view with the left button held.
  QBasicTimer autoscroll_;
  // A left press that selects, until a button's release or a drag's start.
  bool mouse_pressed_ = false;
  // A press on the selection (or on its edge) starts dragging it once the pointer moves farther
  // than the drag distance; a release before that places the caret.
  bool might_drag_ = false;
  QPoint press_point_;
  // While it runs, a press near the double-click's point is a triple-click.
  QBasicTimer triple_click_;
  QPoint triple_click_point_;
  // The word a double-click selected and the line (with its break) a triple-click selected, as
  // anchor and caret: dragging and Shift+click extend the selection by words or lines from them.
  // They follow edits as text cursors do; a placing of the caret by the mouse forgets them. Each
  // keeps the x its caret had when it was clicked, which Up, Down and the page keys go on from
  // once an extension comes back to the clicked span itself (a text cursor keeps its x so).
  struct Span {
    qsizetype anchor = 0;
    qsizetype caret = 0;
    double x = -1;
    bool Empty() const { return anchor == caret; }
    qsizetype Start() const { return std::min(anchor, caret); }
    qsizetype End() const { return std::max(anchor, caret); }
  };
  Span clicked_word_;
  Span clicked_line_;
  // A program's write in progress: it sets a new text, as QPlainTextEdit::setPlainText does,
  // after which no click is remembered.
  bool writing_ = false;
  qsizetype drop_caret_ = -1;  // where a drag over the box would drop, -1 when none

  // Per UTF-16 code unit below kAdvanceTable, negative until measured.
  mutable std::vector<double> advances_ = std::vector<double>(kAdvanceTable, -1.0);
  // The lines shaped for display, by their text.
  mutable QHash<QString, std::shared_ptr<QTextLayout>> layouts_;
};

}  // namespace ui
