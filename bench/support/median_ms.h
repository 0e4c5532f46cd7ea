// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <utility>
#include <vector>

// The time `action` takes, in milliseconds.
template <typename Action>
double ElapsedMs(Action&& action) {
  QElapsedTimer timer;
  timer.start();
  action();
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The median of timings gathered one by one, where one run times several things at once.
inline double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// The median of `runs` timings of `action`, in milliseconds; `prepare` runs before each timing
// and is not part of it.
template <typename Prepare, typename Action>
double MedianMs(int runs, Prepare&& prepare, Action&& action) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    prepare();
    times.push_back(ElapsedMs(action));
  }
  return Median(std::move(times));
}

// The same with nothing to prepare.
template <typename Action>
double MedianMs(int runs, Action&& action) {
  return MedianMs(
      runs, [] {}, action);
}
