// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QApplication>
#include <QMouseEvent>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include <cmath>
#include <memory>
#include <random>

#include "chart_fixture.h"

Q_DECLARE_METATYPE(ui::TColor)

namespace {

// The background and the grid: nothing of a series is drawn there.
bool IsLight(const QColor& color) {
  return color.red() > 200 && color.green() > 200 && color.blue() > 200;
}

// Where two images first differ, for the failure message.
QString FirstDifference(const QImage& a, const QImage& b) {
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y))
        return QStringLiteral("first difference at %1, %2").arg(x).arg(y);
  return {};
}

// A theme's palette with `base` behind the text and `text` on it, both active and inactive.
QPalette Theme(const QColor& base, const QColor& text) {
  QPalette palette;
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Base, base);
    palette.setColor(group, QPalette::Text, text);
    palette.setColor(group, QPalette::Window, base);
    palette.setColor(group, QPalette::WindowText, text);
  }
  return palette;
}

bool Between(int value, int a, int b) {
  return value >= std::min(a, b) && value <= std::max(a, b);
}

// The relative luminance of an opaque color and the contrast ratio of two, as WCAG 2.1 defines
// them.
double Luminance(const QColor& color) {
  auto linear = [](int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(color.red()) + 0.7152 * linear(color.green()) +
         0.0722 * linear(color.blue());
}

double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a) + 0.05;
  const double lb = Luminance(b) + 0.05;
  return std::max(la, lb) / std::min(la, lb);
}

// The highest contrast of any pixel of `area` against `background`: that of the text's solid
// strokes, where the text covers whole pixels.
double StrongestContrast(const QImage& image, const QRect& area, const QColor& background) {
  double strongest = 1;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      strongest = std::max(strongest, Contrast(image.pixelColor(x, y), background));
  return strongest;
}

// The pixel of `area` that stands out most from `background`.
QColor StrongestPixel(const QImage& image, const QRect& area, const QColor& background) {
  QColor strongest = background;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (Contrast(image.pixelColor(x, y), background) > Contrast(strongest, background))
        strongest = image.pixelColor(x, y);
  return strongest;
}

// The columns and rows of `area` where `image` differs from `background`.
QRect Ink(const QImage& image, const QRect& area, const QColor& background) {
  QRect ink;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (image.pixelColor(x, y) != background)
        ink |= QRect(x, y, 1, 1);
  return ink;
}

}  // namespace

Q_DECLARE_METATYPE(QPalette)

class TestChartPaint : public QObject {
  Q_OBJECT

 private slots:
  void MarkersWithTheirOutline();
  void ZeroLineColor_data();
  void ZeroLineColor();
  void NewerShortLineOverOlderLongOne();
  void ZeroLinesOverMarkers();
  void MarkersOnTheEdgesAreCut();
  void ExtremeMarkersLieFourPixelsInside();
  void EmptyRangeDrawsAtTheMiddle();
  void PointsOutsideTheRangeAreLeftOut();
  void ClearedPointsLeaveTheYRange();
  void VisibleLinesMatchDrawingEveryLine_data();
  void VisibleLinesMatchDrawingEveryLine();
  void HoveredLineMatchesDrawingEveryLine_data();
  void HoveredLineMatchesDrawingEveryLine();
  void TitleIsBlueAndCentred();
  void HeightForPlotRowsLeavesThoseRows();
  void OpenColorsFollowThePalette_data();
  void OpenColorsFollowThePalette();
  void FixedColorsStayInADarkTheme();
  void LegibleInEveryPalette_data();
  void LegibleInEveryPalette();
  void LabelsReadLeftToRightInARightToLeftApplication();
  void AfterDrawRunsAfterEveryRepaint();
  void RepaintRequestsMerge();
};

