// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/chart/paint.h"

#include <QPainter>

#include "ui/chart/palette.h"
#include "ui/chart/scale.h"
#include "ui/design_font.h"

namespace ui {
namespace {

// Horizontal pixels per x label: NiceTicks aims for x ticks about this far apart, and each label
// is centred in a box this wide under its tick.
constexpr int kXLabelSpacing = 80;
// Vertical pixels between y ticks; a y label's box is only 14 rows tall, so neighbouring labels do
// not overlap.
constexpr int kYLabelSpacing = 40;

// A pixel index maps to its centre, so a 1-pixel line drawn with LinePen's square caps fills
// exactly one row or column of pixels.
QPointF Centre(int column, int row) {
  return QPointF(column + 0.5, row + 0.5);
}

}  // namespace

void DrawAxes(QPainter& painter, const TChartScale& scale, const TChartColors& colors) {
  const QRect& plot = scale.plot;
  // An empty plot area draws nothing, not even the two axis lines.
  if (plot.isEmpty())
    return;
  painter.setFont(DesignFont(FallbackWidth::kNatural));
  const QColor& grid = colors.grid;
  const QColor& axis = colors.axis;
  const int bottom = plot.top() + plot.height();  // the row just below the plot area

  double step = 0;
  // NiceTicks sets `step`, which TickText needs to choose the decimals; the y loop reuses the same
  // variable.
  for (double value : NiceTicks(scale.x_min, scale.x_max, plot.width(), kXLabelSpacing, &step)) {
    const int column = scale.Column(value);
    painter.setPen(LinePen(grid, 1));
    painter.drawLine(Centre(column, plot.top()), Centre(column, bottom - 1));
    painter.setPen(LinePen(axis, 1));
    // The tick marks run from bottom + 1 to bottom + 3, below the axis row itself, which the axis
    // line drawn last covers.
    painter.drawLine(Centre(column, bottom + 1), Centre(column, bottom + 3));
    painter.drawText(QRect(column - kXLabelSpacing / 2, bottom + 5, kXLabelSpacing, 14),
                     Qt::AlignHCenter | Qt::AlignTop, TickText(value, step));
  }

  // Without y_known there is no y grid and there are no y labels, but the axis lines are still
  // drawn.
  if (scale.y_known) {
    double lo = scale.y_min;
    double hi = scale.y_max;
    // The labels cover the rows shown, including the margins that keep extreme markers whole.
    if (scale.y_spread) {
      // YAt inverts Row, so these are the values at the bottom and top rows, 4 rows beyond y_max
      // and y_min.
      lo = scale.YAt(bottom - 1);
      hi = scale.YAt(plot.top());
    }
    for (double value : NiceTicks(lo, hi, plot.height(), kYLabelSpacing, &step)) {
      const int row = scale.Row(value);
      painter.setPen(LinePen(grid, 1));
      painter.drawLine(Centre(plot.left(), row), Centre(plot.right(), row));
      painter.setPen(LinePen(axis, 1));
      painter.drawLine(Centre(plot.left() - 4, row), Centre(plot.left() - 2, row));
      // Each label is right-aligned in a box from the widget's left edge to 7 pixels left of the
      // plot, centred on its row.
      painter.drawText(QRect(0, row - 7, plot.left() - 7, 14), Qt::AlignRight | Qt::AlignVCenter,
                       TickText(value, step));
    }
  }

  // The axis lines come last so they lie over the grid, one column left of the plot and on the row
  // below it.
  painter.setPen(LinePen(axis, 1));
  painter.drawLine(Centre(plot.left() - 1, plot.top()), Centre(plot.left() - 1, bottom));
  painter.drawLine(Centre(plot.left() - 1, bottom), Centre(plot.right() + 1, bottom));
}

}  // namespace ui
