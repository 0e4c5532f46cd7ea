// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QAccessible>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "tests/ui/accessible_text_questions.h"
#include "tests/ui/query_watchdog.h"
#include "ui/accessibility.h"
#include "ui/textbox/text_box.h"

// What a screen reader reads of the number box (TTextBox): every question about its text
// answers at once with a range inside it; its display lines are QPlainTextEdit's, each reported
// with its own extent; its attribute runs are QPlainTextEdit's. Every question runs under a
// watchdog, so one that never returns fails the test instead of hanging it.

using accessible_text::Ask;
using accessible_text::Describe;
using accessible_text::Reply;
using accessible_text::Side;

namespace {

constexpr std::uint64_t kSeed = 7310;
constexpr int kRandomTexts = 150;

// Narrow enough for a list of a few dozen numbers to wrap over several lines.
constexpr QSize kBoxSize(160, 400);

const QStringList kEdgeTexts = {
    "",
    "5",
    "\n",
    "5\n",
    "\n5",
    "5 12 7 30 31 2",
    "5 12\n7\n\n30 ",
    "  5  ",
    "Ж, 5. Да!",
    // Wrapped: at one space, at two, and inside a word longer than the line.
    "5 12 7 30 31 2 17 25 36 1 4 9 16 22 35 8 11 14 19 28",
    "5  12  7  30  31  2  17  25  36  1  4  9  16  22  35  8  11  14  19  28",
    "12345678901234567890123456789012345678901234567890 5",
};

// A list of numbers as the box holds one: mostly numbers and single spaces, with now and then a
// double space, a line break, an empty line, a word in Latin or Cyrillic letters or a sign.
QString RandomText(std::mt19937_64& random) {
  static const QStringList kPieces = {
      "5",  "12", "7", "30", "31",  "2",   "36", "18", "1",    "24", "0",
      "99", "-",  ",", ".",  "abc", "Жук", "x1", "\n", "\n\n", " ",
  };
  QString text;
  const int pieces = static_cast<int>(random() % 40);
  for (int i = 0; i < pieces; ++i) {
    const int pick = static_cast<int>(random() % (kPieces.size() + 12));
    // Most picks are a number from the start of the list; a space follows most pieces.
    text += kPieces[pick < kPieces.size() ? pick : pick % 12];
    if (random() % 5 != 0)
      text += u' ';
  }
  return text;
}

QStringList Texts() {
  QStringList texts = kEdgeTexts;
  std::mt19937_64 random(kSeed);
  for (int i = 0; i < kRandomTexts; ++i)
    texts << RandomText(random);
  return texts;
}

// Our box and QPlainTextEdit side by side, the same size and font, both with a vertical scroll
// bar at all times, so their text has the same width to wrap in.
struct Boxes {
  QWidget window;
  ui::TTextBox* ours = new ui::TTextBox(&window);
  QPlainTextEdit* theirs = new QPlainTextEdit(&window);

  Boxes() {
    window.resize(2 * kBoxSize.width(), kBoxSize.height());
    ours->setGeometry(QRect(QPoint(0, 0), kBoxSize));
    theirs->setGeometry(QRect(QPoint(kBoxSize.width(), 0), kBoxSize));
    theirs->setFont(ours->font());
    for (QAbstractScrollArea* box :
         {static_cast<QAbstractScrollArea*>(ours), static_cast<QAbstractScrollArea*>(theirs)}) {
      box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    window.show();
  }

  void Hold(const QString& text, int caret) {
    ours->Replace(0, ours->Length(), text);
    ours->SetCaret(caret);
    theirs->setPlainText(text);
    QTextCursor cursor = theirs->textCursor();
    cursor.setPosition(caret);
    theirs->setTextCursor(cursor);
  }

  QAccessibleTextInterface& OurText() {
    return *QAccessible::queryAccessibleInterface(ours)->textInterface();
  }
  QAccessibleTextInterface& TheirText() {
    return *QAccessible::queryAccessibleInterface(theirs)->textInterface();
  }
};

// The position an offset names, as Qt reads it: -1 the end, -2 the caret; -1 when it names none.
int PositionOf(int offset, int size, int caret) {
  if (offset == -1)
    return size;
  if (offset == -2)
    return caret;
  return offset >= 0 && offset <= size ? offset : -1;
}

int RandomCaret(std::mt19937_64& random, const QString& text) {
  return static_cast<int>(random() % (text.size() + 1));
}

}  // namespace

class TestTextBoxAccessible : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { ui::InstallAccessibilityFactories(); }
  void EveryQuestionAnswersAtOnce();
  void LinesAsQPlainTextEdit();
  void LinesOfABoxNotShownYetAreItsOwnSize();
  void AttributeRunsAsQPlainTextEdit_data();
  void AttributeRunsAsQPlainTextEdit();
};