void TestChartPaint::MarkersWithTheirOutline() {
  ChartFixture f;
  f.walk->AddXY(10, 2, {}, kRed);
  f.walk->AddXY(20, -2, {}, 0);
  const QImage image = f.Image();

  const int c = f.Column(10);
  const int r = f.Row(2, -2, 2);
  QCOMPARE(r, f.chart.PlotArea().top() + 4);
  QCOMPARE(image.pixelColor(c, r), Bgr(kRed));
  QCOMPARE(image.pixelColor(c - 3, r - 3), Bgr(kRed));
  QCOMPARE(image.pixelColor(c + 3, r + 3), Bgr(kRed));
  for (QPoint ring :
       {QPoint(-4, 0), QPoint(4, 0), QPoint(0, -4), QPoint(0, 4), QPoint(-4, -4), QPoint(4, 4)})
    QCOMPARE(image.pixelColor(c + ring.x(), r + ring.y()), kBlack);
  QVERIFY(IsLight(image.pixelColor(c - 5, r)));
  QVERIFY(IsLight(image.pixelColor(c + 5, r)));
  QVERIFY(IsLight(image.pixelColor(c, r + 5)));

  const int cb = f.Column(20);
  const int rb = f.Row(-2, -2, 2);
  for (QPoint inside : {QPoint(0, 0), QPoint(-4, -4), QPoint(4, 4), QPoint(-4, 4), QPoint(2, -1)})
    QCOMPARE(image.pixelColor(cb + inside.x(), rb + inside.y()), kBlack);
  QVERIFY(IsLight(image.pixelColor(cb - 5, rb)));
  QVERIFY(IsLight(image.pixelColor(cb + 5, rb)));
  QVERIFY(IsLight(image.pixelColor(cb, rb - 5)));
}

void TestChartPaint::ZeroLineColor_data() {
  QTest::addColumn<int>("lines");
  QTest::addColumn<ui::TColor>("color");
  QTest::newRow("first") << 1 << ui::TColor(0x359CF3);
  QTest::newRow("second") << 2 << ui::TColor(0x144CF1);
  QTest::newRow("twelfth") << 12 << ui::TColor(0xA36644);
  QTest::newRow("thirteenth") << 13 << ui::TColor(0x359CF3);
}

// Zero lines alone: every y is 0, so they lie on the middle row, the newest on top.
void TestChartPaint::ZeroLineColor() {
  QFETCH(int, lines);
  QFETCH(ui::TColor, color);
  ChartFixture f;
  for (int k = 0; k < lines; ++k)
    f.AddLine(100);
  const QImage image = f.Image();
  const QRect plot = f.chart.PlotArea();
  const int row = plot.top() + (plot.height() - 1) / 2;
  QCOMPARE(f.Row(0, 0, 0), row);
  for (double x : {0.0, 37.0, 100.0})
    QCOMPARE(image.pixelColor(f.Column(x), row), Bgr(color));
  QVERIFY(IsLight(image.pixelColor(f.Column(37), row - 1)));
  QVERIFY(IsLight(image.pixelColor(f.Column(37), row + 1)));
}

void TestChartPaint::NewerShortLineOverOlderLongOne() {
  ChartFixture f;
  f.chart.BottomAxis().SetMinMax(0, 600);
  f.AddLine(500);  // $359CF3
  f.AddLine(100);  // $144CF1
  const QImage image = f.Image();
  const int row = f.Row(0, 0, 0);
  QCOMPARE(image.pixelColor(f.Column(50), row), Bgr(0x144CF1));
  QCOMPARE(image.pixelColor(f.Column(100), row), Bgr(0x144CF1));
  QCOMPARE(image.pixelColor(f.Column(100) + 2, row), Bgr(0x359CF3));
  QCOMPARE(image.pixelColor(f.Column(300), row), Bgr(0x359CF3));
  QCOMPARE(image.pixelColor(f.Column(500), row), Bgr(0x359CF3));
  QVERIFY(IsLight(image.pixelColor(f.Column(500) + 2, row)));
  QVERIFY(IsLight(image.pixelColor(f.Column(550), row)));

  // A still newer, longer line hides both.
  f.AddLine(550);
  const QImage covered = f.Image();
  for (double x : {50.0, 300.0, 550.0})
    QCOMPARE(covered.pixelColor(f.Column(x), row), Bgr(0xA8974E));
}

void TestChartPaint::ZeroLinesOverMarkers() {
  ChartFixture f;
  f.walk->AddXY(10, 0, {}, kRed);
  f.walk->AddXY(11, 3, {}, kRed);
  f.walk->AddXY(12, -3, {}, kRed);
  f.AddLine(100);
  const QImage image = f.Image();
  const int c = f.Column(10);
  const int r = f.Row(0, -3, 3);
  QCOMPARE(image.pixelColor(c, r), Bgr(0x359CF3));
  QCOMPARE(image.pixelColor(c, r - 1), Bgr(kRed));
  QCOMPARE(image.pixelColor(c, r + 1), Bgr(kRed));
}

