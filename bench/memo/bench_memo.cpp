// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The number box at long lists: our TMemo in the main window beside a bare QPlainTextEdit set up
// the same way (814 x 82, word wrap, scroll bar always on), at 10,000, 100,000 and 1,000,000
// numbers. Every timed case includes the box's layout and paint (a repaint after the event):
//   type     one digit typed at the end of the list;
//   enter    Enter at the end: for ours the window's whole Enter (read, rebuild, write back,
//            append a space, scroll to the end); for the bare box its share of that work (read the
//            text, append a space, scroll to the end, caret at the end);
//   rebuild  a bad number in the middle taken out: for ours a click on the button, for the bare
//            box the same span removed through a text cursor;
//   start    start-up with the saved list, window shown and painted, in a fresh process, with that
//            process's peak resident memory.
// Then saving while running (TmainForm::StartSavingWhileRunning), ours only, at 1,000,000 and
// 10,000,000 numbers: one window measured with the saves off, then on (the first save written
// before any timing). With them on, each Enter starts a save: once the handler has returned the
// window takes the state, sharing the box's text rather than copying it, and a worker thread
// encodes and writes it.
//   type     one digit typed at the end, keys in a row: a save waits for the pause after them;
//   enter    the Enter's handler with its repaint, with no save running;
//   events   the events right after it: with the saves on, the save taking the state and
//            starting its worker;
//   key 1    the first digit typed right after that, while the worker may still be encoding the
//            text it shares with the box: then this edit copies the whole text first (detaches);
//   key 2    the digit after it, the worker still at work beside it;
//   shared   in how many runs the box's text was still shared with the save right before key 1
//            (the worker lets it go once encoded, so key 1 copied it at most that often);
//   key 1 at 100 ms, shared: the same, the first digit typed 100 ms after the Enter, about the
//            soonest a person types the next number.
// The costs of the save itself are bench_save's.
// `bench_memo --start ours|bare <count>` is the child run of one start-up; `bench_memo --ours
// <count>` times only our box at one size, for a profiler.
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/program_folder.h"
#include "main/main_form.h"
#include "median_ms.h"
#include "numbers.h"
#include "peak_rss.h"
#include "program_folder_fixture.h"
#include "recording_services.h"
#include "show_main_window.h"
#include "test_files.h"
#include "uAccessory/background_save.h"
#include "ui/application.h"

