// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Our multi-line text box against QPlainTextEdit: seeded random key sequences, with the
// program's own writes of the text in between, must leave both with the same text, caret,
// anchor, undo and redo, and clipboard after every step (text_box_differential.h). A sequence
// that differs is shrunk and printed with its seed, so that it can be replayed.
//
// TARVELON_TEXTBOX_SEQUENCES sets the number of sequences per alphabet (`make fuzz` runs many
// more); the sanitized build makes fewer by default, its keys being several times slower.

#include <QApplication>
#include <QTest>

#include "text_box_differential.h"

using namespace textbox_differential;

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer (GCC's __SANITIZE_ADDRESS__) fewer sequences run per alphabet by default;
// SequenceCount still lets the environment set any positive count.
constexpr int kSequences = 300;
#else
constexpr int kSequences = 1000;
#endif
// Caps a generated sequence's length; Play may end one sooner, when the choices run out or when
// fifty picks in a row are all steps a listed difference avoids.
constexpr int kMaxSteps = 100;

// QTest warns about every key a widget leaves unhandled; a box ignoring a key is ordinary here.
QtMessageHandler previous_handler = nullptr;
// Drops the two message kinds by their prefix and hands every other message on; it relies on
// initTestCase having stored the handler that was installed before.
void QuietKeys(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith("Keyboard event not accepted"))
    return;
  // The offscreen platform's word on the context menus' popups.
  if (message.startsWith("This plugin does not support"))
    return;
  previous_handler(type, context, message);
}

}  // namespace

// Lets Alphabet and Script be QTest data columns, read back with QFETCH.
Q_DECLARE_METATYPE(Alphabet)
Q_DECLARE_METATYPE(Script)

class TestTextBoxDifferential : public QObject {
  Q_OBJECT

 private slots:
  // Saves the handler being replaced, so cleanupTestCase can put it back when the test case ends.
  void initTestCase() { previous_handler = qInstallMessageHandler(QuietKeys); }
  void cleanupTestCase() { qInstallMessageHandler(previous_handler); }
  void RandomSequencesAgree_data();
  void RandomSequencesAgree();
  void MouseCasesAgree_data();
  void MouseCasesAgree();
};

// The two rows' seeds lie far apart, so their default ranges never overlap: 1 to 1000 for every
// key, 1000001 to 1001000 for numbers and words.
void TestTextBoxDifferential::RandomSequencesAgree_data() {
  QTest::addColumn<Alphabet>("alphabet");
  QTest::addColumn<quint64>("first_seed");
  QTest::newRow("every key") << Alphabet::kFull << quint64(1);
  QTest::newRow("numbers and words") << Alphabet::kNumbers << quint64(1000001);
}

// One Driver serves every sequence, since Play builds fresh boxes each time; the first sequence
// that differs ends the row with its seed, its failing steps and the shrunk script.
void TestTextBoxDifferential::RandomSequencesAgree() {
  QFETCH(Alphabet, alphabet);
  QFETCH(quint64, first_seed);
  bool ok = false;
  // A number in this variable replaces the row's first seed, so a printed seed comes back as the
  // first sequence; on an unset or non-numeric value toULongLong leaves ok false and the row's
  // seed stands.
  const quint64 seed_override = qEnvironmentVariable("TARVELON_TEXTBOX_SEED").toULongLong(&ok);
  if (ok)
    first_seed = seed_override;
  Driver driver(alphabet);
  const int sequences = SequenceCount(kSequences);
  long long steps = 0;
  for (int n = 0; n < sequences; ++n) {
    // Consecutive seeds: the fourth sequence (n 3) of "numbers and words" runs seed 1000004.
    const quint64 seed = first_seed + n;
    SeededChoices choices(seed);
    Script script;
    // Generate fills `script` with the starting state and each step it played, so the script ends
    // at the step that differed.
    const Outcome outcome = driver.Generate(choices, kMaxSteps, script);
    steps += static_cast<long long>(script.steps.size());
    if (outcome.result == Outcome::Result::kDiffered) {
      // Described before shrinking, since Shrink returns a shortened copy and the full failing
      // prefix is still wanted in the report.
      const QString prefix = Driver::Describe(script);
      const Script shrunk = driver.Shrink(script);
      // The shrunk script is replayed once more so that the report shows its own difference, which
      // can differ from the first one's.
      const Outcome again = driver.Replay(shrunk);
      QFAIL(qPrintable(QString("seed %1 differs %2\nfailing prefix:\n%3\nshrunk:\n%4\n%5")
                           .arg(seed)
                           .arg(outcome.difference)
                           .arg(prefix)
                           .arg(Driver::Describe(shrunk))
                           .arg(again.difference)));
    }
  }
  // Totals over every sequence, as a measure of how much ground one run covered.
  qInfo("%d sequences, %lld steps", sequences, steps);
}