// Every question (before, at, after; every boundary; every offset from -3 to one past the end)
// answers at once with a range inside the text. -1 asks about the end of the text and -2 about
// the caret; an offset outside the text gets the empty range at the nearer end. The unit at an
// offset holds it; the unit before it ends where that one starts or earlier, the unit after it
// starts where that one ends or later. The extents asked of the text exist inside it, and
// nowhere outside it.
void TestTextBoxAccessible::EveryQuestionAnswersAtOnce() {
  QueryWatchdog watchdog;
  Boxes boxes;
  QAccessibleTextInterface& text_interface = boxes.OurText();
  std::mt19937_64 random(kSeed + 1);
  for (const QString& text : Texts()) {
    const int size = static_cast<int>(text.size());
    const int caret = RandomCaret(random, text);
    boxes.Hold(text, caret);
    auto ask = [&](Side side, QAccessible::TextBoundaryType boundary, int offset) {
      return watchdog.Guard([&] { return Describe(text, caret, side, boundary, offset); },
                            [&] { return Ask(text_interface, side, boundary, offset); });
    };
    for (const QAccessible::TextBoundaryType boundary : accessible_text::kBoundaries) {
      for (int offset = -3; offset <= size + 1; ++offset) {
        std::vector<Reply> replies;
        for (const Side side : accessible_text::kSides) {
          replies.push_back(ask(side, boundary, offset));
          QVERIFY2(accessible_text::IsRangeOf(replies.back(), text),
                   qPrintable(Describe(text, caret, side, boundary, offset) + ": " +
                              Describe(replies.back())));
        }
        const Reply& before = replies[0];
        const Reply& at = replies[1];
        const Reply& after = replies[2];
        const QString where = Describe(text, caret, Side::kAt, boundary, offset) + ": before " +
                              Describe(before) + ", at " + Describe(at) + ", after " +
                              Describe(after);
        const int position = PositionOf(offset, size, caret);
        if (position < 0) {
          const int edge = offset < 0 ? 0 : size;
          const Reply nothing{QString(), edge, edge};
          QVERIFY2(before == nothing && at == nothing && after == nothing, qPrintable(where));
          continue;
        }
        if (offset < 0) {
          for (const Side side : accessible_text::kSides) {
            QVERIFY2(ask(side, boundary, position) == replies[static_cast<size_t>(side)],
                     qPrintable(where + QString(" differs at %1").arg(position)));
          }
        }
        QVERIFY2(at.start <= position && position <= at.end, qPrintable(where));
        QVERIFY2(before.end <= at.start || before.start == before.end, qPrintable(where));
        QVERIFY2(after.start >= at.end || after.start == after.end, qPrintable(where));
      }
    }
    for (int offset = -3; offset <= size + 1; ++offset) {
      const QRect rect = watchdog.Guard([&] { return QString("characterRect(%1)").arg(offset); },
                                        [&] { return text_interface.characterRect(offset); });
      QVERIFY2(rect.isValid() == (offset >= 0 && offset <= size),
               qPrintable(QString("characterRect(%1) of a text of %2").arg(offset).arg(size)));
      int start = -9;
      int end = -9;
      watchdog.Guard([&] { return QString("attributes(%1)").arg(offset); },
                     [&] { return text_interface.attributes(offset, &start, &end); });
      QVERIFY(0 <= start && start <= end && end <= size);
    }
  }
}