void TestChartPaint::MarkersOnTheEdgesAreCut() {
  ChartFixture f;
  f.walk->AddXY(0, 1, {}, kRed);
  f.walk->AddXY(100, -1, {}, kRed);
  const QImage image = f.Image();
  const QRect plot = f.chart.PlotArea();

  const int top = f.Row(1, -1, 1);
  QCOMPARE(f.Column(0), plot.left());
  for (int dx = 0; dx <= 3; ++dx)
    QCOMPARE(image.pixelColor(plot.left() + dx, top), Bgr(kRed));
  QCOMPARE(image.pixelColor(plot.left() + 4, top), kBlack);
  QVERIFY(image.pixelColor(plot.left() - 1, top) != Bgr(kRed));
  QVERIFY(image.pixelColor(plot.left() - 3, top) != Bgr(kRed));

  const int bottom = f.Row(-1, -1, 1);
  QCOMPARE(f.Column(100), plot.right());
  for (int dx = 0; dx <= 3; ++dx)
    QCOMPARE(image.pixelColor(plot.right() - dx, bottom), Bgr(kRed));
  QCOMPARE(image.pixelColor(plot.right() - 4, bottom), kBlack);
  QVERIFY(image.pixelColor(plot.right() + 1, bottom) != Bgr(kRed));
  QVERIFY(image.pixelColor(plot.right() + 3, bottom) != Bgr(kRed));
}

void TestChartPaint::ExtremeMarkersLieFourPixelsInside() {
  ChartFixture f;
  f.walk->AddXY(30, 5, {}, kRed);
  f.walk->AddXY(60, -3, {}, kRed);
  f.AddLine(100);
  const QImage image = f.Image();
  const QRect plot = f.chart.PlotArea();

  const int high = f.Column(30);
  QCOMPARE(image.pixelColor(high, plot.top() + 4), Bgr(kRed));
  QCOMPARE(image.pixelColor(high, plot.top()), kBlack);  // the top outline, whole
  QCOMPARE(image.pixelColor(high, plot.top() + 1), Bgr(kRed));
  const int low = f.Column(60);
  QCOMPARE(image.pixelColor(low, plot.bottom() - 4), Bgr(kRed));
  QCOMPARE(image.pixelColor(low, plot.bottom()), kBlack);  // the bottom outline, whole
  QCOMPARE(image.pixelColor(low, plot.bottom() - 1), Bgr(kRed));
  // The zero line lies where its value falls between the extremes.
  QCOMPARE(image.pixelColor(f.Column(80), f.Row(0, -3, 5)), Bgr(0x359CF3));
}

void TestChartPaint::EmptyRangeDrawsAtTheMiddle() {
  ChartFixture f;
  f.walk->AddXY(50, 1, {}, kRed);
  f.chart.BottomAxis().SetMinMax(50, 50);
  const QImage image = f.Image();
  const QRect plot = f.chart.PlotArea();
  const QPoint middle(plot.left() + (plot.width() - 1) / 2, plot.top() + (plot.height() - 1) / 2);
  QCOMPARE(image.pixelColor(middle), Bgr(kRed));
  QCOMPARE(image.pixelColor(middle + QPoint(4, 0)), kBlack);
  QCOMPARE(image.pixelColor(middle + QPoint(0, -4)), kBlack);
  QVERIFY(IsLight(image.pixelColor(middle + QPoint(-5, 0))));

  // A zero line shrinks to the one middle pixel, and still shows.
  ChartFixture lines;
  lines.AddLine(100);
  lines.chart.BottomAxis().SetMinMax(50, 50);
  const QImage dot = lines.Image();
  QCOMPARE(dot.pixelColor(middle), Bgr(0x359CF3));
  QVERIFY(IsLight(dot.pixelColor(middle + QPoint(-1, 0))));
  QVERIFY(IsLight(dot.pixelColor(middle + QPoint(1, 0))));
}

