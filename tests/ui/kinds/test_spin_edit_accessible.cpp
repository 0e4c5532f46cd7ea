// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <optional>
#include <random>
#include <vector>

#include "tests/ui/accessible_text_questions.h"
#include "tests/ui/query_watchdog.h"
#include "ui/accessibility.h"
#include "ui/kinds/spin_edit.h"

// What a screen reader reads of the spin box (TSpinEdit): its text, unit by unit, as Qt's line
// edit gives it, and its attribute runs, as QPlainTextEdit gives them; and what it is told when
// the focus comes and goes, as for a QSpinBox. Every question runs under a watchdog, so a question
// that never returns fails the test instead of hanging it.

using accessible_text::Ask;
using accessible_text::Describe;
using accessible_text::Reply;
using accessible_text::Side;

namespace {

// The texts every question is put about: the edge cases, then seeded random ones.
const QStringList kEdgeTexts = {
    "", "1", "Ж", "100", "-", " ", " 5", "5 ", "+1 -2", "ab,", "a. ", "Привет, мир. Да! 36",
};
constexpr int kRandomTexts = 400;
constexpr std::uint64_t kSeed = 20240611;

// Digits weigh most, as in the box's own use; then signs, blanks, Latin and Cyrillic letters and
// punctuation, up to a dozen characters.
QString RandomText(std::mt19937_64& random) {
  static const QStringList kGroups = {
      "0123456789", "0123456789", "0123456789", "+-", " ", " ", "abcxyzQW", "абвгдеёжяЖЯ", ".,!?;:",
  };
  QString text;
  const int length = static_cast<int>(random() % 13);
  for (int i = 0; i < length; ++i) {
    const QString& group = kGroups[static_cast<int>(random() % kGroups.size())];
    text += group[static_cast<int>(random() % group.size())];
  }
  return text;
}

// ---- Qt's line edit, and where it never answers
//
// QLineEdit's accessible text (Qt 6.4) answers a question about a character, word or sentence by
// walking QTextBoundaryFinder's boundaries: from the offset back to one that starts or ends an
// item, which starts the unit, then on to the next such one, which ends it. Two walks never stop,
// and the call never returns: a word or sentence at the text's end when an item ends there ("100"
// at 3, any text's last sentence), and at offset 0 when no item starts there (" 5", "-"). There,
// and only there, the reply expected is that same rule with the walks stopped at the text's
// ends: the empty range at the end, and from 0 to the next item boundary. The rule, stated below
// over the list of item boundaries, is checked against QLineEdit's own reply wherever that comes.
//
// Where QLineEdit says there is nothing (start or end -1: before the first unit, after the last,
// at the end for a character, an offset outside the text, an empty text), the box answers the
// empty range at the nearer end of the text: its start for a unit before, its end otherwise.

std::vector<int> ItemBoundaries(QTextBoundaryFinder::BoundaryType kind, const QString& text) {
  std::vector<int> found;
  QTextBoundaryFinder finder(kind, text);
  for (int position = 0; position <= text.size(); ++position) {
    finder.setPosition(position);
    if (finder.isAtBoundary() && (finder.boundaryReasons() & (QTextBoundaryFinder::StartOfItem |
                                                              QTextBoundaryFinder::EndOfItem)))
      found.push_back(position);
  }
  return found;
}

std::optional<QTextBoundaryFinder::BoundaryType> WalkedKind(QAccessible::TextBoundaryType type) {
  if (type == QAccessible::WordBoundary)
    return QTextBoundaryFinder::Word;
  if (type == QAccessible::SentenceBoundary)
    return QTextBoundaryFinder::Sentence;
  return std::nullopt;
}

Reply ItemAt(QTextBoundaryFinder::BoundaryType kind, const QString& text, int position) {
  const std::vector<int> items = ItemBoundaries(kind, text);
  const int size = static_cast<int>(text.size());
  auto after = std::upper_bound(items.begin(), items.end(), position);
  const int start = after == items.begin() ? 0 : *(after - 1);
  const auto next = std::upper_bound(items.begin(), items.end(), start);
  const int end = start == size ? size : (next == items.end() ? size : *next);
  return {text.mid(start, end - start), start, end};
}

bool LineEditNeverAnswers(QTextBoundaryFinder::BoundaryType kind, const QString& text,
                          int position) {
  const std::vector<int> items = ItemBoundaries(kind, text);
  const auto has = [&](int at) { return std::find(items.begin(), items.end(), at) != items.end(); };
  return (position == 0 && !has(0)) || (position == text.size() && has(position));
}

// The position an offset names, as Qt reads it: -1 the end, -2 the caret.
std::optional<int> PositionOf(int offset, const QString& text, int caret) {
  if (offset == -1)
    return static_cast<int>(text.size());
  if (offset == -2)
    return caret;
  if (offset < 0 || offset > text.size())
    return std::nullopt;
  return offset;
}

Reply Nothing(Side side, int offset, const QString& text) {
  const int size = static_cast<int>(text.size());
  int edge = side == Side::kBefore ? 0 : size;
  if (offset < -2)
    edge = 0;
  else if (offset > size)
    edge = size;
  return {QString(), edge, edge};
}

// ---- what accessibility is told

struct Told {
  const QObject* object;
  QAccessible::Event type;
};

std::vector<Told>& TellsRecorded() {
  static std::vector<Told> told;
  return told;
}

void Record(QAccessibleEvent* event) {
  TellsRecorded().push_back({event->object(), event->type()});
}

// The selection and caret moves `object` was told of, by type, in order.
QList<int> SelectionAndCaret(const std::vector<Told>& told, const QObject* object) {
  QList<int> found;
  for (const Told& one : told) {
    if (one.object == object &&
        (one.type == QAccessible::TextSelectionChanged || one.type == QAccessible::TextCaretMoved))
      found << one.type;
  }
  return found;
}

bool ToldOf(const std::vector<Told>& told, const QObject* object, QAccessible::Event type) {
  return std::any_of(told.begin(), told.end(),
                     [&](const Told& one) { return one.object == object && one.type == type; });
}

// A window with a button and then `box`, shown and active, the focus on the button.
struct TabWindow {
  QWidget window;
  QPushButton* button = new QPushButton("OK", &window);
  QHBoxLayout* row = new QHBoxLayout(&window);