namespace {

constexpr int kSizes[] = {10000, 100000, 1000000};
constexpr int kSavingSizes[] = {1000000, 10000000};
// Keys in a row cost next to nothing at any length.
constexpr int kKeyRuns = 9;

int RunsFor(int count) {
  return count >= 1000000 ? 5 : 9;
}

// An Enter at 10,000,000 numbers takes over half a second, and with the saves on every run waits
// for a pause and two saves: few runs there keep the whole program within two minutes.
int SavingRunsFor(int count) {
  return count >= 10000000 ? 5 : 9;
}

// A bare QPlainTextEdit as the window sets up its number box.
void SetUpBare(QPlainTextEdit& box) {
  box.resize(814, 82);
  box.setLineWrapMode(QPlainTextEdit::WidgetWidth);
  box.setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  box.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void BareToEnd(QPlainTextEdit& box) {
  QScrollBar* bar = box.verticalScrollBar();
  bar->setValue(bar->maximum());
  box.moveCursor(QTextCursor::End);
}

// One key typed into a box, with the repaint it causes.
void TypeKey(QAbstractScrollArea* box, Qt::Key key) {
  QTest::keyClick(box, key);
  box->viewport()->repaint();
}

// The median time of one key typed into a box.
double KeyMs(int runs, QAbstractScrollArea* box, Qt::Key key) {
  return MedianMs(runs, [&] { TypeKey(box, key); });
}

struct Figures {
  double type = 0;
  double enter = 0;
  double rebuild = 0;
};

Figures MeasureOurs(int count) {
  TmainForm form;
  if (!ShowMainWindow(&form))
    std::printf("window not exposed\n");
  ui::TMemo* memo = form.Numbers_Memo;
  const QString numbers = Numbers(count);
  memo->SetText(numbers);
  memo->setFocus();
  memo->SetSelStart(memo->TextLength());
  QCoreApplication::processEvents();
  Figures figures;
  const int runs = RunsFor(count);
  figures.type = KeyMs(runs, memo, Qt::Key_5);
  figures.enter = KeyMs(runs, memo, Qt::Key_Return);
  // The middle of the list gets a bad number that the rebuild takes out again.
  const int middle = static_cast<int>(memo->Text().indexOf(u' ', memo->TextLength() / 2));
  figures.rebuild = MedianMs(
      runs,
      [&] {
        memo->SetText(memo->Text().insert(middle, QStringLiteral(" 99")));
        QCoreApplication::processEvents();
      },
      [&] {
        form.Show_Btn->click();
        memo->viewport()->repaint();
      });
  mainForm = nullptr;
  return figures;
}

Figures MeasureBare(int count) {
  QPlainTextEdit box;
  SetUpBare(box);
  box.setPlainText(Numbers(count));
  box.show();
  if (!QTest::qWaitForWindowExposed(&box))
    std::printf("window not exposed\n");
  box.setFocus();
  BareToEnd(box);
  QCoreApplication::processEvents();
  Figures figures;
  const int runs = RunsFor(count);
  figures.type = KeyMs(runs, &box, Qt::Key_5);
  figures.enter = MedianMs(runs, [&] {
    const QString text = box.document()->toRawText();
    QTextCursor end(box.document());
    end.movePosition(QTextCursor::End);
    end.insertText(QStringLiteral(" "));
    BareToEnd(box);
    box.viewport()->repaint();
    if (text.isEmpty())
      std::printf("  empty text\n");
  });
  const int middle =
      static_cast<int>(box.toPlainText().indexOf(u' ', box.toPlainText().size() / 2));
  figures.rebuild = MedianMs(
      runs,
      [&] {
        QTextCursor at(box.document());
        at.setPosition(middle);
        at.insertText(QStringLiteral(" 99"));
        QCoreApplication::processEvents();
      },
      [&] {
        QTextCursor at(box.document());
        at.setPosition(middle);
        at.setPosition(middle + 3, QTextCursor::KeepAnchor);
        at.removeSelectedText();
        box.viewport()->repaint();
      });
  return figures;
}

// Waits until the window's saves while running, when on, have nothing pending and no write
// running: the pause after the last change has passed and the write it started has ended.
void SettleSaves(const TmainForm& form) {
  TBackgroundSave* saves = form.SavingWhileRunning();
  if (saves != nullptr && !QTest::qWaitFor([saves] { return !saves->Busy(); }, 60000))
    std::printf("  the saves did not settle\n");
}

struct SavingFigures {
  double type = 0;
  double enter = 0;
  double events = 0;
  double first_key = 0;
  double next_key = 0;
  int shared = 0;
  double later_key = 0;
  int later_shared = 0;
  int runs = 0;
};

// The keys and Enters of the saving table on `form`, its box holding `count` numbers, the caret
// at the end and the focus in it; the saves are on or off as the form has them.
SavingFigures MeasureSaving(TmainForm& form, int count) {
  ui::TMemo* memo = form.Numbers_Memo;
  SavingFigures figures;
  SettleSaves(form);
  figures.type = KeyMs(kKeyRuns, memo, Qt::Key_5);
  // Those digits make a number out of range; an Enter outside the timing takes it out again, so
  // that every timed Enter finds a valid list.
  TypeKey(memo, Qt::Key_Return);
  figures.runs = SavingRunsFor(count);
  std::vector<double> enter;
  std::vector<double> events;
  std::vector<double> first_key;
  std::vector<double> next_key;
  std::vector<double> later_key;
  for (int run = 0; run < figures.runs; ++run) {
    SettleSaves(form);
    enter.push_back(ElapsedMs([&] { TypeKey(memo, Qt::Key_Return); }));
    // The save is queued behind the handler: it takes the state and starts its worker here.
    events.push_back(ElapsedMs([] { QCoreApplication::processEvents(); }));
    // Shared: the worker holds the text still, not yet encoded, and the next edit copies it.
    if (!memo->PlainText().isDetached())
      ++figures.shared;
    // "12", a number in range, for the next run's Enter to add.
    first_key.push_back(ElapsedMs([&] { TypeKey(memo, Qt::Key_1); }));
    next_key.push_back(ElapsedMs([&] { TypeKey(memo, Qt::Key_2); }));
    // The same at a person's pace: the first digit 100 ms after the Enter.
    SettleSaves(form);
    TypeKey(memo, Qt::Key_Return);
    QTest::qWait(100);
    if (!memo->PlainText().isDetached())
      ++figures.later_shared;
    later_key.push_back(ElapsedMs([&] { TypeKey(memo, Qt::Key_1); }));
    TypeKey(memo, Qt::Key_2);
  }
  figures.later_key = Median(later_key);
  figures.enter = Median(enter);
  figures.events = Median(events);
  figures.first_key = Median(first_key);
  figures.next_key = Median(next_key);
  // What the last keys left pending is written before the window goes.
  SettleSaves(form);
  return figures;
}

void PrintSavingRow(const char* saving, int count, const SavingFigures& figures) {
  std::printf("%-8s %9d %9.2f %9.2f %9.2f %9.2f %9.2f %5d/%d %12.2f %5d/%d\n", saving, count,
              figures.type, figures.enter, figures.events, figures.first_key, figures.next_key,
              figures.shared, figures.runs, figures.later_key, figures.later_shared, figures.runs);
  std::fflush(stdout);
}

// One window with `count` numbers, measured with the saves off and then on.
void MeasureSavingAt(int count) {
  TmainForm form;
  if (!ShowMainWindow(&form))
    std::printf("window not exposed\n");
  ui::TMemo* memo = form.Numbers_Memo;
  memo->SetText(Numbers(count));
  memo->setFocus();
  memo->SetSelStart(memo->TextLength());
  QCoreApplication::processEvents();
  PrintSavingRow("off", count, MeasureSaving(form, count));

  form.StartSavingWhileRunning();
  // The first save writes the whole list; the timings start after it.
  SettleSaves(form);
  if (form.SavingWhileRunning()->Saves() == 0)
    std::printf("  no save was written\n");
  PrintSavingRow("on", count, MeasureSaving(form, count));
  mainForm = nullptr;
}

// What a close with 300 points per page leaves in settings.dat.
const QByteArray kStoredSettings =
    "[mainForm]\r\nNumbers_Memo.File=Numbers_Memo\r\nDotsPerPage_SE.Value=300\r\n";

// One start-up in this process: prints "<ms> <peak RSS MB>".
int StartUp(const char* which, int count) {
  const QString numbers = Numbers(count);
  QTemporaryDir folder;
  if (std::strcmp(which, "ours") == 0) {
    ui::RecordingServices recorder;
    base::SetProgramFolderForTesting(folder.path().toStdString() + "/");
    if (!WriteBytes(folder.filePath("System/Numbers_Memo.txt"), numbers.toUtf8()) ||
        !WriteBytes(folder.filePath("settings.dat"), kStoredSettings))
      return 1;
    QElapsedTimer timer;
    timer.start();
    auto* form = new TmainForm;
    if (!ShowMainWindow(form))
      return 1;
    QCoreApplication::processEvents();
    form->repaint();
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (form->Series1->Count() != count)
      std::fprintf(stderr, "unexpected point count %d\n", form->Series1->Count());
    std::printf("%.1f %.1f\n", ms, PeakRssMb());
    std::fflush(stdout);
    std::_Exit(0);  // the save on close is not part of the start-up
  }
  QElapsedTimer timer;
  timer.start();
  QPlainTextEdit box;
  SetUpBare(box);
  box.setPlainText(numbers);
  box.show();
  if (!QTest::qWaitForWindowExposed(&box))
    return 1;
  BareToEnd(box);
  QCoreApplication::processEvents();
  box.repaint();
  std::printf("%.1f %.1f\n", static_cast<double>(timer.nsecsElapsed()) / 1e6, PeakRssMb());
  return 0;
}

struct Start {
  double ms = -1;
  double rss = -1;
};

Start ChildStartUp(const char* program, const char* which, int count) {
  QProcess child;
  child.start(QString::fromLocal8Bit(program),
              {QStringLiteral("--start"), QString::fromLatin1(which), QString::number(count)});
  Start start;
  if (!child.waitForFinished(120000))
    return start;
  const QStringList parts = QString::fromLatin1(child.readAllStandardOutput()).split(u' ');
  if (parts.size() == 2) {
    start.ms = parts[0].toDouble();
    start.rss = parts[1].toDouble();
  }
  return start;
}

}  // namespace

int main(int argc, char** argv) {
  ui::TApplication app(argc, argv);
  if (argc == 4 && std::strcmp(argv[1], "--start") == 0)
    return StartUp(argv[2], std::atoi(argv[3]));
  if (argc == 3 && std::strcmp(argv[1], "--ours") == 0) {
    ui::RecordingServices recorder;
    const Figures ours = MeasureOurs(std::atoi(argv[2]));
    std::printf("type %.2f ms, enter %.2f ms, rebuild %.2f ms\n", ours.type, ours.enter,
                ours.rebuild);
    return 0;
  }

  const ProgramFolderFixture program;

  std::printf("%-8s %9s %11s %11s %9s\n", "case", "numbers", "ours ms", "bare ms", "bare/ours");
  auto row = [](const char* name, int count, double ours, double bare) {
    std::printf("%-8s %9d %11.2f %11.2f %9.1f\n", name, count, ours, bare, bare / ours);
    std::fflush(stdout);
  };
  for (int count : kSizes) {
    const Figures ours = MeasureOurs(count);
    const Figures bare = MeasureBare(count);
    row("type", count, ours.type, bare.type);
    row("enter", count, ours.enter, bare.enter);
    row("rebuild", count, ours.rebuild, bare.rebuild);
  }
  std::printf("%-8s %9s %11s %11s %11s %11s\n", "start", "numbers", "ours ms", "bare ms",
              "ours RSS MB", "bare RSS MB");
  for (int count : kSizes) {
    const Start ours = ChildStartUp(argv[0], "ours", count);
    const Start bare = ChildStartUp(argv[0], "bare", count);
    std::printf("%-8s %9d %11.1f %11.1f %11.1f %11.1f\n", "start", count, ours.ms, bare.ms,
                ours.rss, bare.rss);
    std::fflush(stdout);
  }
  std::printf("%-8s %9s %9s %9s %9s %9s %9s %7s %12s %7s\n", "saving", "numbers", "type ms",
              "enter ms", "events ms", "key 1 ms", "key 2 ms", "shared", "key 1 +100ms", "shared");
  for (int count : kSavingSizes)
    MeasureSavingAt(count);
  return 0;
}
