// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <qpa/qwindowsysteminterface.h>
#include <QLineEdit>
#include <QTest>

#include <stdexcept>

#include "recording_services.h"
#include "test_main.h"
#include "ui/handler_guard.h"
#include "ui/pending_messages.h"
#include "ui/ui_internal.h"
#include "ui/user_notice.h"

namespace {

// An object whose event handler throws, as a faulty handler in the program would.
class Thrower : public QObject {
 public:
  // Throws only for QEvent::User; every other event still goes to QObject::event, so the object's
  // ordinary events keep their usual handling.
  bool event(QEvent* event) override {
    if (event->type() == QEvent::User)
      throw std::runtime_error("Axis Minimum Value must be <= Maximum");
    return QObject::event(event);
  }
};

// Counts its paint events and draws nothing, so a test can tell whether a paint ran while input
// was held back.
class PaintCounter : public QWidget {
 public:
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override { ++paints; }
};

}  // namespace

class TestServices : public QObject {
  Q_OBJECT

 private slots:
  void ErrorReportAppendsFullStop_data();
  void ErrorReportAppendsFullStop();
  void GuardReportsAndContinues();
  void EventLoopSurvivesThrowingHandler();
  void RecorderKeepsOrder();
  void PendingMessagesRunPaintsButNotInput();
};

// Each row pairs a message with the error report's text: a full stop is added after a letter, a
// digit or a slash, not after '.', '!' or ')', and an empty message stays empty.
void TestServices::ErrorReportAppendsFullStop_data() {
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("shown");
  QTest::newRow("letter") << "Unable to write"
                          << "Unable to write.";
  QTest::newRow("full stop") << "Done."
                             << "Done.";
  QTest::newRow("exclamation, below the full stop") << "Stop!"
                                                    << "Stop!";
  QTest::newRow("closing parenthesis, below") << "(x)"
                                              << "(x)";
  QTest::newRow("slash, above") << "a/"
                                << "a/.";
  QTest::newRow("digit") << "1"
                         << "1.";
  QTest::newRow("cyrillic") << QStringLiteral("Ошибка") << QStringLiteral("Ошибка.");
  QTest::newRow("empty") << ""
                         << "";
}

void TestServices::ErrorReportAppendsFullStop() {
  QFETCH(QString, message);
  QFETCH(QString, shown);
  QCOMPARE(ui::ErrorReportText(message), shown);
}

// The throwing call reports false and the next guarded call still runs and reports true; only the
// first leaves an event in the recorder, its text ending in the added full stop.
void TestServices::GuardReportsAndContinues() {
  ui::RecordingServices recorder;
  bool after = false;
  QVERIFY(!ui::Guarded([] { throw std::runtime_error("Ошибка записи"); }));
  QVERIFY(ui::Guarded([&] { after = true; }));
  QVERIFY(after);
  QCOMPARE(recorder.Events(), QStringList{QStringLiteral("error: Ошибка записи.")});
}

// Each posted User event throws inside processEvents; two error lines show that the loop went on
// to the second event after the first one threw.
void TestServices::EventLoopSurvivesThrowingHandler() {
  ui::RecordingServices recorder;
  Thrower thrower;
  QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
  QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
  QCoreApplication::processEvents();
  QCOMPARE(recorder.Events(), QStringList({"error: Axis Minimum Value must be <= Maximum.",
                                           "error: Axis Minimum Value must be <= Maximum."}));
}

// Beeps and messages reach the recorder in call order, each prefixed by its kind.
void TestServices::RecorderKeepsOrder() {
  ui::RecordingServices recorder;
  ui::Beep();
  ui::ShowMessage(QStringLiteral("Не задан список номеров!"));
  ui::Beep();
  QCOMPARE(recorder.Events(),
           QStringList({"beep", QStringLiteral("message: Не задан список номеров!"), "beep"}));
}

// Keys that arrive while a handler processes pending messages must wait for that handler to
// end; paints must not.
void TestServices::PendingMessagesRunPaintsButNotInput() {
  QWidget window;
  QLineEdit* edit = new QLineEdit(&window);
  PaintCounter* canvas = new PaintCounter;
  canvas->setParent(&window);
  canvas->setGeometry(0, 40, 50, 50);
  window.show();
  window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&window));
  edit->setFocus();
  // Flushes the show and focus events first, so the key and paint checks below start from a
  // settled window.
  QCoreApplication::processEvents();

  // Queued for asynchronous delivery: the key waits in the window-system queue until events are
  // next processed.
  QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
      window.windowHandle(), QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  // Read before update(), so a paint that runs inside ProcessMessages shows as a higher count.
  const int paints_before = canvas->paints;
  canvas->update();
  ui::ProcessMessages();
  // The queued key has not been delivered yet, though ProcessMessages ran.
  QCOMPARE(edit->text(), QString());
  QVERIFY(canvas->paints > paints_before);

  // QTRY_COMPARE spins the event loop, and the held key finally reaches the edit.
  QTRY_COMPARE(edit->text(), QString("a"));
}

TARVELON_TEST_MAIN_WITH_OUR_APP(TestServices)

#include "test_services.moc"
