// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "ui/color.h"

namespace ui {

// The points of a series: x ascending, y, and each point's own colour (clTeeColor for the
// series colour), with the smallest and largest y.
//
// A walk's points, the usual case, are kept small: while every point has its index for x, a
// whole y that fits 32 bits and one of at most 255 colours, a point takes 5 bytes (y as an
// integer, the colour as an index into the colours used) and x is not stored. The first point
// that does not fit turns the store into general columns (8 + 8 + 4 bytes a point) until the
// next Clear. Either way the accessors give the same values.
class TSeriesPoints {
 public:
  TSeriesPoints();

  std::size_t Count() const { return compact_ ? whole_ys_.size() : xs_.size(); }
  double X(std::size_t index) const { return compact_ ? static_cast<double>(index) : xs_[index]; }
  double Y(std::size_t index) const { return compact_ ? whole_ys_[index] : ys_[index]; }
  TColor Color(std::size_t index) const {
    return compact_ ? colors_used_[color_indices_[index]] : colors_[index];
  }
  // The bytes the points' columns hold, used or kept for more points.
  std::size_t MemoryBytes() const;
  // +inf and -inf when there are no points.
  double MinY() const;
  double MaxY() const;
  // The half-open index range of the points whose x lies in [lo, hi].
  std::pair<std::size_t, std::size_t> IndexRange(double lo, double hi) const;

  // Puts the point where x stays ascending, after any equal x, and returns its index. O(1)
  // amortised when x does not decrease.
  std::size_t Add(double x, double y, TColor color);
  // Appends a point whose x is its index; a walk's points arrive here, millions at a time.
  void AddIndexed(std::int32_t y, TColor color) {
    if (compact_) {
      for (std::size_t used = 0; used < colors_used_.size(); ++used) {
        if (colors_used_[used] == color) {
          whole_ys_.push_back(y);
          color_indices_.push_back(static_cast<std::uint8_t>(used));
          return;
        }
      }
    }
    AddIndexedWithNewColor(y, color);
  }
  // A colour's slot for AddIndexedInSlots, taking a slot for a new colour; -1 when the store holds
  // general columns or all 255 slots are taken.
  int ColorSlot(TColor color);
  // AddIndexed for `count` points at once, each with a colour's slot: the store is compact then,
  // and nothing is looked up.
  void AddIndexedInSlots(const std::int32_t* ys, const std::uint8_t* color_slots,
                         std::size_t count) {
    whole_ys_.insert(whole_ys_.end(), ys, ys + count);
    color_indices_.insert(color_indices_.end(), color_slots, color_slots + count);
  }
  // Makes room for `count` points in the compact store: pages never written take no memory, so
  // a generous count costs nothing, and the points then never move as they arrive.
  void Reserve(std::size_t count) {
    if (compact_) {
      whole_ys_.reserve(count);
      color_indices_.reserve(count);
    }
  }
  // Keeps the first `count` points. The memory stays, for the points that usually follow.
  void Truncate(std::size_t count);
  // Gives back the memory of points removed, when most of it is unused.
  void ReleaseUnused();
  // Removes every point and gives the memory back.
  void Clear();

 private:
  void AddIndexedWithNewColor(std::int32_t y, TColor color);
  void ToGeneral();
  void UpdateExtremes() const;

  bool compact_ = true;
  // Compact: y as integers and the colour as an index into colors_used_.
  std::vector<std::int32_t> whole_ys_;
  std::vector<std::uint8_t> color_indices_;
  std::vector<TColor> colors_used_;
  // General: x, y and colour columns; the paint path reads x alone for its binary search.
  std::vector<double> xs_;
  std::vector<double> ys_;
  std::vector<TColor> colors_;

  // The extremes. Compact: worked out when asked for, from the extremes of each block of kBlock
  // points, of which those holding points added or removed since are found again; so cutting
  // off the end and appending costs what was cut and appended. General: kept as points arrive.
  static constexpr std::size_t kBlock = 4096;
  struct Extremes {
    std::int32_t min;
    std::int32_t max;
  };
  mutable std::vector<Extremes> block_extremes_;
  // The compact points whose blocks' extremes are known, and whether points were cut off since
  // (the count alone would not tell when as many were added again).
  mutable std::size_t extremes_known_ = 0;
  mutable bool extremes_cut_ = false;
  mutable double min_y_;
  mutable double max_y_;
};

}  // namespace ui
