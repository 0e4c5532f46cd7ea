// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "main/walk_reader.h"

#include <array>

#include "main/main_internal.h"
#include "main/walk_text.h"

namespace {

constexpr std::int32_t kCheckpointEvery = 256;

// The characters a piece is trimmed of, spaces apart: spaces cut the pieces.
bool IsControl(QChar c) {
  return c.unicode() < 0x20;
}

bool IsDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

bool OnlySpaces(QStringView text) {
  for (QChar c : text) {
    if (c != u' ')
      return false;
  }
  return true;
}

// Whether each number 0 .. 36 is red, as a table: the colours of a list are random, and a
// branch on them would be mispredicted every other number.
const std::array<bool, 37> kRed = [] {
  std::array<bool, 37> red{};
  for (int number = 1; number <= 36; ++number)
    red[static_cast<std::size_t>(number)] = IsInRedNumbers(number);
  return red;
}();

// The points of one stretch between two checkpoints, gathered before they go into the series
// together.
struct Stretch {
  std::array<std::int32_t, kCheckpointEvery> ys;
  std::array<std::uint8_t, kCheckpointEvery> color_slots;
  std::size_t count = 0;
};

}  // namespace

TWalkReader::TWalkReader() : checkpoints_{Checkpoint{}} {}

void TWalkReader::Restart() {
  checkpoints_.assign(1, Checkpoint{});
  points_read_ = 0;
}

std::optional<qsizetype> TWalkReader::Read(QStringView text, qsizetype changed_from,
                                           ui::TChartSeries& series) {
  if (series.Count() != points_read_)
    Restart();
  while (checkpoints_.size() > 1 && checkpoints_.back().offset > changed_from)
    checkpoints_.pop_back();
  const Checkpoint from = checkpoints_.back();

  std::optional<qsizetype> kept;
  series.ReplaceIndexedFrom(from.points, [&](ui::TSeriesPoints& points) {
    const int red_slot = points.ColorSlot(kRedColor);
    const int black_slot = points.ColorSlot(kBlackColor);
    if (red_slot < 0 || black_slot < 0)
      return;  // the series holds other points: the whole reading refills it
    const std::array<std::uint8_t, 2> slot_of_red = {static_cast<std::uint8_t>(black_slot),
                                                     static_cast<std::uint8_t>(red_slot)};
    const QChar* data = text.data();
    const qsizetype size = text.size();
    // Every piece takes two characters at least, its space included.
    points.Reserve(static_cast<std::size_t>(from.points) +
                   static_cast<std::size_t>(size - from.offset) / 2 + 1);
    // `at` is where a piece starts: the start of the text or right after a single space.
    qsizetype at = from.offset;
    std::int32_t index = from.points;
    std::int32_t balance = from.balance;
    Stretch stretch;
    auto add = [&](unsigned value) {
      const bool red = kRed[value];
      balance += red ? 1 : -1;
      stretch.ys[stretch.count] = balance;
      stretch.color_slots[stretch.count] = slot_of_red[red];
      ++stretch.count;
    };
    auto flush = [&] {
      points.AddIndexedInSlots(stretch.ys.data(), stretch.color_slots.data(), stretch.count);
      index += static_cast<std::int32_t>(stretch.count);
      stretch.count = 0;
    };
    while (true) {
      if (index % kCheckpointEvery == 0 && index > checkpoints_.back().points)
        checkpoints_.push_back({at, index, balance});
      // Nearly every piece is one or two digits and a space: they are read without a branch on
      // the digits themselves, up to the next checkpoint.
      const std::size_t room =
          static_cast<std::size_t>(kCheckpointEvery - index % kCheckpointEvery);
      while (stretch.count < room && at + 2 < size) {
        const unsigned first = data[at].unicode() - u'0';
        const unsigned second = data[at + 1].unicode() - u'0';
        const bool two = second < 10;
        const unsigned two_mask = 0u - static_cast<unsigned>(two);
        const unsigned value = first + ((first * 9 + second) & two_mask);
        const qsizetype space = at + 1 + static_cast<qsizetype>(two);
        if (!(first < 10 && data[space] == u' ' && value - 1 < 36))
          break;
        add(value);
        at = space + 1;
      }
      const bool stretch_full = stretch.count == room;
      flush();
      if (stretch_full)
        continue;
      if (at == size || data[at] == u' ') {
        // Spaces to the end after at least one piece: the trailing run, which is not written
        // back. Anything else here (no piece yet, two spaces inside) is not covered.
        if (index > 0 && OnlySpaces(text.sliced(at)))
          kept = at - 1;
        return;
      }
      // A piece with line breaks or other control characters around its digits, or the last.
      qsizetype p = at;
      while (p < size && IsControl(data[p]))
        ++p;
      unsigned value = 0;
      const qsizetype digits_from = p;
      while (p < size && IsDigit(data[p]) && p - digits_from < 3) {
        value = value * 10 + (data[p].unicode() - u'0');
        ++p;
      }
      const qsizetype digits = p - digits_from;
      while (p < size && IsControl(data[p]))
        ++p;
      if (digits == 0 || digits > 2 || value < 1 || value > 36 || (p < size && data[p] != u' '))
        return;
      add(value);
      flush();
      if (p == size) {
        kept = size;
        return;
      }
      at = p + 1;
    }
  });
  points_read_ = series.Count();
  return kept;
}
