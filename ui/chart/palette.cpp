// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/chart/palette.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace ui {
namespace {

// The grid lies this far (out of 255) from the background towards the axes' color: a faint
// line on a light or a dark ground alike, and on white under black text the grey (232, 232, 232).
constexpr int kGridShare = 23;

// The minimums of WCAG 2.1: text of ordinary size, and large text and graphics.
constexpr double kTextContrast = 4.5;
constexpr double kLargeContrast = 3;

const QColor kTitleBlue(0, 0, 255);
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);

int Blend(int from, int to, int share) {
  return from + ((to - from) * share + (to > from ? 127 : -127)) / 255;
}

QColor Blend(const QColor& from, const QColor& to, int share) {
  return QColor(Blend(from.red(), to.red(), share), Blend(from.green(), to.green(), share),
                Blend(from.blue(), to.blue(), share));
}

double Linear(int channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

double RelativeLuminance(const QColor& color) {
  return 0.2126 * Linear(color.red()) + 0.7152 * Linear(color.green()) +
         0.0722 * Linear(color.blue());
}

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = RelativeLuminance(a) + 0.05;
  const double lb = RelativeLuminance(b) + 0.05;
  return la > lb ? la / lb : lb / la;
}

QColor Legible(const QColor& color, const QColor& background, double minimum) {
  if (ContrastRatio(color, background) >= minimum)
    return color;
  const QColor& end =
      ContrastRatio(kBlack, background) > ContrastRatio(kWhite, background) ? kBlack : kWhite;
  // The ratio need not grow at every step (a dark color on its way to white first passes the
  // background's own luminance): the first step that reaches it is taken.
  for (int share = 1; share < 255; ++share) {
    const QColor step = Blend(color, end, share);
    if (ContrastRatio(step, background) >= kTextContrast)
      return step;
  }
  return end;
}

// The colors the walk's design leaves open follow the chart's palette, so a dark theme gives a
// dark chart; each is then kept legible on it (see the header).
TChartColors TChartColors::Of(const QPalette& palette) {
  TChartColors colors;
  colors.background = palette.color(QPalette::Active, QPalette::Base);
  colors.axis =
      Legible(palette.color(QPalette::Active, QPalette::Text), colors.background, kTextContrast);
  colors.grid = Blend(colors.background, colors.axis, kGridShare);
  colors.outline =
      ContrastRatio(kBlack, colors.background) >= kLargeContrast ? kBlack : colors.axis;
  colors.title = Legible(kTitleBlue, colors.background, kLargeContrast);
  return colors;
}

const TChartPalette& ChartPalette(int index) {
  static constexpr TChartPalette kTwelveColors = {
      0xA36644, 0x359CF3, 0x144CF1, 0xA8974E, 0x6B402B, 0x637B1D,
      0x0E08B3, 0x5DC0F2, 0x9EB75D, 0x707070, 0x8DEAF3, 0xB4B4B4,
  };
  // Red, green, blue, olive, purple, teal, maroon, lime, fuchsia, grey, yellow, navy.
  static constexpr TChartPalette kPlain = {
      0x0000FF, 0x008000, 0xFF0000, 0x008080, 0x800080, 0x808000,
      0x000080, 0x00FF00, 0xFF00FF, 0x808080, 0x00FFFF, 0x800000,
  };
  return index == 13 ? kTwelveColors : kPlain;
}

int PaletteEntryOf(const TChartPalette& palette, TColor color) {
  const auto found = std::find(palette.begin(), palette.end(), color);
  return found == palette.end() ? -1 : static_cast<int>(found - palette.begin());
}

int TPaletteHolders::EntryForNewSeries(int series_count) const {
  const auto free = std::find(counts_.begin(), counts_.end(), 0);
  return free != counts_.end() ? static_cast<int>(free - counts_.begin())
                               : series_count % static_cast<int>(counts_.size());
}

void TPaletteHolders::Hold(int entry) {
  if (entry >= 0)
    ++counts_[static_cast<std::size_t>(entry)];
}

void TPaletteHolders::Release(int entry) {
  if (entry >= 0)
    --counts_[static_cast<std::size_t>(entry)];
}

}  // namespace ui