  explicit TabWindow(QWidget* box) {
    row->addWidget(button);
    box->setParent(&window);
    row->addWidget(box);
    window.show();
    window.activateWindow();
  }
  bool Ready() {
    if (!QTest::qWaitForWindowActive(&window))
      return false;
    button->setFocus();
    return QApplication::focusWidget() == button;
  }
};

// What is told while Tab brings the focus from the button into the box, and while Tab takes it
// on out of the box again.
struct TabTold {
  std::vector<Told> in;
  std::vector<Told> out;
};

// Records what accessibility is told from now on; Qt tells it nothing until a screen reader has
// registered, which switching the platform's accessibility on stands for.
void StartRecording() {
  QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
  QAccessible::installUpdateHandler(Record);
  TellsRecorded().clear();
}

void StopRecording() {
  QAccessible::installUpdateHandler(nullptr);
  QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(false);
}

TabTold TabInAndOut(TabWindow& w) {
  TabTold told;
  StartRecording();
  QTest::keyClick(w.button, Qt::Key_Tab);
  told.in = TellsRecorded();
  TellsRecorded().clear();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  told.out = TellsRecorded();
  StopRecording();
  return told;
}

}  // namespace

class TestSpinEditAccessible : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { ui::InstallAccessibilityFactories(); }
  void TextAnswersAsQLineEdit();
  void AttributeRunsCoverTheText_data();
  void AttributeRunsCoverTheText();
  void TabTellsNoSelectionAsQSpinBox();
};

// Every question (before, at, after the unit; every boundary; every offset from -3 to one past
// the end, -1 and -2 included) about every text answers at once, with QLineEdit's reply for the
// same text and caret, or the reply stated above where QLineEdit has none.
void TestSpinEditAccessible::TextAnswersAsQLineEdit() {
  QueryWatchdog watchdog;
  ui::TSpinEdit ours;
  QLineEdit theirs;
  QAccessibleTextInterface* our_text =
      QAccessible::queryAccessibleInterface(&ours)->textInterface();
  QAccessibleTextInterface* their_text =
      QAccessible::queryAccessibleInterface(&theirs)->textInterface();
  QVERIFY(our_text && their_text);

  std::mt19937_64 random(kSeed);
  for (int n = 0; n < kEdgeTexts.size() + kRandomTexts; ++n) {
    const QString text = n < kEdgeTexts.size() ? kEdgeTexts[n] : RandomText(random);
    const int size = static_cast<int>(text.size());
    const int caret = static_cast<int>(random() % (size + 1));
    ours.SetText(text);
    ours.setCursorPosition(caret);
    theirs.setText(text);
    theirs.setCursorPosition(caret);
    for (const Side side : accessible_text::kSides) {
      for (const QAccessible::TextBoundaryType boundary : accessible_text::kBoundaries) {
        for (int offset = -3; offset <= size + 1; ++offset) {
          const QString question = Describe(text, caret, side, boundary, offset);
          const Reply reply =
              watchdog.Guard([&] { return "the spin box's " + question; },
                             [&] { return Ask(*our_text, side, boundary, offset); });
          QVERIFY2(accessible_text::IsRangeOf(reply, text),
                   qPrintable(question + ": " + Describe(reply)));

          const std::optional<int> position = PositionOf(offset, text, caret);
          const std::optional<QTextBoundaryFinder::BoundaryType> walked = WalkedKind(boundary);
          const bool walks_at = side == Side::kAt && walked && position && size > 0;
          Reply expected;
          if (walks_at && LineEditNeverAnswers(*walked, text, *position)) {
            expected = ItemAt(*walked, text, *position);
          } else {
            const Reply qt =
                watchdog.Guard([&] { return "QLineEdit's " + question; },
                               [&] { return Ask(*their_text, side, boundary, offset); });
            const bool nothing = qt.start < 0 || qt.end < 0;
            expected = nothing ? Nothing(side, offset, text) : qt;
            if (walks_at && !nothing) {
              QVERIFY2(ItemAt(*walked, text, *position) == qt,
                       qPrintable("the rule stated for " + question + " says " +
                                  Describe(ItemAt(*walked, text, *position)) + ", QLineEdit " +
                                  Describe(qt)));
            }
          }
          QVERIFY2(reply == expected, qPrintable(question + ": " + Describe(reply) + ", expected " +
                                                 Describe(expected)));
        }
      }
    }
  }
}