// Points just outside the range would fall on the edge columns if they were drawn.
void TestChartPaint::PointsOutsideTheRangeAreLeftOut() {
  ChartFixture f;
  f.chart.BottomAxis().SetMinMax(0, 1000);
  f.walk->AddXY(-0.4, 1, {}, kRed);
  f.walk->AddXY(500, 1, {}, kRed);
  f.walk->AddXY(1000.4, 1, {}, kRed);
  f.walk->AddXY(1001, -1, {}, 0);
  const QImage image = f.Image();
  const QRect plot = f.chart.PlotArea();
  const int row = f.Row(1, -1, 1);
  QCOMPARE(f.Column(-0.4), plot.left());
  QCOMPARE(f.Column(1000.4), plot.right());
  QCOMPARE(image.pixelColor(f.Column(500), row), Bgr(kRed));
  for (int dx = 0; dx <= 4; ++dx) {
    QVERIFY(IsLight(image.pixelColor(plot.left() + dx, row)));
    QVERIFY(IsLight(image.pixelColor(plot.right() - dx, row)));
  }
}

void TestChartPaint::ClearedPointsLeaveTheYRange() {
  ChartFixture f;
  for (int x = 0; x < 50; ++x)
    f.walk->AddXY(x, -x, {}, 0);
  f.AddLine(100);
  f.walk->Clear();
  f.walk->AddXY(10, 2, {}, kRed);
  const QImage image = f.Image();
  QCOMPARE(image.pixelColor(f.Column(10), f.chart.PlotArea().top() + 4), Bgr(kRed));
  QCOMPARE(image.pixelColor(f.Column(60), f.chart.PlotArea().bottom() - 4), Bgr(0x359CF3));
}

namespace {

// The same walk of 40 points in both charts, then 80 zero lines with ends drawn with `seed` and
// divided by `density`: in `pieces` as the chart's own zero lines, in `every` as the line series
// `reference_line` makes of an end and a y, drawn one by one.
void AddWalkAndLines(ChartFixture& pieces, ChartFixture& every, unsigned seed, double density,
                     ui::TLineSeries* (*reference_line)(double end, double y)) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> end(-300, 600);
  for (int x = 0; x < 40; ++x) {
    const double y = (x % 7) - 3;
    pieces.walk->AddXY(x * 10, y, {}, x % 2 ? kRed : 0);
    every.walk->AddXY(x * 10, y, {}, x % 2 ? kRed : 0);
  }
  for (int k = 0; k < 80; ++k) {
    const double e = end(random) / density;
    const double y = k % 5 == 0 ? 2 : 0;
    pieces.AddLine(e, y);
    every.chart.AddSeries(reference_line(e, y));
  }
}

}  // namespace

void TestChartPaint::VisibleLinesMatchDrawingEveryLine_data() {
  QTest::addColumn<double>("minimum");
  QTest::addColumn<double>("maximum");
  QTest::addColumn<double>("density");  // ends are divided by it: many lines end in one column
  QTest::newRow("0 .. 100") << 0.0 << 100.0 << 1.0;
  QTest::newRow("wide") << -400.0 << 700.0 << 1.0;
  QTest::newRow("left of 0") << -250.0 << -20.0 << 1.0;
  QTest::newRow("far right") << 420.0 << 640.0 << 1.0;
  QTest::newRow("past every line") << 5000.0 << 5300.0 << 1.0;
  QTest::newRow("empty range") << 40.0 << 40.0 << 1.0;
  QTest::newRow("dense ends, wide") << -400.0 << 700.0 << 37.0;
  QTest::newRow("dense ends, 0 .. 20") << 0.0 << 20.0 << 37.0;
}

// Lines of three points are drawn one by one, oldest first; two-point horizontal lines by their
// visible pieces. Both must give the same picture.
void TestChartPaint::VisibleLinesMatchDrawingEveryLine() {
  QFETCH(double, minimum);
  QFETCH(double, maximum);
  QFETCH(double, density);
  ChartFixture pieces;
  ChartFixture every;
  AddWalkAndLines(pieces, every, 7, density, [](double end, double y) {
    auto* line = new ui::TLineSeries;
    line->AddXY(0, y);
    line->AddXY(end / 2, y);
    line->AddXY(end, y);
    return line;
  });
  pieces.chart.BottomAxis().SetMinMax(minimum, maximum);
  every.chart.BottomAxis().SetMinMax(minimum, maximum);
  const QImage a = pieces.Image();
  const QImage b = every.Image();
  QVERIFY2(a == b, qPrintable(FirstDifference(a, b)));
}

