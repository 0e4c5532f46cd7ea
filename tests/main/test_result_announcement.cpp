// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QAccessible>
#include <QRegularExpression>
#include <QTest>

#include "main_form_fixture.h"
#include "test_files.h"
#include "test_main.h"

// What a screen reader is told after each rebuild of the chart, which is not in the Tab order:
// its result, once, where the focus stays, after what the focused control itself says.

namespace {

// In order: "insert: <text>" for text put into the number box, "announce: <text>" for each
// notification that appears.
QStringList told;

void RecordUpdate(QAccessibleEvent* event) {
  if (event->type() == QAccessible::TextInserted) {
    told << "insert: " + static_cast<QAccessibleTextInsertEvent*>(event)->textInserted();
  } else if (event->type() == QAccessible::ObjectShow) {
    QAccessibleInterface* shown = event->accessibleInterface();
    if (shown && shown->role() == QAccessible::Notification)
      told << "announce: " + shown->text(QAccessible::Name);
  }
}

QStringList Announcements() {
  return told.filter(QRegularExpression("^announce: "));
}

// Switches accessibility on as a screen reader's arrival does; until then Qt sends no events.
void SetActive(bool active) {
  QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(active);
  QVERIFY(QAccessible::isActive() == active);
}

}  // namespace

class TestResultAnnouncement : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void EachRebuildOnce_data();
  void EachRebuildOnce();
  void EnterSaysTheSpaceFirst();
  void StartUpSaysNothing();
};

void TestResultAnnouncement::init() {
  told.clear();
  QAccessible::installUpdateHandler(RecordUpdate);
  SetActive(true);
}

void TestResultAnnouncement::cleanup() {
  SetActive(false);
  QAccessible::installUpdateHandler(nullptr);
}

// Each way of rebuilding, typed into an empty list: the result is said once, and the focus stays
// on the control the person used. 5, 12, 8 and 11 are red, red, black, black; 37 is out of range,
// reported by a message and taken out.
void TestResultAnnouncement::EachRebuildOnce_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("rebuild");
  QTest::addColumn<QString>("result");
  QTest::addColumn<QStringList>("messages");
  const QStringList none;
  QTest::newRow("Enter") << "5 12 8 11"
                         << "enter"
                         << "Номеров на графике: 4; последний баланс: 0" << none;
  QTest::newRow("Enter on an empty list")
      << ""
      << "enter"
      << "Номеров на графике: 0" << QStringList{"message: Не задан список номеров!"};
  QTest::newRow("Enter with a number out of range")
      << "5 37"
      << "enter"
      << "Номеров на графике: 1; последний баланс: 1"
      << QStringList{"message: Числа должны быть в диапазоне [1, 36]!"};
  QTest::newRow("the button") << "5 12 8"
                              << "button"
                              << "Номеров на графике: 3; последний баланс: 1" << none;
  QTest::newRow("a step of the spin box") << "5 12"
                                          << "spin box"
                                          << "Номеров на графике: 2; последний баланс: 2" << none;
}

void TestResultAnnouncement::EachRebuildOnce() {
  QFETCH(QString, typed);
  QFETCH(QString, rebuild);
  QFETCH(QString, result);
  QFETCH(QStringList, messages);
  MainFormFixture f;
  TmainForm& form = f.OpenShown();
  form.Numbers_Memo->setFocus();
  f.Type(form.Numbers_Memo, typed);
  QCoreApplication::processEvents();
  told.clear();
  f.recorder.Clear();

  QWidget* used = form.Numbers_Memo;
  if (rebuild == "enter") {
    f.Enter();
  } else if (rebuild == "button") {
    used = form.Show_Btn;
    used->setFocus();
    QTest::keyClick(used, Qt::Key_Space);
  } else {
    used = form.DotsPerPage_SE;
    used->setFocus();
    QTest::keyClick(used, Qt::Key_Up);
  }
  QCoreApplication::processEvents();
  QCOMPARE(Announcements(), QStringList{"announce: " + result});
  QCOMPARE(f.recorder.Events().filter(QRegularExpression("^message: ")), messages);
  QCOMPARE(QApplication::focusWidget(), used);
}

// The space Enter leaves after the list is the number box's own news; the result follows it.
void TestResultAnnouncement::EnterSaysTheSpaceFirst() {
  MainFormFixture f;
  TmainForm& form = f.OpenShown();
  form.Numbers_Memo->setFocus();
  f.Type(form.Numbers_Memo, "5 12 8");
  QCoreApplication::processEvents();
  told.clear();
  f.Enter();
  QCoreApplication::processEvents();
  QCOMPARE(told.mid(told.size() - 2),
           QStringList({"insert:  ", "announce: Номеров на графике: 3; последний баланс: 1"}));
}

// The start restores the list and the points per page, which rebuilds the chart; nobody asked
// for that, so nothing is said.
void TestResultAnnouncement::StartUpSaysNothing() {
  MainFormFixture f;
  QVERIFY(WriteBytes(f.folder.filePath("System/Numbers_Memo.txt"), "5 12 8"));
  QVERIFY(WriteBytes(f.Settings(),
                     "[mainForm]\r\nNumbers_Memo.File=Numbers_Memo\r\n"
                     "DotsPerPage_SE.Value=200\r\n"));
  TmainForm& form = f.OpenShown();
  QCoreApplication::processEvents();
  QCOMPARE(form.DotsPerPage_SE->Value(), 200);
  QCOMPARE(Announcements(), QStringList());
}

TARVELON_TEST_MAIN_WITH_OUR_APP(TestResultAnnouncement)
#include "test_result_announcement.moc"