// The display lines of a wrapped list, line breaks and empty lines, as QPlainTextEdit's
// accessible text reports them for the same text, font, width and wrap: a line ends before its
// line break, and a line that wraps ends before the space it wraps at, so that a screen reader,
// measuring a line's extent up to and with the character at its end, stays on the line.
//
// QPlainTextEdit's own textAtOffset is compared offset by offset (for -1, its reply at the end:
// it reads -1 as the caret). Its textBeforeOffset and textAfterOffset are no reference for lines:
// they give a line's own text again on the first and the last line and, after a line that wraps,
// the same line once more. The line before and after are therefore QPlainTextEdit's line at the
// start of the display line before and after, and nothing (the empty range at the start, at the
// end) on the first and the last line.
void TestTextBoxAccessible::LinesAsQPlainTextEdit() {
  QueryWatchdog watchdog;
  Boxes boxes;
  QAccessibleTextInterface& ours = boxes.OurText();
  QAccessibleTextInterface& theirs = boxes.TheirText();
  std::mt19937_64 random(kSeed + 2);
  for (const QString& text : Texts()) {
    const int size = static_cast<int>(text.size());
    const int caret = RandomCaret(random, text);
    boxes.Hold(text, caret);
    auto their_line = [&](int position) {
      return watchdog.Guard(
          [&] { return QString("QPlainTextEdit's line at %1").arg(position); },
          [&] { return Ask(theirs, Side::kAt, QAccessible::LineBoundary, position); });
    };
    std::vector<Reply> their_lines;  // by position, 0 .. size
    std::set<int> starts;
    for (int position = 0; position <= size; ++position) {
      their_lines.push_back(their_line(position));
      starts.insert(their_lines.back().start);
    }
    const std::vector<int> line_starts(starts.begin(), starts.end());

    for (int offset = -3; offset <= size + 1; ++offset) {
      const int position = PositionOf(offset, size, caret);
      for (const Side side : accessible_text::kSides) {
        const QString question = Describe(text, caret, side, QAccessible::LineBoundary, offset);
        const Reply reply =
            watchdog.Guard([&] { return question; },
                           [&] { return Ask(ours, side, QAccessible::LineBoundary, offset); });
        Reply expected;
        if (position < 0) {
          const int edge = offset < 0 ? 0 : size;
          expected = {QString(), edge, edge};
        } else {
          const Reply& line = their_lines[static_cast<size_t>(position)];
          const auto index = static_cast<size_t>(
              std::lower_bound(line_starts.begin(), line_starts.end(), line.start) -
              line_starts.begin());
          if (side == Side::kAt)
            expected = line;
          else if (side == Side::kBefore)
            expected = index > 0 ? their_lines[static_cast<size_t>(line_starts[index - 1])]
                                 : Reply{QString(), 0, 0};
          else
            expected = index + 1 < line_starts.size()
                           ? their_lines[static_cast<size_t>(line_starts[index + 1])]
                           : Reply{QString(), size, size};
        }
        QVERIFY2(reply == expected, qPrintable(question + ": " + Describe(reply) + ", expected " +
                                               Describe(expected)));
      }
    }

    // Each line's extent, as a screen reader measures it (the characters from its start up to
    // and with the one at its end), is one line high. A line cut inside a word longer than the
    // line ends where the next one starts, in QPlainTextEdit too, and is left out.
    for (size_t k = 0; k < line_starts.size(); ++k) {
      const bool cut_in_word =
          k + 1 < line_starts.size() && !text[line_starts[k + 1] - 1].isSpace();
      if (cut_in_word)
        continue;
      const Reply line = Ask(ours, Side::kAt, QAccessible::LineBoundary, line_starts[k]);
      const QRect first = ours.characterRect(line.start);
      QRect extent = first;
      for (int i = line.start + 1; i <= line.end; ++i)
        extent |= ours.characterRect(i);
      QVERIFY2(extent.top() == first.top() && extent.height() == first.height(),
               qPrintable(QString("line %1..%2 of \"%3\" is %4 px high, a line %5 px")
                              .arg(line.start)
                              .arg(line.end)
                              .arg(text)
                              .arg(extent.height())
                              .arg(first.height())));
    }
  }
}