void TestChartPaint::HoveredLineMatchesDrawingEveryLine_data() {
  QTest::addColumn<double>("minimum");
  QTest::addColumn<double>("maximum");
  QTest::addColumn<double>("density");
  QTest::newRow("0 .. 100") << 0.0 << 100.0 << 1.0;
  QTest::newRow("wide") << -400.0 << 700.0 << 1.0;
  QTest::newRow("dense ends, 0 .. 20") << 0.0 << 20.0 << 37.0;
}

// The hover pen is half transparent, so what lies beneath a hovered line shows through it. Lines
// whose ends differ by a hair in y are drawn one by one, oldest first, the hovered one in its pen;
// two-point horizontal lines by their visible pieces. Both must give the same picture, wherever
// the pointer finds the same line on both.
void TestChartPaint::HoveredLineMatchesDrawingEveryLine() {
  QFETCH(double, minimum);
  QFETCH(double, maximum);
  QFETCH(double, density);
  ChartFixture pieces;
  ChartFixture every;
  AddWalkAndLines(pieces, every, 11, density, [](double end, double y) {
    auto* line = new ui::TLineSeries;
    line->AddXY(0, y);
    line->AddXY(end, y + 1e-9);  // not horizontal: drawn as a line of its own, on the same row
    return line;
  });
  pieces.chart.BottomAxis().SetMinMax(minimum, maximum);
  every.chart.BottomAxis().SetMinMax(minimum, maximum);
  int compared = 0;
  for (double y : {0.0, 2.0})
    for (int step = 1; step < 20; ++step) {
      const QPoint pointer(pieces.Column(minimum + (maximum - minimum) * step / 20),
                           pieces.Row(y, -3, 3));
      for (ChartFixture* f : {&pieces, &every}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(pointer),
                         f->chart.mapToGlobal(QPointF(pointer)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&f->chart, &move);
      }
      // Past a line's end the pointer may still reach the one-by-one line and not the piece.
      if (pieces.chart.HoverSeries() < 1 || pieces.chart.HoverSeries() != every.chart.HoverSeries())
        continue;
      ++compared;
      const QImage a = pieces.Image();
      const QImage b = every.Image();
      QVERIFY2(a == b, qPrintable(QStringLiteral("line %1 hovered at %2, %3: %4")
                                      .arg(pieces.chart.HoverSeries())
                                      .arg(pointer.x())
                                      .arg(pointer.y())
                                      .arg(FirstDifference(a, b))));
    }
  QVERIFY2(compared >= 25, qPrintable(QString::number(compared)));
}

void TestChartPaint::TitleIsBlueAndCentred() {
  ChartFixture f;
  auto blue_columns = [&](const QImage& image, int* count) {
    long long sum = 0;
    *count = 0;
    for (int y = 0; y < f.chart.PlotArea().top(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.blue() > 200 && c.red() < 60 && c.green() < 60) {
          sum += x;
          ++*count;
        }
      }
    return *count ? static_cast<double>(sum) / *count : 0.0;
  };
  int count = 0;
  blue_columns(f.Image(), &count);
  QCOMPARE(count, 0);
  f.chart.SetTitleText(QStringLiteral("ИИИИИИИИИИ"));  // a symmetric text
  const double centre = blue_columns(f.Image(), &count);
  QVERIFY(count > 200);
  const QRect plot = f.chart.PlotArea();
  QVERIFY(std::abs(centre - (plot.left() + plot.width() / 2.0)) < 4);
}

// The window sizes itself by this promise: the margins around the plot area are the chart's.
void TestChartPaint::HeightForPlotRowsLeavesThoseRows() {
  ChartFixture f;
  for (int rows : {1, 60, 387}) {
    f.chart.resize(400, ui::TChart::HeightForPlotRows(rows));
    QCOMPARE(f.chart.PlotArea().height(), rows);
    QVERIFY(f.chart.PlotArea().top() > 0);
    QVERIFY(f.chart.PlotArea().bottom() < f.chart.height() - 1);
  }
}

