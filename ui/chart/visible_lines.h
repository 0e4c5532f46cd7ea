// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <algorithm>
#include <iterator>
#include <map>
#include <vector>

namespace ui {

// Horizontal line segments seen from above. Segments at the same y are stacked in the order they
// arrive, each newer one hiding the older ones where they overlap, so only the visible pieces are
// kept: painting them costs what is on the screen, not the number of segments ever added.
// For each segment it also keeps what it hid when it arrived: the pieces of older segments that
// were visible under its span then. Only newer segments arrive after it, so that stays what lies
// beneath it for good, and a segment drawn half transparent (the hover highlight) is drawn over
// exactly that, as if every segment were drawn in order; the pieces kept add up to at most three
// per segment added.
class TVisibleLines {
 public:
  struct Piece {
    double y;
    double start;
    double end;
    int series;
  };

  void Clear() {
    rows_.clear();
    hidden_.clear();
  }
  // Lays the segment from `a` to `b` (either order) at height `y` on top of everything there.
  // `series` grows from one call to the next (segments arrive in drawing order) until Clear.
  // Amortised O(log p) for p pieces: each piece it hides is removed once.
  void Add(double y, double a, double b, int series);

  // Calls `visit(piece)` for every visible piece that overlaps [lo, hi].
  template <typename Visit>
  void ForEachPiece(double lo, double hi, Visit&& visit) const {
    for (const auto& [y, row] : rows_) {
      auto it = row.upper_bound(lo);
      if (it != row.begin() && std::prev(it)->second.end >= lo)
        --it;
      for (; it != row.end() && it->first <= hi; ++it)
        visit(Piece{y, it->first, it->second.end, it->second.series});
    }
  }

  // Calls `visit(piece)` for every piece that the segment of `series` hid when it was laid, cut to
  // its span, that overlaps [lo, hi]: what lies beneath that segment, left to right.
  template <typename Visit>
  void ForEachPieceBeneath(int series, double lo, double hi, Visit&& visit) const {
    const auto [first, last] =
        std::equal_range(hidden_.begin(), hidden_.end(), Hidden{series, {}},
                         [](const Hidden& a, const Hidden& b) { return a.by < b.by; });
    for (auto it = first; it != last; ++it) {
      if (it->piece.end >= lo && it->piece.start <= hi)
        visit(it->piece);
    }
  }

 private:
  struct Segment {
    double end;
    int series;
  };
  // Per y, the visible pieces by their start; pieces are disjoint closed intervals.
  using Row = std::map<double, Segment>;
  std::map<double, Row> rows_;
  // A piece hidden by the segment of series `by`; in the order of `by`, as the segments arrive.
  struct Hidden {
    int by;
    Piece piece;
  };
  std::vector<Hidden> hidden_;
};

}  // namespace ui
