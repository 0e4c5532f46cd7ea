// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The points of a series, kept small for a walk and in general columns otherwise, against a plain
// list of (x, y, colour) in ascending x: seeded random adds, walk fills, cuts and clears must
// give the same points, extremes and visible ranges either way.

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "ui/chart/series_points.h"

namespace {

struct Point {
  double x;
  double y;
  ui::TColor color;
};

// The plain model: points in ascending x, a new one after any equal x.
struct Model {
  std::vector<Point> points;

  void Add(double x, double y, ui::TColor color) {
    const auto at = std::upper_bound(points.begin(), points.end(), x,
                                     [](double value, const Point& p) { return value < p.x; });
    points.insert(at, {x, y, color});
  }
  std::pair<std::size_t, std::size_t> IndexRange(double lo, double hi) const {
    const auto first = std::lower_bound(points.begin(), points.end(), lo,
                                        [](const Point& p, double value) { return p.x < value; });
    const auto last = std::upper_bound(first, points.end(), hi,
                                       [](double value, const Point& p) { return value < p.x; });
    return {static_cast<std::size_t>(first - points.begin()),
            static_cast<std::size_t>(last - points.begin())};
  }
};

QString Compare(const ui::TSeriesPoints& ours, const Model& model, QRandomGenerator& random) {
  if (ours.Count() != model.points.size())
    return QStringLiteral("count %1, expected %2").arg(ours.Count()).arg(model.points.size());
  double lo = std::numeric_limits<double>::infinity();
  double hi = -lo;
  for (std::size_t i = 0; i < model.points.size(); ++i) {
    const Point& p = model.points[i];
    if (ours.X(i) != p.x || ours.Y(i) != p.y || std::signbit(ours.Y(i)) != std::signbit(p.y) ||
        ours.Color(i) != p.color)
      return QStringLiteral("point %1 differs").arg(i);
    lo = std::min(lo, p.y);
    hi = std::max(hi, p.y);
  }
  if (ours.MinY() != lo || ours.MaxY() != hi)
    return QStringLiteral("extremes %1 .. %2, expected %3 .. %4")
        .arg(ours.MinY())
        .arg(ours.MaxY())
        .arg(lo)
        .arg(hi);
  const double bounds[] = {
      -std::numeric_limits<double>::infinity(),
      std::numeric_limits<double>::infinity(),
      std::numeric_limits<double>::quiet_NaN(),
      -1.5,
      0,
      -0.0,
      0.5,
      static_cast<double>(model.points.size()),
      model.points.size() + 0.5,
      random.bounded(static_cast<double>(model.points.size() + 2)) - 1,
      std::floor(random.bounded(static_cast<double>(model.points.size() + 2)))};
  for (double a : bounds) {
    for (double b : bounds) {
      if (ours.IndexRange(a, b) != model.IndexRange(a, b))
        return QStringLiteral("range %1 .. %2 gives %3 .. %4, expected %5 .. %6")
            .arg(a)
            .arg(b)
            .arg(ours.IndexRange(a, b).first)
            .arg(ours.IndexRange(a, b).second)
            .arg(model.IndexRange(a, b).first)
            .arg(model.IndexRange(a, b).second);
    }
  }
  return {};
}

}  // namespace

class TestSeriesPoints : public QObject {
  Q_OBJECT

 private slots:
  void AgreesWithAPlainList();
  void GivesMemoryBack();
};

void TestSeriesPoints::AgreesWithAPlainList() {
  for (quint32 seed = 1; seed <= 300; ++seed) {
    QRandomGenerator random(seed);
    ui::TSeriesPoints ours;
    Model model;
    // A few colours at most, or very many (more than the compact store's 255), by sequence.
    const quint32 colours = seed % 5 == 0 ? 400 : 3;
    for (int step = 0; step < 60; ++step) {
      const ui::TColor color = random.bounded(colours);
      const auto next = static_cast<double>(model.points.size());
      switch (random.bounded(10)) {
        case 0:
        case 1:
        case 2: {  // a walk's stretch
          const int count = random.bounded(1, 3000);
          // From the last y when it is a modest whole number, so the walk cannot overflow.
          std::int32_t y = 0;
          if (!model.points.empty() && std::abs(model.points.back().y) < 1e6)
            y = static_cast<std::int32_t>(model.points.back().y);
          for (int i = 0; i < count; ++i) {
            y += random.bounded(2) ? 1 : -1;
            const ui::TColor c = random.bounded(colours);
            ours.AddIndexed(y, c);
            model.Add(static_cast<double>(model.points.size()), y, c);
          }
          break;
        }
        case 3:  // a whole y at the next index, a large one
          ours.Add(next, 2147483647.0, color);
          model.Add(next, 2147483647.0, color);
          break;
        case 4: {  // a y a 32-bit integer does not keep, or minus zero
          const double ys[] = {0.5, -0.0, 2147483648.0, -2147483649.0,
                               std::numeric_limits<double>::quiet_NaN()};
          const double y = ys[random.bounded(5)];
          if (std::isnan(y))
            break;  // a NaN never compares equal: left out of the comparison
          ours.Add(next, y, color);
          model.Add(next, y, color);
          break;
        }
        case 5: {  // an x that is not the next index, before or after
          const double x = random.bounded(next + 3) - 1;
          ours.Add(x, 7, color);
          model.Add(x, 7, color);
          break;
        }
        case 6:
        case 7: {  // the end cut off, some or most
          const auto keep = static_cast<std::size_t>(random.bounded(next + 1));
          ours.Truncate(keep);
          model.points.resize(std::min(keep, model.points.size()));
          if (random.bounded(2))
            ours.ReleaseUnused();
          break;
        }
        case 8:
          ours.Clear();
          model.points.clear();
          break;
        default: {
          const double y = random.bounded(200) - 100;
          ours.Add(next, y, color);
          model.Add(next, y, color);
          break;
        }
      }
      const QString difference = Compare(ours, model, random);
      if (!difference.isEmpty())
        QFAIL(
            qPrintable(QStringLiteral("seed %1, step %2: %3").arg(seed).arg(step).arg(difference)));
    }
  }
}

void TestSeriesPoints::GivesMemoryBack() {
  // A list cut to a small part of itself, or cleared, does not keep the memory of the rest: the
  // cut itself keeps it, for the points that usually follow at once.
  ui::TSeriesPoints points;
  for (int i = 0; i < 100000; ++i)
    points.AddIndexed(i % 7, 0x0000FF);
  points.Truncate(50000);
  points.ReleaseUnused();
  QVERIFY(points.MemoryBytes() >= 100000 * 5);
  points.Truncate(1000);
  points.ReleaseUnused();
  QVERIFY2(points.MemoryBytes() < 10000 * 5, qPrintable(QString::number(points.MemoryBytes())));
  QCOMPARE(points.MaxY(), 6.0);
  points.Clear();
  QCOMPARE(points.MemoryBytes(), std::size_t{0});
}

QTEST_GUILESS_MAIN(TestSeriesPoints)
#include "test_series_points.moc"
