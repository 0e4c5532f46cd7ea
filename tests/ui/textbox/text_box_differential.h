// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Random key sequences typed into our multi-line text box (TMemo) and into a QPlainTextEdit side
// by side, mixed with mouse actions (clicks, double- and triple-clicks, drags, drag and drop of
// the selection, the wheel, the scroll bar, middle-click, the context menu and its entries) and
// the program's own writes of the text, compared after every step: text, caret, anchor, the first
// line in view, whether undo and redo are available, what copy and cut left on the clipboard and
// what the X11 selection holds, and the context menu's entries and place. Shared by the Qt Test
// program and the libFuzzer target, which differ only in where the choices come from (a seeded
// generator, the fuzzer's bytes).

#include <QPoint>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <vector>

class QPlainTextEdit;
class QWidget;

namespace ui {
class TMemo;
}

namespace textbox_differential {

// Where the sequence's choices come from. Pick(n) returns a number in 0 .. n-1.
class Choices {
 public:
  virtual ~Choices() = default;
  virtual int Pick(int n) = 0;
  // No choices left: the sequence ends.
  virtual bool Exhausted() const = 0;
};

class SeededChoices : public Choices {
 public:
  explicit SeededChoices(std::uint64_t seed) : random_(seed) {}
  int Pick(int n) override { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
  bool Exhausted() const override { return false; }

 private:
  std::mt19937_64 random_;
};

// One byte per choice, as the fuzzer hands them over; a sequence ends with its bytes.
class ByteChoices : public Choices {
 public:
  ByteChoices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  int Pick(int n) override;
  bool Exhausted() const override { return at_ >= size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Which characters the typing keys, starting texts, clipboards and program writes draw from.
enum class Alphabet {
  kFull,     // digits, space, Latin and Cyrillic letters, "-", ",", an emoji, a combining mark
  kNumbers,  // digits, space, Latin and Cyrillic letters, "-" and "," only
};

// What a mouse step does. Points are in the viewport's coordinates, the same in both boxes.
enum class Mouse {
  kClick,                // left press and release at `at`, with `modifiers`
  kDoubleClick,          // two clicks at `at`, the second one a double-click
  kTripleClick,          // three clicks at `at`
  kDrag,                 // left press at `at` with `modifiers`, moves to `to`, release there
  kDoubleClickDrag,      // a double-click at `at`, then moves to `to` and release there
  kDragAndDrop,          // press at `at`, move to `to`; a drag that starts drops at `drop`
  kWheel,                // the wheel turned by `amount` eighths of a degree at `at`
  kWheelWhileSelecting,  // press at `at`, move to `to`, the wheel, move to `drop`, release
  kScrollBar,            // a click on the vertical scroll bar `amount` pixels from its top
  kMiddleClick,          // middle press and release at `at`: pastes the X11 selection
  kMenuByMouse,          // right-click at `at`, then the context menu's entry `amount`
  kMenuByKey,            // the Menu key's context menu at the caret, then its entry `amount`
};

// One step of a sequence: a key, a mouse action, or a program write of the text.
struct Step {
  enum class Kind { kKey, kSetText, kAppendText, kMouse };
  Kind kind = Kind::kKey;
  int key = 0;   // index into Keys() for kKey
  QString text;  // the text given to SetText or AppendText, line breaks as the program gives them
  Mouse mouse = Mouse::kClick;
  QPoint at, to, drop;
  Qt::KeyboardModifiers modifiers;
  int amount = 0;
};

struct Script {
  QString start;  // the starting text, set as the program's write into a new box
  int caret = 0;  // the starting caret and anchor
  int anchor = 0;
  QString clipboard;  // what the clipboard holds at the start
  QString selection;  // what the X11 selection holds at the start, where there is one
  std::vector<Step> steps;
};

struct Outcome {
  enum class Result {
    kAgreed,
    kDiffered,
    kInvalid,  // a replayed step is one the generator never makes there (a known difference)
  };
  Result result = Result::kAgreed;
  int failed_step = -1;  // index of the step after which the boxes differed
  QString difference;    // what differed, both sides
};

// Both boxes, shown side by side in one window of the same width, height and font.
class Driver {
 public:
  explicit Driver(Alphabet alphabet = Alphabet::kFull);
  ~Driver();

  // Draws a starting state and up to `max_steps` steps from `choices`, playing each as it is
  // drawn; the steps played are left in `script`.
  Outcome Generate(Choices& choices, int max_steps, Script& script);
  // Plays a script again, for shrinking and for the cases kept as rows of the test.
  Outcome Replay(const Script& script);
  // The smallest script found that still differs: its steps cut after the first difference,
  // then steps dropped one at a time and the starting text and clipboard shortened while it
  // still differs.
  Script Shrink(Script script);

  static QString Describe(const Script& script);

  // For scripts written by hand: the key step of that name (as Describe names it: "Ctrl+Z",
  // "\"5\""), the key steps typing `text`, and where a position of `text` lies in a view at its
  // top (the left edge of the position, halfway down its line).
  static Step KeyStep(const QString& name);
  static std::vector<Step> Typing(const QString& text);
  static QPoint PointAt(const QString& text, int position);

 private:
  struct Run;
  Outcome Play(const Script& script, Choices* choices, int max_steps, Script* played);

  Alphabet alphabet_;
  std::unique_ptr<QWidget> window_;
};

// How many sequences a run makes: `fallback`, or the number in the environment variable
// TARVELON_TEXTBOX_SEQUENCES when it is set.
int SequenceCount(int fallback);

}  // namespace textbox_differential
