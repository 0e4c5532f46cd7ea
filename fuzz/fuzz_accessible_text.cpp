// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The fuzzer's bytes choose a box (the spin box or the number box), a text and a caret, then a
// sequence of questions a screen reader may put to the box's accessible text, value and actions:
// a unit before, at or after an offset for every boundary, attribute runs, character extents,
// offsets at points, ranges of the text, the selection. Every question must return (a question
// that never returns is caught by libFuzzer's -timeout), and every range it answers must lie
// inside the text with start <= end; otherwise the question is printed and the run aborts.
//
// Bytes, in order: the box (even: the spin box, odd: the number box); the text's length (up to
// 63 pieces); one byte per piece of text, an index into kPieces; the caret; then three bytes per
// question: what is asked, the boundary, the offset (or two coordinates). An offset byte names
// -4 .. the text's length + 3, or, from 0xF8 on, one of the extreme values in kFarOffsets.
#include <QAccessible>
#include <QApplication>

#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "offscreen_application.h"
#include "tests/ui/accessible_text_questions.h"
#include "ui/accessibility.h"
#include "ui/kinds/memo.h"
#include "ui/kinds/spin_edit.h"

using accessible_text::Ask;
using accessible_text::Reply;
using accessible_text::Side;

namespace {

// Digits first, so that a seed's bytes read as the digits they are.
const std::array<QString, 24> kPieces = {
    "0",
    "1",
    "2",
    "3",
    "4",
    "5",
    "6",
    "7",
    "8",
    "9",
    "+",
    "-",
    " ",
    "  ",
    "a",
    "Z",
    "ж",
    "Я",
    ".",
    ",",
    "!",
    "\n",
    QString::fromUtf8("\xF0\x9F\x98\x80"),
    QString(QChar(0x0301)),
};

constexpr std::array<int, 8> kFarOffsets = {INT_MIN, INT_MIN + 1, -1000, -3, -2, -1, 1000, INT_MAX};

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Left() const { return at_ < size_; }
  std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

struct Boxes {
  QWidget window;
  ui::TSpinEdit* spin = new ui::TSpinEdit(&window);
  ui::TMemo* memo = new ui::TMemo(&window);

  Boxes() {
    // Narrow, so that a longer text wraps over display lines.
    window.resize(300, 200);
    spin->setGeometry(0, 0, 80, 24);
    memo->setGeometry(0, 30, 150, 160);
    window.show();
  }
};

Boxes* boxes = nullptr;

[[noreturn]] void Fail(const QString& text, const QString& what) {
  QString shown = text;
  shown.replace(u'\n', QStringLiteral("\\n"));
  std::fprintf(stderr, "on \"%s\": %s\n", qPrintable(shown), qPrintable(what));
  std::abort();
}

int OffsetFrom(std::uint8_t byte, int size) {
  if (byte >= 0xF8)
    return kFarOffsets[byte - 0xF8];
  return byte % (size + 8) - 4;
}

void CheckRange(const Reply& reply, const QString& text, const QString& question) {
  if (!accessible_text::IsRangeOf(reply, text))
    Fail(text, question + " answered " + accessible_text::Describe(reply));
}

void AskOneQuestion(QAccessibleInterface& box, const QString& text, Bytes& bytes) {
  QAccessibleTextInterface& text_interface = *box.textInterface();
  const int size = static_cast<int>(text.size());
  const std::uint8_t what = bytes.Next() % 8;
  const std::uint8_t second = bytes.Next();
  const std::uint8_t third = bytes.Next();
  const int offset = OffsetFrom(third, size);
  const auto boundary = accessible_text::kBoundaries[second % accessible_text::kBoundaries.size()];
  switch (what) {
    case 0:
    case 1:
    case 2: {
      const Side side = accessible_text::kSides[what];
      CheckRange(Ask(text_interface, side, boundary, offset), text,
                 QStringLiteral("%1(%2, %3)")
                     .arg(accessible_text::Name(side))
                     .arg(offset)
                     .arg(accessible_text::Name(boundary)));
      break;
    }
    case 3: {
      int start = -9;
      int end = -9;
      text_interface.attributes(offset, &start, &end);
      const bool inside = 0 <= start && start <= end && end <= size;
      const bool holds = offset < 0 || offset >= size || (start <= offset && offset < end);
      if (!inside || !holds)
        Fail(text, QStringLiteral("attributes(%1) ran %2..%3").arg(offset).arg(start).arg(end));
      break;
    }
    case 4:
      text_interface.characterRect(offset);
      break;
    case 5: {
      // Points in and around the box, in the global coordinates the interface takes.
      const QPoint point = box.rect().topLeft() + QPoint(second - 64, third - 64);
      const int at = text_interface.offsetAtPoint(point);
      if (at < -1 || at > size)
        Fail(text, QStringLiteral("offsetAtPoint gave %1").arg(at));
      break;
    }
    case 6: {
      const int start = OffsetFrom(second, size);
      if (text_interface.text(start, offset).size() > size)
        Fail(text, QStringLiteral("text(%1, %2) is longer than the text").arg(start).arg(offset));
      break;
    }
    default: {
      int start = -9;
      int end = -9;
      text_interface.selection(0, &start, &end);
      if (start < 0 || start > end || end > size || text_interface.selectionCount() > 1 ||
          text_interface.cursorPosition() < 0 || text_interface.cursorPosition() > size)
        Fail(text, QStringLiteral("selection %1..%2").arg(start).arg(end));
      if (QAccessibleValueInterface* value = box.valueInterface()) {
        value->currentValue();
        value->minimumValue();
        value->maximumValue();
        value->minimumStepSize();
      }
      if (QAccessibleActionInterface* actions = box.actionInterface()) {
        for (const QString& action : actions->actionNames()) {
          actions->localizedActionName(action);
          actions->localizedActionDescription(action);
          actions->keyBindingsForAction(action);
        }
      }
      box.text(QAccessible::Name);
      box.text(QAccessible::Value);
      box.state();
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
  StartOffscreenApplication((*argv)[0]);
  ui::InstallAccessibilityFactories();
  boxes = new Boxes;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes bytes(data, size);
  const bool spin = bytes.Next() % 2 == 0;
  QString text;
  const int pieces = bytes.Next() % 64;
  for (int i = 0; i < pieces; ++i)
    text += kPieces[bytes.Next() % kPieces.size()];
  const int caret = bytes.Next() % (text.size() + 1);

  QAccessibleInterface* box = nullptr;
  if (spin) {
    boxes->spin->SetText(text);
    boxes->spin->setCursorPosition(caret);
    box = QAccessible::queryAccessibleInterface(boxes->spin);
    // The line edit keeps its text as given; a question is about what it holds.
    text = boxes->spin->Text();
  } else {
    boxes->memo->SetText(text);
    boxes->memo->SetSelStart(caret);
    box = QAccessible::queryAccessibleInterface(boxes->memo);
    text = boxes->memo->PlainText();
  }
  while (bytes.Left())
    AskOneQuestion(*box, text, bytes);
  return 0;
}