void TestSpinEditAccessible::AttributeRunsCoverTheText_data() {
  QTest::addColumn<QString>("text");
  QTest::newRow("empty") << "";
  QTest::newRow("one digit") << "5";
  QTest::newRow("the default") << "100";
  QTest::newRow("signs and blanks") << "-5 +12 ";
}

// A screen reader builds a line's pieces from the attribute runs: they cover the text without a
// gap, each offset inside the text lies in its run, and the end and -1 belong to the last one,
// as in QPlainTextEdit (one run for a text without line breaks).
void TestSpinEditAccessible::AttributeRunsCoverTheText() {
  QFETCH(QString, text);
  ui::TSpinEdit ours;
  ours.SetText(text);
  QPlainTextEdit reference;
  reference.setPlainText(text);
  QAccessibleTextInterface* our_text =
      QAccessible::queryAccessibleInterface(&ours)->textInterface();
  QAccessibleTextInterface* their_text =
      QAccessible::queryAccessibleInterface(&reference)->textInterface();
  const int size = static_cast<int>(text.size());
  QueryWatchdog watchdog;
  for (int offset = -3; offset <= size + 1; ++offset) {
    int start = -9;
    int end = -9;
    const QString attributes =
        watchdog.Guard([&] { return QString("attributes(%1)").arg(offset); },
                       [&] { return our_text->attributes(offset, &start, &end); });
    const QString where = QString("offset %1: run %2..%3").arg(offset).arg(start).arg(end);
    QVERIFY2(0 <= start && start <= end && end <= size, qPrintable(where));
    QVERIFY(attributes.isEmpty());
    if (offset >= 0 && offset < size)
      QVERIFY2(start <= offset && offset < end, qPrintable(where));
    if (size > 0 && offset >= -1 && offset <= size) {
      int their_start = -9;
      int their_end = -9;
      their_text->attributes(offset, &their_start, &their_end);
      QVERIFY2(
          QPair(start, end) == QPair(their_start, their_end),
          qPrintable(where + QString(", QPlainTextEdit's %1..%2").arg(their_start).arg(their_end)));
    }
  }
  // Walked run by run from the start, the runs reach the end.
  int at = 0;
  while (at < size) {
    int start = -9;
    int end = -9;
    our_text->attributes(at, &start, &end);
    QCOMPARE(start, at);
    QVERIFY(end > at);
    at = end;
  }
}

// Tab into a QSpinBox selects its text, and leaving deselects it, in its inner line edit: the spin
// box itself tells a screen reader of no selection and no caret move, so it hears the name and
// the value only. Our box selects and deselects as well, and tells no more than the QSpinBox.
// A selection the user makes once inside is told as ever.
void TestSpinEditAccessible::TabTellsNoSelectionAsQSpinBox() {
  auto* their_box = new QSpinBox;
  their_box->setRange(50, 5000);
  their_box->setValue(100);
  TabWindow theirs(their_box);
  QVERIFY(theirs.Ready());
  const TabTold their_told = TabInAndOut(theirs);
  QVERIFY2(
      ToldOf(their_told.in, their_box->findChild<QLineEdit*>(), QAccessible::TextSelectionChanged),
      "the QSpinBox's line edit selected its text");

  auto* our_box = new ui::TSpinEdit;
  our_box->SetMinValue(50);
  our_box->SetMaxValue(5000);
  our_box->SetValue(100);
  TabWindow ours(our_box);
  QVERIFY(ours.Ready());
  const TabTold our_told = TabInAndOut(ours);
  QCOMPARE(SelectionAndCaret(our_told.in, our_box), SelectionAndCaret(their_told.in, their_box));
  QCOMPARE(SelectionAndCaret(our_told.out, our_box), SelectionAndCaret(their_told.out, their_box));
  QVERIFY(ToldOf(our_told.in, our_box, QAccessible::Focus));

  // The selection itself is as before: all of it after Tab, none after leaving.
  QTest::keyClick(ours.button, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), our_box);
  QCOMPARE(our_box->selectedText(), QString("100"));
  StartRecording();
  QTest::keyClick(our_box, Qt::Key_Left, Qt::ShiftModifier);
  StopRecording();
  QCOMPARE(our_box->selectedText(), QString("10"));
  QVERIFY(ToldOf(TellsRecorded(), our_box, QAccessible::TextSelectionChanged));
  QTest::keyClick(our_box, Qt::Key_Tab);
  QVERIFY(!our_box->hasSelectedText());
}

QTEST_MAIN(TestSpinEditAccessible)
#include "test_spin_edit_accessible.moc"
