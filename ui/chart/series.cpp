// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/chart/series.h"

#include <algorithm>
#include <stdexcept>

#include "ui/chart/chart_model.h"

namespace ui {

TChartSeries::TChartSeries() = default;

int TChartSeries::AddXY(double x, double y, const QString& label, TColor color) {
  // points_.Add returns the index at which the point was placed, after any point with an equal x.
  const std::size_t index = points_.Add(x, y, color);
  // Labels start being kept only once a non-empty label arrives; the resize pads earlier points
  // with empty labels first, so with 4 points and the new one at index 3, the resize gives 3
  // labels and the insert makes 4.
  if (!labels_.empty() || !label.isEmpty()) {
    labels_.resize(points_.Count() - 1);
    labels_.insert(labels_.begin() + static_cast<std::ptrdiff_t>(index), label);
  }
  // Before the series is bound to a model, no notice is sent.
  if (model_)
    model_->PointAdded(*this, y);
  return static_cast<int>(index);
}

void TChartSeries::ReplaceIndexedFrom(int first, const std::function<void(TSeriesPoints&)>& fill) {
  // A negative `first` counts as 0, so every point is replaced.
  points_.Truncate(static_cast<std::size_t>(std::max(first, 0)));
  fill(points_);
  points_.ReleaseUnused();
  // Labels of removed points are dropped, and points added by `fill` get empty labels.
  if (!labels_.empty())
    labels_.resize(points_.Count());
  Cleared();
}

void TChartSeries::Clear() {
  points_.Clear();
  // Assigning a fresh vector gives the labels' memory back, which clear() alone would keep.
  labels_ = {};
  Cleared();
}

void TChartSeries::Cleared() {
  // Only the first call passes true to the model; every later call passes false.
  const bool first_clear = !cleared_;
  cleared_ = true;
  if (model_)
    model_->SeriesCleared(*this, first_clear);
}

double TChartSeries::XValue(int index) const {
  CheckIndex(index);
  return points_.X(static_cast<std::size_t>(index));
}

double TChartSeries::YValue(int index) const {
  CheckIndex(index);
  return points_.Y(static_cast<std::size_t>(index));
}

TColor TChartSeries::ValueColor(int index) const {
  CheckIndex(index);
  const TColor color = points_.Color(static_cast<std::size_t>(index));
  // clTeeColor on a point stands for the automatic color, which is the series color.
  return color == clTeeColor ? color_ : color;
}

QString TChartSeries::Label(int index) const {
  CheckIndex(index);
  // An empty labels_ means no point has ever had a label.
  return labels_.empty() ? QString() : labels_[static_cast<std::size_t>(index)];
}

void TChartSeries::CheckIndex(int index) const {
  if (index < 0 || index >= Count())
    throw std::out_of_range("TChartSeries: point index out of range");
}

double TChartSeries::LastX() const {
  if (Count() == 0)
    throw std::runtime_error("The series has no points");
  // Because x values are ascending, the last point holds the largest x.
  return points_.X(points_.Count() - 1);
}

void TChartSeries::SetSeriesColor(TColor color) {
  const TColor old_color = color_;
  color_ = color;
  has_color_ = true;
  // A color set by the owner no longer counts as a palette entry.
  palette_entry_ = -1;
  if (model_)
    model_->SeriesColorChanged(old_color, color_);
}

void TChartSeries::BindTo(TChartModel* model, TChart* chart, int index) {
  model_ = model;
  chart_ = chart;
  index_ = index;
}

// Unlike SetSeriesColor, this does not notify the model.
void TChartSeries::TakePaletteColor(TColor color, int entry) {
  color_ = color;
  has_color_ = true;
  palette_entry_ = entry;
}

std::pair<int, int> TChartSeries::IndexRange(double lo, double hi) const {
  const auto [first, last] = points_.IndexRange(lo, hi);
  return {static_cast<int>(first), static_cast<int>(last)};
}

}  // namespace ui
