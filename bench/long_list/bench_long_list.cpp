// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The whole window at 10 thousand, 1 million and 10 million saved numbers, as a person meets it:
// each size in a fresh process of its own, the program's files in a folder of their own, the
// saves while running on as the program has them. Every timed case includes the window's layout
// and paint (a repaint of the whole window after the event):
//   start    from creating the window with the saved list to the window shown and painted;
//   key end  one digit typed at the end of the list (taken back untimed);
//   key front  one digit typed at the front of the list (taken back untimed);
//   enter    Enter after a number was typed at the end;
//   front    Enter after a number was typed at the front;
//   frame    one repaint of the chart alone, the view at the end of the walk;
//   close    the close, with its save;
//   RSS      the process's peak resident memory through all of the above.
// Before each Enter the saves of the last one have settled, so that a save's worker does not
// share the two cores with the timing; bench_save has the costs of the saves themselves.
// `bench_long_list --child <count>` is the run of one size.
#include <QProcess>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/large_buffers.h"
#include "main/main_form.h"
#include "median_ms.h"
#include "numbers.h"
#include "peak_rss.h"
#include "program_folder_fixture.h"
#include "show_main_window.h"
#include "test_files.h"
#include "uAccessory/background_save.h"
#include "ui/application.h"

namespace {

constexpr int kSizes[] = {10000, 1000000, 10000000};
constexpr int kRuns = 7;

void Settle(const TmainForm& form) {
  TBackgroundSave* saves = form.SavingWhileRunning();
  if (saves != nullptr && !QTest::qWaitFor([saves] { return !saves->Busy(); }, 120000))
    std::fprintf(stderr, "the saves did not settle\n");
}

// A key into the number box and the window's repaint that shows it.
void Key(TmainForm& form, Qt::Key key) {
  QTest::keyClick(form.Numbers_Memo, key);
  form.repaint();
}

int Child(int count) {
  base::ReturnLargeBuffersWhenFreed();  // as the program's start does
  const ProgramFolderFixture program;
  if (!WriteBytes(program.folder.filePath("System/Numbers_Memo.txt"), Numbers(count).toUtf8()) ||
      !WriteBytes(program.Settings(),
                  "[mainForm]\r\nNumbers_Memo.File=Numbers_Memo\r\nDotsPerPage_SE.Value=300\r\n"))
    return 1;

  TmainForm* form = nullptr;
  const double start = ElapsedMs([&] {
    form = new TmainForm;
    form->StartSavingWhileRunning();
    if (!ShowMainWindow(form))
      std::fprintf(stderr, "window not exposed\n");
    QCoreApplication::processEvents();
    form->repaint();
  });
  if (form->Series1->Count() != count)
    std::fprintf(stderr, "unexpected point count %d\n", form->Series1->Count());
  ui::TMemo* memo = form->Numbers_Memo;
  memo->setFocus();
  Settle(*form);

  const auto at_end = [&] { memo->SetSelStart(memo->TextLength()); };
  const auto at_front = [&] { memo->SetSelStart(0); };
  const auto take_back = [&] { QTest::keyClick(memo, Qt::Key_Backspace); };
  const double key_end = MedianMs(kRuns, at_end, [&] {
    Key(*form, Qt::Key_5);
    take_back();
  });
  const double key_front = MedianMs(kRuns, at_front, [&] {
    Key(*form, Qt::Key_5);
    take_back();
  });
  // The first Enter leaves the list ending with the space every Enter appends.
  Key(*form, Qt::Key_Return);
  // Enter after `typed` was typed at a place `place` puts the caret, the caret then at the end.
  const auto enter_after = [&](auto place, const QString& typed) {
    return MedianMs(
        kRuns,
        [&] {
          Settle(*form);
          place();
          QTest::keyClicks(memo, typed);
          at_end();
          QCoreApplication::processEvents();
        },
        [&] { Key(*form, Qt::Key_Return); });
  };
  const double enter = enter_after(at_end, QStringLiteral("7"));
  const double front = enter_after(at_front, QStringLiteral("7 "));
  if (form->Series1->Count() != count + 2 * kRuns)
    std::fprintf(stderr, "unexpected point count %d after the Enters\n", form->Series1->Count());
  const double frame = MedianMs(kRuns, [&] { form->Chart1->repaint(); });
  Settle(*form);
  const double close = ElapsedMs([&] { form->close(); });
  std::printf("%.1f %.2f %.2f %.2f %.2f %.2f %.1f %.1f\n", start, key_end, key_front, enter, front,
              frame, close, PeakRssMb());
  std::fflush(stdout);
  std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  ui::TApplication app(argc, argv);
  if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
    return Child(std::atoi(argv[2]));

  std::printf("%9s %9s %9s %9s %9s %9s %9s %9s %9s\n", "numbers", "start ms", "key end",
              "key front", "enter ms", "front ms", "frame ms", "close ms", "RSS MB");
  for (int count : kSizes) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QString::fromLocal8Bit(argv[0]),
                {QStringLiteral("--child"), QString::number(count)});
    if (!child.waitForFinished(600000)) {
      std::printf("%9d (did not finish)\n", count);
      continue;
    }
    const QStringList figures =
        QString::fromLatin1(child.readAllStandardOutput()).trimmed().split(u' ');
    std::printf("%9d", count);
    for (const QString& figure : figures)
      std::printf(" %9s", qPrintable(figure));
    std::printf("\n");
    std::fflush(stdout);
  }
  return 0;
}
