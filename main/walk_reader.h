// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

#include "ui/chart/series.h"

// Reads the walk again after an edit from where the edit begins, instead of reading the whole
// text of the number box (ReadWalk) at every rebuild. What it covers, it reads exactly as
// ReadWalk does; whatever else it meets, it leaves to ReadWalk.
//
// It covers a text of pieces cut at single spaces, each piece a number 1 .. 36 of one or two
// ASCII digits, with line breaks or other characters below U+0020 before or after the digits,
// and any run of spaces at the very end. For such a text ReadWalk accepts every piece, reports
// nothing and writes back the text without its trailing spaces. Everything else is not covered:
// an empty text, a space at the start, two spaces inside, an empty piece, any other character,
// a number outside 1 .. 36 (a message and a removal follow there, which ReadWalk works out).
//
// Every 256 pieces it keeps a checkpoint: where the piece starts, the points before it and the
// balance after them. A reading resumes at the last checkpoint at or before the lowest position
// that changed, keeps the series' points before it and reads on to the end in one pass over the
// text, without copying it.
class TWalkReader {
 public:
  TWalkReader();

  // Reads `text`, unchanged before `changed_from` since the last reading, into `series`, whose
  // points are those the last reading left (else it reads from the start). Returns the length of
  // the text to write back (the text less its trailing spaces), or nothing when the text is not
  // covered: the series then holds some of its points, and the caller reads the text whole and
  // calls Restart.
  std::optional<qsizetype> Read(QStringView text, qsizetype changed_from, ui::TChartSeries& series);
  // Forgets the checkpoints: the next reading starts at the beginning.
  void Restart();

 private:
  struct Checkpoint {
    qsizetype offset = 0;
    std::int32_t points = 0;
    std::int32_t balance = 0;
  };
  std::vector<Checkpoint> checkpoints_;
  // The series' point count after the last reading: one that differs was changed by others.
  int points_read_ = 0;
};