void TestChartPaint::OpenColorsFollowThePalette_data() {
  QTest::addColumn<bool>("themed");
  QTest::addColumn<QPalette>("palette");
  QTest::addColumn<QColor>("background");
  QTest::addColumn<QColor>("grid");
  QTest::addColumn<QColor>("axis");
  // The default palette gives the chart's classic colors: white, a light grey grid, black.
  QTest::newRow("default") << false << QPalette() << kWhite << QColor(232, 232, 232) << kBlack;
  QTest::newRow("dark") << true << Theme(QColor(30, 30, 30), QColor(220, 220, 220))
                        << QColor(30, 30, 30) << QColor(47, 47, 47) << QColor(220, 220, 220);
  QTest::newRow("dark blue") << true << Theme(QColor(20, 30, 60), QColor(255, 255, 160))
                             << QColor(20, 30, 60) << QColor(41, 50, 69) << QColor(255, 255, 160);
}

// The panel, the plot area, the grid and the axes with their labels, for a view 0 .. 100 with
// one point, so that both grids show; the ticks lie every 10.
void TestChartPaint::OpenColorsFollowThePalette() {
  QFETCH(bool, themed);
  QFETCH(QPalette, palette);
  QFETCH(QColor, background);
  QFETCH(QColor, grid);
  QFETCH(QColor, axis);
  ChartFixture f;
  if (themed)
    f.chart.setPalette(palette);
  f.walk->AddXY(95, 1, {}, kRed);
  f.walk->AddXY(97, -1, {}, 0);
  const QImage image = f.Image();
  const QRect plot = f.chart.PlotArea();
  const int column = f.Column(50);
  const int row = plot.top() + 20;  // below the top row of markers, on no y grid line
  QCOMPARE(image.pixelColor(2, 2), background);
  QCOMPARE(image.pixelColor(plot.right() + 10, plot.bottom() + 20), background);
  QCOMPARE(image.pixelColor(f.Column(55), row), background);
  QCOMPARE(image.pixelColor(column, row), grid);
  QCOMPARE(image.pixelColor(f.Column(55), f.Row(0, -1, 1)), grid);
  QCOMPARE(image.pixelColor(plot.left() - 1, row), axis);
  QCOMPARE(image.pixelColor(column, plot.bottom() + 1), axis);
  QCOMPARE(image.pixelColor(column, plot.bottom() + 3), axis);
  QCOMPARE(image.pixelColor(plot.left() - 3, f.Row(0, -1, 1)), axis);

  // The label "50" under its tick: every pixel lies between the background and the text color,
  // and its strokes come close to the text color.
  int nearest = 1000;
  for (int y = plot.bottom() + 6; y < plot.bottom() + 20; ++y)
    for (int x = column - 10; x <= column + 10; ++x) {
      const QColor c = image.pixelColor(x, y);
      QVERIFY2(Between(c.red(), background.red(), axis.red()) &&
                   Between(c.green(), background.green(), axis.green()) &&
                   Between(c.blue(), background.blue(), axis.blue()),
               qPrintable(QStringLiteral("%1, %2: %3").arg(x).arg(y).arg(c.name())));
      nearest =
          std::min(nearest, std::abs(c.red() - axis.red()) + std::abs(c.green() - axis.green()) +
                                std::abs(c.blue() - axis.blue()));
    }
  QVERIFY2(nearest < 120, qPrintable(QString::number(nearest)));
}