// A box not shown yet has had no resize event: its lines are read for the size it has, as they
// are once it is shown, whichever question comes first.
void TestTextBoxAccessible::LinesOfABoxNotShownYetAreItsOwnSize() {
  std::mt19937_64 random(kSeed + 3);
  QString text;
  for (int i = 0; i < 60; ++i)
    text += QString::number(1 + random() % 36) + u' ';
  std::vector<Reply> hidden;
  {
    QWidget window;
    auto* box = new ui::TTextBox(&window);
    box->setGeometry(QRect(QPoint(0, 0), kBoxSize));
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->Replace(0, 0, text);
    QAccessibleTextInterface& lines = *QAccessible::queryAccessibleInterface(box)->textInterface();
    for (int at = 0; at <= text.size(); ++at)
      hidden.push_back(Ask(lines, Side::kAt, QAccessible::LineBoundary, at));
  }
  Boxes boxes;
  boxes.Hold(text, 0);
  for (int at = 0; at <= text.size(); ++at) {
    const Reply shown = Ask(boxes.OurText(), Side::kAt, QAccessible::LineBoundary, at);
    QVERIFY2(hidden[static_cast<size_t>(at)] == shown,
             qPrintable(QString("line at %1: %2 before the box was shown, %3 after")
                            .arg(at)
                            .arg(Describe(hidden[static_cast<size_t>(at)]))
                            .arg(Describe(shown))));
  }
  QVERIFY(boxes.ours->DisplayLines() > 3);
}

void TestTextBoxAccessible::AttributeRunsAsQPlainTextEdit_data() {
  QTest::addColumn<QString>("text");
  QTest::newRow("empty") << "";
  QTest::newRow("one number") << "5";
  QTest::newRow("a saved list") << "5 12 7 30 31 2";
  QTest::newRow("ending in a space") << "5 12 7 30 31 36 ";
  QTest::newRow("lines and an empty one") << "5 12\n7\n\n30";
  QTest::newRow("ending in a line break") << "5\n";
  QTest::newRow("a line break alone") << "\n";
}

// A screen reader builds a line's pieces from the attribute runs: they cover the text without a
// gap, each offset inside the text lies in its run, and the runs are QPlainTextEdit's for the same
// text: a paragraph's text and each line break on its own, the end of the text (and -1) in the
// last run, -2 in the caret's.
void TestTextBoxAccessible::AttributeRunsAsQPlainTextEdit() {
  QFETCH(QString, text);
  QueryWatchdog watchdog;
  Boxes boxes;
  const int size = static_cast<int>(text.size());
  boxes.Hold(text, size / 2);
  QAccessibleTextInterface& ours = boxes.OurText();
  QAccessibleTextInterface& theirs = boxes.TheirText();
  for (int offset = -3; offset <= size + 1; ++offset) {
    int start = -9;
    int end = -9;
    const QString attributes =
        watchdog.Guard([&] { return QString("attributes(%1)").arg(offset); },
                       [&] { return ours.attributes(offset, &start, &end); });
    const QString where = QString("offset %1: run %2..%3").arg(offset).arg(start).arg(end);
    QVERIFY2(0 <= start && start <= end && end <= size, qPrintable(where));
    QVERIFY(attributes.isEmpty());
    if (offset >= 0 && offset < size)
      QVERIFY2(start <= offset && offset < end, qPrintable(where));
    if (size > 0 && offset >= -2 && offset <= size) {
      int their_start = -9;
      int their_end = -9;
      theirs.attributes(offset, &their_start, &their_end);
      QVERIFY2(
          QPair(start, end) == QPair(their_start, their_end),
          qPrintable(where + QString(", QPlainTextEdit's %1..%2").arg(their_start).arg(their_end)));
    }
  }
  int at = 0;
  while (at < size) {
    int start = -9;
    int end = -9;
    ours.attributes(at, &start, &end);
    QCOMPARE(start, at);
    QVERIFY(end > at);
    at = end;
  }
}

QTEST_MAIN(TestTextBoxAccessible)
#include "test_text_box_accessible.moc"
