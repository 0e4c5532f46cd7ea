// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The fuzzer's bytes choose a key sequence (with the program's writes between the keys), typed
// into our text box and into QPlainTextEdit side by side, offscreen; the same driver as the
// differential test. A difference other than the listed ones prints the shrunk sequence and
// aborts.
#include <QApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "offscreen_application.h"
#include "text_box_differential.h"

using namespace textbox_differential;

namespace {

Driver* driver = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
  StartOffscreenApplication((*argv)[0]);
  driver = new Driver(Alphabet::kFull);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteChoices choices(data, size);
  Script script;
  const Outcome outcome = driver->Generate(choices, 100, script);
  if (outcome.result == Outcome::Result::kDiffered) {
    const Script shrunk = driver->Shrink(script);
    std::fprintf(stderr, "the boxes differ %s\nsequence:\n%s\nshrunk:\n%s\n%s\n",
                 qPrintable(outcome.difference), qPrintable(Driver::Describe(script)),
                 qPrintable(Driver::Describe(shrunk)),
                 qPrintable(driver->Replay(shrunk).difference));
    std::abort();
  }
  return 0;
}