namespace {

// `amount` means the wheel's delta, the press's height in the scroll bar or the context menu's
// entry, by the kind of step; points a step does not use stay (0,0).
Step MouseStep(Mouse mouse, QPoint at, QPoint to = QPoint(), QPoint drop = QPoint(),
               Qt::KeyboardModifiers modifiers = Qt::NoModifier, int amount = 0) {
  Step step;
  step.kind = Step::Kind::kMouse;
  step.mouse = mouse;
  step.at = at;
  step.to = to;
  step.drop = drop;
  step.modifiers = modifiers;
  step.amount = amount;
  return step;
}

// The caret and anchor start together, so no text is selected; `selection` is the X11 selection's
// text, not a selection in the box.
Script Starting(const QString& text, int caret, const QString& selection = QString()) {
  Script script;
  script.start = text;
  script.caret = script.anchor = caret;
  script.selection = selection;
  return script;
}

// Numbered lines without a final break: Lines(3) gives "1\n2\n3".
QString Lines(int count) {
  QStringList lines;
  for (int n = 1; n <= count; ++n)
    lines << QString::number(n);
  return lines.join(u'\n');
}

}  // namespace

// Cases of the mouse and the context menu written out, each played in both boxes and compared
// after every step as the random sequences are. The viewport is 118 pixels high: seven lines
// and part of an eighth below the document margin. The middle button and the X11 selection act
// only where the platform has one (the run on Xvfb).
void TestTextBoxDifferential::MouseCasesAgree_data() {
  QTest::addColumn<Script>("script");
  // Added to a press point it moves the pointer 30 pixels to the right, the `to` of a
  // drag-and-drop.
  const QPoint right(30, 0);
  {
    const QString text = "5 12 7 22 33 17";
    // The double-click at position 8 lands in "22" (positions 7 to 9), which it selects; the press
    // at 7 is that word's left edge, and the drop goes past the text's end at 15.
    Script s = Starting(text, 0);
    s.steps = {
        MouseStep(Mouse::kDoubleClick, Driver::PointAt(text, 8)),
        MouseStep(Mouse::kDragAndDrop, Driver::PointAt(text, 7), Driver::PointAt(text, 7) + right,
                  Driver::PointAt(text, 15) + QPoint(5, 0))};
    QTest::newRow("a press on the selection's left edge drags it") << s;
  }
  {
    const QString text = "7 22 33 14 ";
    // Typing "5" at the end gives "7 22 33 14 5"; the drag from 2 to 10 selects "22 33 14", and
    // the drop at 7 falls inside that selection.
    Script s = Starting(text, 11);
    s.steps = Driver::Typing("5");
    s.steps.push_back(MouseStep(Mouse::kDrag, Driver::PointAt(text, 2), Driver::PointAt(text, 10)));
    s.steps.push_back(MouseStep(Mouse::kDragAndDrop, Driver::PointAt(text, 5),
                                Driver::PointAt(text, 5) + right, Driver::PointAt(text, 7)));
    s.steps.push_back(Driver::KeyStep("Ctrl+Z"));
    QTest::newRow("a drop onto the selection itself is an undo step") << s;
  }
  {
    const QString text = "5 12 7";
    Script s = Starting(text, 0);
    // A y of 60 lies far below the single line, at the x of position 3.
    s.steps = {MouseStep(Mouse::kClick, QPoint(Driver::PointAt(text, 3).x(), 60))};
    for (const Step& typed : Driver::Typing("9 3"))
      s.steps.push_back(typed);
    QTest::newRow("a click below the text puts the caret at its end") << s;
  }
  {
    const QString text = "5 12\n7";
    // "36" waits in the X11 selection; the middle-click falls below the second of two lines, and
    // Ctrl+Z then takes the paste back.
    Script s = Starting(text, 0, "36");
    s.steps = {MouseStep(Mouse::kMiddleClick, QPoint(5, 80)), Driver::KeyStep("Ctrl+Z")};
    QTest::newRow("a middle-click below the last line pastes at the end") << s;
  }
  {
    const QString text = "5 12 7";
    Script s = Starting(text, 0, "36");
    // Entry 6 is Select All; ChooseFromMenu counts entries without separators and wraps the number
    // by their count.
    s.steps = {MouseStep(Mouse::kMenuByMouse, Driver::PointAt(text, 2), {}, {}, {}, 6)};
    QTest::newRow("Select All of the menu leaves the X11 selection") << s;
  }
  {
    Script s = Starting(Lines(30), 0);
    // Ctrl+A and Ctrl+Home first, so the key's path to Select All and the menu's are both met in
    // the 30 lines.
    s.steps = {Driver::KeyStep("Ctrl+A"), Driver::KeyStep("Ctrl+Home"),
               MouseStep(Mouse::kMenuByMouse, QPoint(8, 30), {}, {}, {}, 6)};
    QTest::newRow("Select All, by its key or the menu, leaves the view where it is") << s;
  }
  {
    const QString text = "5 12\n7 22\n8";
    Script s = Starting(text, 0);
    // Position 12 lies past the text's 11 characters; PointAt then stops on the last line, past
    // its end.
    s.steps = {MouseStep(Mouse::kTripleClick, Driver::PointAt(text, 7)),
               MouseStep(Mouse::kClick, Driver::PointAt(text, 12), {}, {}, Qt::ShiftModifier)};
    QTest::newRow("a triple-click selects the line, Shift+click extends by lines") << s;
  }
  {
    // Six pixels below the double-click in the viewport, ten in the text once the view has
    // scrolled off its top margin: no triple-click.
    Script s = Starting(Lines(30), 0);
    // The wheel's -120 scrolls the view down between the double-click and the click.
    s.steps = {MouseStep(Mouse::kDoubleClick, QPoint(8, 50)),
               MouseStep(Mouse::kWheel, QPoint(8, 50), {}, {}, {}, -120),
               MouseStep(Mouse::kClick, QPoint(8, 56))};
    QTest::newRow("a triple-click is near the double-click in the text, not in the view") << s;
  }
  {
    const QString text = "5 12 7 22 33";
    Script s = Starting(text, 0);
    s.steps = {MouseStep(Mouse::kDoubleClick, Driver::PointAt(text, 3)),
               MouseStep(Mouse::kClick, Driver::PointAt(text, 8) + QPoint(2, 0), {}, {},
                         Qt::ShiftModifier)};
    QTest::newRow("Shift+click after a double-click extends by words") << s;
  }
  {
    const QString text = "5 12 7 22 33";
    Script s = Starting(text, 0);
    s.steps = {MouseStep(Mouse::kDoubleClickDrag, Driver::PointAt(text, 3),
                         Driver::PointAt(text, 11) + QPoint(2, 0))};
    QTest::newRow("a double-click and drag selects by words") << s;
  }
  {
    const QString text = "5 12 7 22";
    Script s = Starting(text, 2);
    // Anchor 4 and caret 2 select "12" with the caret at its start before the Ctrl+Shift+click.
    s.anchor = 4;
    s.steps = {MouseStep(Mouse::kClick, Driver::PointAt(text, 7), {}, {},
                         Qt::ControlModifier | Qt::ShiftModifier)};
    QTest::newRow("Ctrl+Shift+click places the caret") << s;
  }
  {
    const QString text = "5 12 7 22";
    // The selection is "12 7 22" (2 to 9); the first drag moves exactly the drag distance and the
    // second one pixel more, down, so both sides of the threshold are met.
    const int distance = QApplication::startDragDistance();
    Script s = Starting(text, 2);
    s.anchor = 9;
    s.steps = {
        MouseStep(Mouse::kDragAndDrop, Driver::PointAt(text, 3),
                  Driver::PointAt(text, 3) + QPoint(distance, 0), Driver::PointAt(text, 0)),
        MouseStep(Mouse::kDragAndDrop, Driver::PointAt(text, 3),
                  Driver::PointAt(text, 3) + QPoint(0, distance + 1), Driver::PointAt(text, 0))};
    QTest::newRow("a drag begins past the drag distance") << s;
  }
  {
    const QString text = "5 12\n7";
    Script s = Starting(text, 6);
    // The caret starts at the end, 6; a y of 1 lies in the four-pixel top margin that
    // View::LineTop gives the first line.
    s.steps = {MouseStep(Mouse::kClick, QPoint(Driver::PointAt(text, 3).x(), 1))};
    QTest::newRow("a click in the top margin goes to the start") << s;
  }
  {
    Script s = Starting(Lines(10), 0);
    // Rows 117 and 104 are on the eighth line, the one the 118-pixel viewport shows only in part;
    // Ctrl+Home scrolls back up between the two clicks.
    s.steps = {MouseStep(Mouse::kClick, QPoint(8, 117)), Driver::KeyStep("Ctrl+Home"),
               MouseStep(Mouse::kClick, QPoint(8, 104))};
    QTest::newRow("a click on the partly shown last line scrolls it into view") << s;
  }
  {
    Script s = Starting(Lines(30), 0);
    // After the wheel scrolls down, a y of 2 falls on the top line itself, with no margin above
    // it.
    s.steps = {MouseStep(Mouse::kWheel, QPoint(8, 50), {}, {}, {}, -120),
               MouseStep(Mouse::kClick, QPoint(8, 114)), MouseStep(Mouse::kClick, QPoint(8, 2))};
    QTest::newRow("a view scrolled down has no top margin") << s;
  }
  {
    Script s = Starting(Lines(30), 0);
    // Each amount is the press's height in the scroll bar (taken modulo its height), so both
    // clicks go low in the trough; they are made twice.
    s.steps = {MouseStep(Mouse::kScrollBar, {}, {}, {}, {}, 100),
               MouseStep(Mouse::kScrollBar, {}, {}, {}, {}, 100),
               MouseStep(Mouse::kScrollBar, {}, {}, {}, {}, 110),
               MouseStep(Mouse::kScrollBar, {}, {}, {}, {}, 110),
               MouseStep(Mouse::kClick, QPoint(8, 50)),
               MouseStep(Mouse::kWheel, QPoint(8, 50), {}, {}, {}, -240)};
    QTest::newRow("the scroll bar's trough and the wheel scroll as Qt's") << s;
  }
  {
    const QString text = Lines(30);
    Script s = Starting(text, 0);
    // Press at y 20, move to 60, wheel with the left button held, then move to 40 and release
    // there.
    s.steps = {MouseStep(Mouse::kWheelWhileSelecting, QPoint(8, 20), QPoint(8, 60), QPoint(8, 40),
                         {}, -120)};
    QTest::newRow("the wheel while selecting") << s;
  }
  {
    const QString text = Lines(30);
    Script s = Starting(text, 0);
    // The two drags end at y 130 and y -12, both outside the 118-pixel viewport.
    s.steps = {MouseStep(Mouse::kDrag, QPoint(8, 20), QPoint(8, 130)),
               MouseStep(Mouse::kDrag, QPoint(8, 60), QPoint(8, -12))};
    QTest::newRow("a drag past the view's edges") << s;
  }
  {
    const QString text = Lines(30);
    Script s = Starting(text, 40);
    // Shift+Right selects the first character; Menu key entry 3 is Copy and right-click entry 5 is
    // Delete.
    s.steps = {Driver::KeyStep("Ctrl+Home"), Driver::KeyStep("Shift+Right"),
               MouseStep(Mouse::kMenuByKey, {}, {}, {}, {}, 3),
               MouseStep(Mouse::kMenuByMouse, QPoint(40, 30), {}, {}, {}, 5)};
    QTest::newRow("the Menu key's menu at the caret; Copy and Delete") << s;
  }
  {
    Script s = Starting(QString::fromUtf8("Ж6\n"), 3);
    s.steps = Driver::Typing(QString::fromUtf8("л"));
    s.steps.push_back(MouseStep(Mouse::kTripleClick, QPoint(2, 37)));
    s.steps.push_back(
        MouseStep(Mouse::kDrag, QPoint(21, 117), QPoint(20, 107), {}, Qt::ControlModifier));
    for (const Step& typed : Driver::Typing("n4"))
      s.steps.push_back(typed);
    s.steps.push_back(
        MouseStep(Mouse::kDrag, QPoint(35, 0), QPoint(24, 40), {}, Qt::ShiftModifier));
    s.steps.push_back(Driver::KeyStep("PgUp"));
    QTest::newRow("Page Up after a drag keeps the column the drag left") << s;
  }
  {
    Script s = Starting(QString(), 0);
    // A write step needs only its kind and text; kSetText replaces the whole text, kAppendText
    // adds to its end.
    Step write;
    write.kind = Step::Kind::kSetText;
    write.text = QString::fromUtf8("\U0001F600 ");
    Step append;
    append.kind = Step::Kind::kAppendText;
    append.text = " ";
    s.steps = {write, MouseStep(Mouse::kDoubleClick, QPoint(24, 16)), append};
    for (const Step& typed : Driver::Typing("s"))
      s.steps.push_back(typed);
    s.steps.push_back(Driver::KeyStep("Shift+Left"));
    for (const Step& typed : Driver::Typing(QString::fromUtf8("ю")))
      s.steps.push_back(typed);
    s.steps.push_back(MouseStep(Mouse::kClick, QPoint(23, 8), {}, {}, Qt::ShiftModifier));
    s.steps.push_back(Driver::KeyStep("Ctrl+Z"));
    s.steps.push_back(MouseStep(Mouse::kClick, QPoint(26, 10), {}, {}, Qt::ShiftModifier));
    QTest::newRow("Shift+click after a double-click, a program write and an undo") << s;
  }
}

// Replays one written case in a fresh Driver with the default alphabet; a case holding a step that
// a listed difference avoids comes back kInvalid, which fails here as a difference does.
void TestTextBoxDifferential::MouseCasesAgree() {
  QFETCH(Script, script);
  Driver driver;
  const Outcome outcome = driver.Replay(script);
  QVERIFY2(outcome.result == Outcome::Result::kAgreed,
           qPrintable(Driver::Describe(script) + "\n" + outcome.difference));
}

QTEST_MAIN(TestTextBoxDifferential)
#include "test_text_box_differential.moc"
