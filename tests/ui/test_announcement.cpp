// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

#include "chart_fixture.h"
#include "ui/announcement.h"

// What a screen reader is told: each notification that appears, with its text, in order.

namespace {

QStringList said;

void RecordUpdate(QAccessibleEvent* event) {
  if (event->type() != QAccessible::ObjectShow)
    return;
  QAccessibleInterface* shown = event->accessibleInterface();
  if (shown && shown->role() == QAccessible::Notification)
    said << shown->text(QAccessible::Name);
}

// Switches accessibility on as a screen reader's arrival does; until then Qt sends no events.
void SetActive(bool active) {
  QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(active);
  QVERIFY(QAccessible::isActive() == active);
}

// A shown window with two line edits, the first one focused.
struct Window {
  QWidget window;
  QLineEdit* first = new QLineEdit(&window);
  QLineEdit* second = new QLineEdit(&window);

  Window() {
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(first);
    layout->addWidget(second);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
      qWarning("the window did not become active");
    first->setFocus();
  }

  // The window's children that are neither of the line edits nor the layout's.
  QList<QWidget*> Others() const {
    QList<QWidget*> others;
    for (QWidget* child : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (child != first && child != second)
        others << child;
    return others;
  }
};

const QString kThree = QStringLiteral("Номеров на графике: 3; последний баланс: 1");

}  // namespace

class TestAnnouncement : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void SaysTheTextWhereTheFocusStays();
  void SaysEveryCall_data();
  void SaysEveryCall();
  void SaysNothingWithoutTextOrShownWindow();
  void ChartResult_data();
  void ChartResult();
  void ChartResultWaitsForTheDescription();
  void ChartResultOnceForCallsTogether();
  void ChartResultOfAChartGoneOrHidden();
};

void TestAnnouncement::init() {
  said.clear();
  QAccessible::installUpdateHandler(RecordUpdate);
  SetActive(true);
}

void TestAnnouncement::cleanup() {
  SetActive(false);
  QAccessible::installUpdateHandler(nullptr);
}

// Said once, by an object that takes neither the focus nor the mouse nor any room: the focus
// stays, and Tab still goes from one line edit to the other.
void TestAnnouncement::SaysTheTextWhereTheFocusStays() {
  Window w;
  QCOMPARE(QApplication::focusWidget(), w.first);
  ui::Announce(&w.window, kThree);
  QCOMPARE(said, QStringList{kThree});
  QCOMPARE(QApplication::focusWidget(), w.first);

  const QList<QWidget*> announcers = w.Others();
  QCOMPARE(announcers.size(), 1);
  QWidget* announcer = announcers.first();
  QVERIFY(announcer->isVisible());
  QVERIFY(announcer->geometry().isEmpty());
  QCOMPARE(announcer->focusPolicy(), Qt::NoFocus);
  QVERIFY(announcer->testAttribute(Qt::WA_TransparentForMouseEvents));
  QTest::keyClick(w.first, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), w.second);
}

// Every call is news, also the same text again; one announcer serves them all.
void TestAnnouncement::SaysEveryCall_data() {
  QTest::addColumn<QStringList>("texts");
  QTest::newRow("the same text twice") << QStringList{kThree, kThree};
  QTest::newRow("two texts") << QStringList{kThree, QStringLiteral("Номеров на графике: 0")};
}

void TestAnnouncement::SaysEveryCall() {
  QFETCH(QStringList, texts);
  Window w;
  for (const QString& text : texts)
    ui::Announce(&w.window, text);
  QCOMPARE(said, texts);
  QCOMPARE(w.Others().size(), 1);
}

void TestAnnouncement::SaysNothingWithoutTextOrShownWindow() {
  Window w;
  ui::Announce(&w.window, QString());
  ui::Announce(nullptr, kThree);
  QWidget hidden;
  ui::Announce(&hidden, kThree);
  // A window shown later does not bring up a text it was not shown for.
  hidden.show();
  QVERIFY(QTest::qWaitForWindowExposed(&hidden));
  QCOMPARE(said, QStringList());
  QVERIFY(w.Others().isEmpty());
}

// The count and the last balance, in the words of the chart's description, and no more of it.
void TestAnnouncement::ChartResult_data() {
  QTest::addColumn<QList<double>>("balances");
  QTest::addColumn<bool>("zero_line");
  QTest::addColumn<QString>("result");
  QTest::newRow("no points") << QList<double>{} << false << "Номеров на графике: 0";
  QTest::newRow("a zero line alone") << QList<double>{} << true << "Номеров на графике: 0";
  QTest::newRow("one point") << QList<double>{-1} << true
                             << "Номеров на графике: 1; последний баланс: -1";
  QTest::newRow("three points") << QList<double>{1, 2, 1} << true
                                << "Номеров на графике: 3; последний баланс: 1";
}

void TestAnnouncement::ChartResult() {
  QFETCH(QList<double>, balances);
  QFETCH(bool, zero_line);
  QFETCH(QString, result);
  ChartFixture f;
  for (int x = 0; x < balances.size(); ++x)
    f.walk->AddXY(x, balances[x]);
  if (zero_line)
    f.AddLine(100);
  QCoreApplication::processEvents();  // the chart's description is brought up to date
  QCOMPARE(ui::ChartResult(f.chart), result);
}

// Asked right after the points went in, before the chart's description caught up: said once the
// event loop runs, with the new points.
void TestAnnouncement::ChartResultWaitsForTheDescription() {
  ChartFixture f;
  f.chart.show();
  QVERIFY(QTest::qWaitForWindowExposed(&f.chart));
  QCoreApplication::processEvents();
  f.walk->AddXY(0, 1);
  f.walk->AddXY(1, 0);
  ui::AnnounceChartResult(&f.chart);
  QCOMPARE(said, QStringList());
  QCoreApplication::processEvents();
  QCOMPARE(said, QStringList{"Номеров на графике: 2; последний баланс: 0"});
}

void TestAnnouncement::ChartResultOnceForCallsTogether() {
  ChartFixture f;
  f.chart.show();
  QVERIFY(QTest::qWaitForWindowExposed(&f.chart));
  f.walk->AddXY(0, 1);
  ui::AnnounceChartResult(&f.chart);
  f.walk->AddXY(1, 2);
  ui::AnnounceChartResult(&f.chart);
  QCoreApplication::processEvents();
  QCOMPARE(said, QStringList{"Номеров на графике: 2; последний баланс: 2"});
  // Once said, the next call is said again.
  ui::AnnounceChartResult(&f.chart);
  QCoreApplication::processEvents();
  QCOMPARE(said.size(), 2);
}

// A chart destroyed before its result went out says nothing; nor does one asked while hidden, as
// while the window is being built, though it is shown before the event loop runs again.
void TestAnnouncement::ChartResultOfAChartGoneOrHidden() {
  auto gone = std::make_unique<ChartFixture>();
  gone->chart.show();
  QVERIFY(QTest::qWaitForWindowExposed(&gone->chart));
  ui::AnnounceChartResult(&gone->chart);
  gone.reset();
  ChartFixture hidden;
  ui::AnnounceChartResult(&hidden.chart);
  hidden.chart.show();
  QCoreApplication::processEvents();
  QCOMPARE(said, QStringList());
}

QTEST_MAIN(TestAnnouncement)
#include "test_announcement.moc"
