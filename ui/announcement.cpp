// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/announcement.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QStringList>
#include <QWidget>

#include "ui/chart/chart.h"

namespace ui {
namespace {

// The window's announcer: a notification of no size, hidden until its first text.
class TAnnouncer final : public QWidget {
 public:
  TAnnouncer() {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
  }

  void Say(const QString& text) {
    // Only a change from hidden to shown is news to a screen reader; the name is set in between,
    // while nobody reads it, so the notification carries the new text when it appears.
    hide();
    setAccessibleName(text);
    show();
  }
};

QAccessibleInterface* AnnouncerFactory(const QString& /*class_name*/, QObject* object) {
  // TAnnouncer has no meta-object of its own, so it is told apart by its C++ type.
  if (auto* announcer = dynamic_cast<TAnnouncer*>(object))
    return new QAccessibleWidget(announcer, QAccessible::Notification);
  return nullptr;
}

TAnnouncer* AnnouncerOf(QWidget* window) {
  for (QObject* child : window->children())
    if (auto* announcer = dynamic_cast<TAnnouncer*>(child))
      return announcer;
  // Qt keeps the view it first makes of an object, and it may ask for one as soon as the widget
  // joins the window: the factory is there before, and the widget is whole (a TAnnouncer, which
  // the factory recognises) before it joins. Installing it again changes nothing.
  QAccessible::installFactory(AnnouncerFactory);
  auto* announcer = new TAnnouncer;
  announcer->setParent(window);
  announcer->setGeometry(0, 0, 0, 0);
  // Hidden explicitly until its first text: a window shown again would show it with no name.
  announcer->hide();
  return announcer;
}

bool ShowsPoints(const TChart& chart) {
  // As in the chart's description: the lines are the zero lines, the points the walk's numbers.
  for (int index = 0; index < chart.SeriesCount(); ++index) {
    const TChartSeries* series = chart.Series(index);
    if (!series->IsLine() && series->Count() > 0)
      return true;
  }
  return false;
}

// Set on a chart while its result waits to be announced.
constexpr char kResultPending[] = "ui_announcement_result_pending";

}  // namespace

void Announce(QWidget* window, const QString& text) {
  if (window == nullptr || !window->isVisible() || text.isEmpty())
    return;
  AnnouncerOf(window)->Say(text);
}

QString ChartResult(const TChart& chart) {
  const QStringList pieces = chart.accessibleDescription().split(QStringLiteral("; "));
  return pieces.mid(0, ShowsPoints(chart) ? 2 : 1).join(QStringLiteral("; "));
}

void AnnounceChartResult(TChart* chart) {
  if (chart == nullptr || !chart->isVisible() || chart->property(kResultPending).toBool())
    return;
  chart->setProperty(kResultPending, true);
  // Queued behind the chart's own request for a new description; with the chart as the context,
  // the call is dropped if the chart goes first.
  QMetaObject::invokeMethod(
      chart,
      [chart] {
        chart->setProperty(kResultPending, false);
        Announce(chart->window(), ChartResult(*chart));
      },
      Qt::QueuedConnection);
}

}  // namespace ui
