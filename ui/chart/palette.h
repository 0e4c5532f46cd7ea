// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QPalette>

#include <array>

#include "ui/color.h"

namespace ui {

// The chart's own colors, worked out from the window's palette. The background of the panel and
// the plot area is the palette's base, so a dark theme gives a dark chart; the grid, the axes and
// their labels follow the palette's text. The markers' fills (the walk's red and black), the
// zero lines and the hover pen keep their own colors in every theme.
//
// Whatever stands on the background is kept apart from it by the contrast ratio of WCAG 2.1
// (ContrastRatio below), the measure a reader with low vision needs:
// - the axes and their labels (small text): 4.5:1;
// - the title (large text: 24 pixels, bold): 3:1;
// - each marker: 3:1 (graphics), by its fill or by its 1-pixel outline.
// A color that meets its minimum is kept as it is: the palette's text, the blue title, the black
// outline. One that does not is moved towards black or towards white, whichever stands further
// from the background, just as far as it takes to reach 4.5:1 (Legible): so the title stays blue,
// lighter on a dark background, darker on a mid grey, and always reads at once.
//
// The markers' outline is black while black stands out from the background at 3:1; on a darker
// background (a dark or a high-contrast black theme, where the black markers would vanish) it
// takes the labels' color instead, which stands out there at 4.5:1 or more. The outline and not
// the plot's ground changes, because the ground is the theme the user chose, and a black number
// has to stay a black square. On the light default palette every color is the one the walk's
// design gives: white ground, black text and outline, blue title.
struct TChartColors {
  QColor background;
  QColor grid;
  QColor axis;
  QColor outline;
  QColor title;

  static TChartColors Of(const QPalette& palette);
};

// The relative luminance of an opaque color, 0 for black to 1 for white (WCAG 2.1).
double RelativeLuminance(const QColor& color);
// (L1 + 0.05) / (L2 + 0.05) of the lighter and the darker color: 1 (equal) to 21 (black on
// white).
double ContrastRatio(const QColor& a, const QColor& b);
// `color` when it stands out from `background` at `minimum` or more; otherwise the first color
// on the way from `color` to black or to white (the one further from the background), in steps
// of 1/255, that stands out at 4.5:1. Black or white stands out from any color at 4.58:1 or
// more, so the way always ends there at the latest.
QColor Legible(const QColor& color, const QColor& background, double minimum);

using TChartPalette = std::array<TColor, 12>;

// The palette chosen by a palette index: 13 is the twelve-color palette of the walk chart; any
// other index gives twelve plain colors.
const TChartPalette& ChartPalette(int index);
// The entry (0-based) that holds `color`, or -1 when the palette lacks it.
int PaletteEntryOf(const TChartPalette& palette, TColor color);

// How many series of a chart have each palette entry as their color, and so which entry a new
// series without a color of its own takes.
class TPaletteHolders {
 public:
  // The first entry (0-based), in table order, that no series holds; when all twelve are held,
  // entry n mod 12, n being the number of series already in the chart. So the first series takes
  // entry 0, and the k-th series after it entry k mod 12, as long as none has its own color.
  int EntryForNewSeries(int series_count) const;
  // One more or one fewer series has `entry` as its color; -1, no palette color, counts nothing.
  void Hold(int entry);
  void Release(int entry);
  void Clear() { counts_.fill(0); }

 private:
  std::array<int, 12> counts_{};
};

}  // namespace ui
