// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/chart/series_points.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui {
namespace {

// Slots are stored as std::uint8_t in color_indices_, so at most 255 colours get one (slots 0 to
// 254).
constexpr std::size_t kMostColors = 255;

// Whether `y` is kept exactly by a 32-bit integer (minus zero is not: it would come back plus).
bool IsWhole32(double y) {
  // 3.0 passes; 3.5 fails the trunc test, 2147483648.0 fails the upper bound, and NaN fails every
  // comparison.
  return y >= std::numeric_limits<std::int32_t>::min() &&
         y <= std::numeric_limits<std::int32_t>::max() && y == std::trunc(y) &&
         !(y == 0 && std::signbit(y));
}

template <typename T>
void ShrinkIfMostlyUnused(std::vector<T>& column) {
  // A vector with capacity 1000 is shrunk while it holds 249 or fewer elements, and kept at 250.
  if (column.size() < column.capacity() / 4)
    column.shrink_to_fit();
}

}  // namespace

// The infinities let the first std::min/std::max take the first y as it is, and they are what
// MinY/MaxY give for an empty store.
TSeriesPoints::TSeriesPoints()
    : min_y_(std::numeric_limits<double>::infinity()),
      max_y_(-std::numeric_limits<double>::infinity()) {}

// Reached from AddIndexed once the colour was not found. With a free slot, the colour takes the
// next slot and AddIndexed then finds it there. Otherwise Add is given x = Count(); the colour
// fits no slot, so the store turns general first.
void TSeriesPoints::AddIndexedWithNewColor(std::int32_t y, TColor color) {
  if (compact_ && colors_used_.size() < kMostColors) {
    colors_used_.push_back(color);
    AddIndexed(y, color);
    return;
  }
  Add(static_cast<double>(Count()), y, color);
}

// Returns the slot of a colour already used, or hands out the next free one.
int TSeriesPoints::ColorSlot(TColor color) {
  if (!compact_)
    return -1;
  const auto used = std::find(colors_used_.begin(), colors_used_.end(), color);
  if (used != colors_used_.end())
    return static_cast<int>(used - colors_used_.begin());
  if (colors_used_.size() == kMostColors)
    return -1;
  colors_used_.push_back(color);
  return static_cast<int>(colors_used_.size() - 1);
}

std::size_t TSeriesPoints::Add(double x, double y, TColor color) {
  if (compact_) {
    // The point stays compact only if its x is the next index (with 3 points, x must be 3.0), its
    // y is whole, and its colour has or can get a slot.
    const bool fits =
        x == static_cast<double>(Count()) && IsWhole32(y) &&
        (colors_used_.size() < kMostColors ||
         std::find(colors_used_.begin(), colors_used_.end(), color) != colors_used_.end());
    if (fits) {
      AddIndexed(static_cast<std::int32_t>(y), color);
      return Count() - 1;
    }
    // ToGeneral keeps the points so far, and this point is then inserted as a general one below.
    ToGeneral();
  }
  // Points almost always arrive in ascending x: then this is a plain append.
  std::size_t index = xs_.size();
  // upper_bound puts the point after any equal x: with xs {0, 1, 1, 2}, x = 1 goes to index 3.
  if (!xs_.empty() && x < xs_.back())
    index = static_cast<std::size_t>(std::upper_bound(xs_.begin(), xs_.end(), x) - xs_.begin());
  const auto at = static_cast<std::ptrdiff_t>(index);
  xs_.insert(xs_.begin() + at, x);
  ys_.insert(ys_.begin() + at, y);
  colors_.insert(colors_.begin() + at, color);
  // Points are never removed here except by Truncate, so the running extremes stay exact.
  min_y_ = std::min(min_y_, y);
  max_y_ = std::max(max_y_, y);
  return index;
}

// Copies the compact points into the general columns, with room for the point about to be added.
void TSeriesPoints::ToGeneral() {
  const std::size_t count = Count();
  xs_.reserve(count + 1);
  ys_.reserve(count + 1);
  colors_.reserve(count + 1);
  for (std::size_t i = 0; i < count; ++i) {
    xs_.push_back(static_cast<double>(i));
    ys_.push_back(whole_ys_[i]);
    colors_.push_back(colors_used_[color_indices_[i]]);
  }
  // This must run while compact_ is still true, or it returns at once. It leaves min_y_/max_y_
  // correct for Add to keep updating.
  UpdateExtremes();
  whole_ys_ = {};
  color_indices_ = {};
  colors_used_ = {};
  block_extremes_ = {};
  compact_ = false;
}