// What the design fixes does not follow the theme: the markers' fills, the zero lines and the
// hover pen. The outline and the title stay legible instead: black would not stand out from the
// dark ground, so the outline takes the labels' color, and the title a lighter blue.
void TestChartPaint::FixedColorsStayInADarkTheme() {
  ChartFixture f;
  f.chart.setPalette(Theme(QColor(30, 30, 30), QColor(220, 220, 220)));
  f.chart.SetTitleText(QStringLiteral("ИИИИИИИИИИ"));
  f.walk->AddXY(10, 2, {}, kRed);
  f.walk->AddXY(20, -2, {}, 0);
  f.AddLine(100);
  const int c = f.Column(10);
  const int r = f.Row(2, -2, 2);
  const int zero = f.Row(0, -2, 2);
  QImage image = f.Image();
  QCOMPARE(image.pixelColor(c, r), Bgr(kRed));
  QCOMPARE(image.pixelColor(c + 4, r), QColor(220, 220, 220));
  QCOMPARE(image.pixelColor(f.Column(20), f.Row(-2, -2, 2)), kBlack);
  QCOMPARE(image.pixelColor(f.Column(40), zero), Bgr(0x359CF3));
  // Blue lightened towards white keeps its blue whole and equal red and green.
  int blue = 0;
  for (int y = 0; y < f.chart.PlotArea().top(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      blue += pixel.blue() == 255 && pixel.red() == pixel.green() && pixel.red() > 60;
    }
  QVERIFY(blue > 50);

  // The hovered zero line: red at half opacity over the dark plot area, 3 pixels wide; 65 lies
  // between the grid's columns.
  QMouseEvent move(QEvent::MouseMove, QPointF(f.Column(40), zero),
                   f.chart.mapToGlobal(QPointF(f.Column(40), zero)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(&f.chart, &move);
  QCOMPARE(f.chart.HoverSeries(), 1);
  image = f.Image();
  // Under the middle row lies the grid line of y = 0, under the others the plot area.
  for (const auto& [dy, under] : {std::pair(-1, 30), std::pair(0, 47), std::pair(1, 30)}) {
    const QColor over((255 * 128 + under * 127) / 255, under * 127 / 255, under * 127 / 255);
    const QColor got = image.pixelColor(f.Column(65), zero + dy);
    QVERIFY2(std::abs(got.red() - over.red()) <= 1 && std::abs(got.green() - over.green()) <= 1 &&
                 std::abs(got.blue() - over.blue()) <= 1,
             qPrintable(QStringLiteral("%1: %2").arg(dy).arg(got.name())));
  }
}

void TestChartPaint::LegibleInEveryPalette_data() {
  QTest::addColumn<QPalette>("palette");
  const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
  QTest::newRow("light, the default") << QPalette();
  QTest::newRow("light, Fusion") << fusion->standardPalette();
  QTest::newRow("dark") << Theme(QColor(0x24, 0x24, 0x24), kWhite);
  QTest::newRow("dark, dim text") << Theme(QColor(0x24, 0x24, 0x24), QColor(0x70, 0x70, 0x70));
  QTest::newRow("high contrast, black") << Theme(kBlack, kWhite);
  QTest::newRow("high contrast, white") << Theme(kWhite, kBlack);
  QTest::newRow("mid grey") << Theme(QColor(128, 128, 128), kBlack);
}

// Measured on the picture: each marker stands out from what lies around it at 3:1 by its fill or
// by its outline, the title from the ground behind it at 3:1 and stays blue, the labels at 4.5:1;
// the fills keep the walk's red and black.
void TestChartPaint::LegibleInEveryPalette() {
  QFETCH(QPalette, palette);
  ChartFixture f;
  f.chart.setPalette(palette);
  f.chart.SetTitleText(QStringLiteral("График распределения номеров рулетки"));
  struct Marker {
    double x;
    double y;
    ui::TColor color;
  };
  const Marker markers[] = {{13, 20, kRed}, {27, 20, 0},   {43, -20, kRed},
                            {57, -20, 0},   {73, 5, kRed}, {87, 5, 0}};
  for (const Marker& marker : markers)
    f.walk->AddXY(marker.x, marker.y, {}, marker.color);
  const QImage image = f.Image();
  const QRect plot = f.chart.PlotArea();
  const QColor background = image.pixelColor(1, 1);
  QCOMPARE(background, f.chart.palette().color(QPalette::Base));

  double markers_contrast = 21;
  for (const Marker& marker : markers) {
    const int c = f.Column(marker.x);
    const int r = f.Row(marker.y, -20, 20);
    const QColor fill = image.pixelColor(c, r);
    const QColor outline = image.pixelColor(c - 4, r);
    QCOMPARE(fill, Bgr(marker.color));
    QCOMPARE(image.pixelColor(c + 4, r + 4), outline);
    for (QPoint around : {QPoint(-6, 0), QPoint(6, 0), QPoint(0, -6), QPoint(0, 6)}) {
      const QColor behind = image.pixelColor(c + around.x(), r + around.y());
      markers_contrast =
          std::min(markers_contrast, std::max(Contrast(fill, behind), Contrast(outline, behind)));
    }
  }
  const QRect title_band(0, 0, f.chart.width(), plot.top());
  const QColor title = StrongestPixel(image, title_band, background);
  const double title_contrast = Contrast(title, background);
  // Left of the ticks and below them.
  const double y_labels = StrongestContrast(
      image, QRect(0, plot.top() - 8, plot.left() - 7, plot.height() + 16), background);
  const double x_labels =
      StrongestContrast(image, QRect(0, plot.bottom() + 6, f.chart.width(), 14), background);
  qInfo("%s: markers %.2f:1, title %.2f:1 (%s), labels %.2f:1 left, %.2f:1 below",
        QTest::currentDataTag(), markers_contrast, title_contrast, qPrintable(title.name()),
        y_labels, x_labels);
  QVERIFY(markers_contrast >= 3);
  QVERIFY(title_contrast >= 3);
  QVERIFY2(title.blue() - std::max(title.red(), title.green()) >= 80, qPrintable(title.name()));
  QVERIFY(y_labels >= 4.5);
  QVERIFY(x_labels >= 4.5);
}

// Qt turns the application right to left under a right-to-left language's translations. The
// chart's numbers and its Russian title still read left to right: the picture is the same, and
// "-10" has its minus on the left, a short stroke in the middle of the digits' height.
void TestChartPaint::LabelsReadLeftToRightInARightToLeftApplication() {
  ChartFixture f;
  f.chart.SetTitleText(QStringLiteral("График распределения номеров рулетки"));
  f.walk->AddXY(10, 30, {}, kRed);
  f.walk->AddXY(20, -30, {}, 0);
  const QImage left_to_right = f.Image();
  QGuiApplication::setLayoutDirection(Qt::RightToLeft);
  const Qt::LayoutDirection widget_direction = f.chart.layoutDirection();
  const QImage image = f.Image();
  const QImage shown =
      f.chart.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QGuiApplication::setLayoutDirection(Qt::LeftToRight);
  QCOMPARE(widget_direction, Qt::RightToLeft);

  const QRect plot = f.chart.PlotArea();
  const int row = f.Row(-10, -30, 30);
  const QRect label_box(0, row - 7, plot.left() - 7, 14);
  for (const QImage* each : {&image, &shown}) {
    const QRect label = Ink(*each, label_box, kWhite);
    QVERIFY2(label.height() >= 6 && label.right() == plot.left() - 8,
             qPrintable(QStringLiteral("%1 .. %2").arg(label.left()).arg(label.right())));
    const QRect first = Ink(*each, QRect(label.left(), label.top(), 2, label.height()), kWhite);
    QVERIFY2(
        first.height() <= 2 && first.top() > label.top() + 1 && first.bottom() < label.bottom() - 1,
        qPrintable(QStringLiteral("rows %1 .. %2 of %3 .. %4")
                       .arg(first.top())
                       .arg(first.bottom())
                       .arg(label.top())
                       .arg(label.bottom())));
  }
  QVERIFY2(image == left_to_right, qPrintable(FirstDifference(image, left_to_right)));
  QVERIFY2(shown == left_to_right, qPrintable(FirstDifference(shown, left_to_right)));
}

void TestChartPaint::AfterDrawRunsAfterEveryRepaint() {
  ChartFixture f;
  int draws = 0;
  f.chart.OnAfterDraw = [&] { ++draws; };
  f.Image();
  QCOMPARE(draws, 1);
  f.Image();
  QCOMPARE(draws, 2);
}

// Each added point asks for a repaint; the requests merge into one paint per batch.
void TestChartPaint::RepaintRequestsMerge() {
  ChartFixture f;
  int draws = 0;
  f.chart.OnAfterDraw = [&] { ++draws; };
  f.chart.show();
  QVERIFY(QTest::qWaitForWindowExposed(&f.chart));
  QCoreApplication::processEvents();
  const int shown = draws;
  QVERIFY(shown >= 1);

  for (int x = 0; x < 1000; ++x)
    f.walk->AddXY(x, x % 3, {}, kRed);
  QCoreApplication::processEvents();
  QCOMPARE(draws, shown + 1);
  QCoreApplication::processEvents();
  QCOMPARE(draws, shown + 1);

  f.walk->Clear();
  for (int x = 0; x < 1000; ++x)
    f.walk->AddXY(x, -(x % 3), {}, kRed);
  f.AddLine(100);
  QCoreApplication::processEvents();
  QCOMPARE(draws, shown + 2);
}

QTEST_MAIN(TestChartPaint)
#include "test_chart_paint.moc"
