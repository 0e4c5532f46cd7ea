// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

// One save of the main window's state with 1,000,000 and 10,000,000 numbers in its number box, in
// the two halves the saves while running split it into:
//   ui ms     TakeFormsState, on the user-interface thread: gathers the settings and shares the
//             box's text, without copying it;
//   total ms  that and WriteFormsState, which a worker thread runs and which is timed here on
//             this thread with nothing else running: it encodes the text, compares the bytes with
//             the file and, when they differ, writes a temporary file, syncs it, renames it over
//             the old one and syncs the folder;
//   written   the files the write replaced and their bytes.
// Each size twice: "changed", one number appended since the last save, and "unchanged", the files
// holding their bytes already, so that only the comparison runs and nothing is written. The files
// lie in a temporary program folder in the system's temporary folder: the syncs cost what that
// disk costs (nothing on a tmpfs), and the comparison reads a file the last save has just
// written, from the page cache.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <utility>
#include <vector>

#include "base/data_folder.h"
#include "base/program_folder.h"
#include "main/main_form.h"
#include "median_ms.h"
#include "numbers.h"
#include "program_folder_fixture.h"
#include "recording_services.h"
#include "show_main_window.h"
#include "uAccessory/form_state_store.h"
#include "ui/application.h"

namespace {

constexpr int kSizes[] = {1000000, 10000000};

// A save at 10,000,000 numbers writes some 30 MB and syncs it.
int RunsFor(int count) {
  return count >= 10000000 ? 5 : 9;
}

struct SaveFigures {
  double ui = 0;
  double total = 0;
  FormsStateWritten written;  // of the last run; every run writes the same files
};

// The medians of `runs` saves into `settings`, each after `prepare`, which is not timed.
template <typename Prepare>
SaveFigures MeasureSaves(int runs, const QString& settings, Prepare&& prepare) {
  SaveFigures figures;
  std::vector<double> uis;
  std::vector<double> totals;
  for (int run = 0; run < runs; ++run) {
    prepare();
    FormsStateSave save;
    const double ui = ElapsedMs([&] { save = TakeFormsState(settings); });
    const double write = ElapsedMs([&] { figures.written = WriteFormsState(std::move(save)); });
    uis.push_back(ui);
    totals.push_back(ui + write);
  }
  figures.ui = Median(std::move(uis));
  figures.total = Median(std::move(totals));
  return figures;
}

void PrintRow(const char* change, int count, const SaveFigures& figures) {
  std::printf("%-10s %9d %9.2f %10.2f %6d %11zu\n", change, count, figures.ui, figures.total,
              figures.written.files, figures.written.bytes);
  std::fflush(stdout);
}

void MeasureAt(int count, const QString& settings) {
  TmainForm form;
  if (!ShowMainWindow(&form))
    std::printf("window not exposed\n");
  ui::TMemo* memo = form.Numbers_Memo;
  memo->SetText(Numbers(count));
  QCoreApplication::processEvents();
  // The files hold this list before the first timed save, as after any earlier save.
  SaveFormsState(settings);

  const int runs = RunsFor(count);
  PrintRow("changed", count,
           MeasureSaves(runs, settings, [memo] { memo->AppendText(QStringLiteral(" 17")); }));
  PrintRow("unchanged", count, MeasureSaves(runs, settings, [] {}));
  mainForm = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  ui::TApplication app(argc, argv);
  const ProgramFolderFixture program;
  // Where the window's own saves go: the program folder, which the user may write here.
  const QString settings =
      QFile::decodeName(QByteArray::fromStdString(base::DataFolder())) + "settings.dat";

  std::printf("%-10s %9s %9s %10s %6s %11s\n", "save", "numbers", "ui ms", "total ms", "files",
              "bytes");
  for (int count : kSizes)
    MeasureAt(count, settings);
  return 0;
}