void TSeriesPoints::Truncate(std::size_t count) {
  if (count >= Count())
    return;
  // In compact mode the extremes are only marked stale. extremes_cut_ forces a recount even when
  // as many points are added back. For example, known 10000, cut to 5000, 5000 added again.
  if (compact_) {
    whole_ys_.resize(count);
    color_indices_.resize(count);
    extremes_known_ = std::min(extremes_known_, count);
    extremes_cut_ = true;
    return;
  }
  xs_.resize(count);
  ys_.resize(count);
  colors_.resize(count);
  // Here every remaining y is scanned again.
  min_y_ = std::numeric_limits<double>::infinity();
  max_y_ = -std::numeric_limits<double>::infinity();
  for (double y : ys_) {
    min_y_ = std::min(min_y_, y);
    max_y_ = std::max(max_y_, y);
  }
}

void TSeriesPoints::ReleaseUnused() {
  ShrinkIfMostlyUnused(whole_ys_);
  ShrinkIfMostlyUnused(color_indices_);
  ShrinkIfMostlyUnused(xs_);
  ShrinkIfMostlyUnused(ys_);
  ShrinkIfMostlyUnused(colors_);
}

// A fresh object resets the store to compact and empty.
void TSeriesPoints::Clear() {
  *this = TSeriesPoints();
}

std::size_t TSeriesPoints::MemoryBytes() const {
  // color_indices_ holds one byte per element, so its capacity is already a byte count.
  return whole_ys_.capacity() * sizeof(std::int32_t) + color_indices_.capacity() +
         colors_used_.capacity() * sizeof(TColor) + xs_.capacity() * sizeof(double) +
         ys_.capacity() * sizeof(double) + colors_.capacity() * sizeof(TColor) +
         block_extremes_.capacity() * sizeof(Extremes);
}

double TSeriesPoints::MinY() const {
  UpdateExtremes();
  return min_y_;
}

double TSeriesPoints::MaxY() const {
  UpdateExtremes();
  return max_y_;
}

void TSeriesPoints::UpdateExtremes() const {
  // Returns early in general mode, or when no point was added or cut since the last count.
  if (!compact_ || (extremes_known_ == whole_ys_.size() && !extremes_cut_))
    return;
  extremes_cut_ = false;
  // The blocks from the one holding the first point not accounted for are found again.
  std::size_t block = extremes_known_ / kBlock;
  // With 10000 known, block is 2: the entries for points 0 to 8191 are kept, and the count starts
  // again at 8192.
  block_extremes_.resize(block);
  for (std::size_t from = block * kBlock; from < whole_ys_.size(); from += kBlock) {
    const auto begin = whole_ys_.begin() + static_cast<std::ptrdiff_t>(from);
    const auto end =
        whole_ys_.begin() + static_cast<std::ptrdiff_t>(std::min(from + kBlock, whole_ys_.size()));
    // A plain loop, which the compiler vectorises; std::minmax_element it does not.
    Extremes extremes{*begin, *begin};
    for (auto y = begin; y != end; ++y) {
      extremes.min = std::min(extremes.min, *y);
      extremes.max = std::max(extremes.max, *y);
    }
    block_extremes_.push_back(extremes);
  }
  ShrinkIfMostlyUnused(block_extremes_);
  extremes_known_ = whole_ys_.size();
  min_y_ = std::numeric_limits<double>::infinity();
  max_y_ = -std::numeric_limits<double>::infinity();
  // With no blocks, the result stays +inf and -inf.
  for (const Extremes& extremes : block_extremes_) {
    min_y_ = std::min<double>(min_y_, extremes.min);
    max_y_ = std::max<double>(max_y_, extremes.max);
  }
}

std::pair<std::size_t, std::size_t> TSeriesPoints::IndexRange(double lo, double hi) const {
  if (!compact_) {
    const auto first = std::lower_bound(xs_.begin(), xs_.end(), lo);
    const auto last = std::upper_bound(first, xs_.end(), hi);
    return {static_cast<std::size_t>(first - xs_.begin()),
            static_cast<std::size_t>(last - xs_.begin())};
  }
  // x is the index: the range is worked out as the binary search over an x column would find
  // it (a NaN bound compares false with everything: nothing lies below it, nothing above).
  const auto count = static_cast<double>(Count());
  // With 10 points, lo 2.5 and hi 6.2 give first ceil(2.5) = 3 and last floor(6.2) + 1 = 7, which
  // is indices 3 to 6.
  const double first = lo > 0 ? std::min(count, std::ceil(lo)) : 0;
  double last = count;
  if (hi < count)
    last = hi >= 0 ? std::floor(hi) + 1 : 0;
  // std::max keeps the range from inverting. For example, lo 5 and hi 3 give first 5 and last 4,
  // which becomes {5, 5}, an empty range.
  return {static_cast<std::size_t>(first), static_cast<std::size_t>(std::max(first, last))};
}

}  // namespace ui
