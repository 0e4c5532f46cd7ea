// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

#include "recording_services.h"
#include "ui/controls.h"
#include "ui/kinds/check_radio.h"
#include "ui/kinds/combo_box.h"
#include "ui/kinds/date_time.h"
#include "ui/kinds/line_edit.h"
#include "ui/kinds/list_box.h"
#include "ui/kinds/memo.h"
#include "ui/kinds/panel.h"
#include "ui/kinds/spin_edit.h"

namespace {

// Every control kind the form-state store tests for, with a way to make one and to test an
// object for it.
struct Kind {
  // Serves as the data-row label, the key ClassNamed searches by, and the entry that
  // KindsOfEachClass collects, so a misspelt name here shows up as a failed lookup or a wrong
  // match list.
  QString name;
  // Returns a new object with no parent, and the caller takes ownership; KindsOfEachClass wraps it
  // in a unique_ptr straight away.
  std::function<QObject*()> make;
  // Uses dynamic_cast, so an object also matches the kind of every class it derives from; a TsMemo
  // passes both the TMemo and the TsMemo test.
  std::function<bool(QObject*)> is;
};

// Builds both lambdas from one type. T must be default-constructible and derive from QObject,
// because the result of new T is returned as a QObject pointer.
template <typename T>
Kind KindOf(const char* name) {
  return {QString::fromLatin1(name), [] { return new T; },
          [](QObject* object) { return dynamic_cast<T*>(object) != nullptr; }};
}

// Built once on first use and shared by every test function. Matches are collected in this order,
// so the expected lists in KindsOfEachClass_data follow it; for example, TsSpinEdit expects TEdit,
// TsEdit, TsSpinEdit, in that order.
const std::vector<Kind>& StoredKinds() {
  static const std::vector<Kind> kinds = {
      KindOf<ui::TMemo>("TMemo"),
      KindOf<ui::TsMemo>("TsMemo"),
      KindOf<ui::TsDateEdit>("TsDateEdit"),
      KindOf<ui::TDateTimePicker>("TDateTimePicker"),
      KindOf<ui::TEdit>("TEdit"),
      KindOf<ui::TsEdit>("TsEdit"),
      KindOf<ui::TsCurrencyEdit>("TsCurrencyEdit"),
      KindOf<ui::TLabeledEdit>("TLabeledEdit"),
      KindOf<ui::TComboBox>("TComboBox"),
      KindOf<ui::TsComboBox>("TsComboBox"),
      KindOf<ui::TCheckBox>("TCheckBox"),
      KindOf<ui::TsCheckBox>("TsCheckBox"),
      KindOf<ui::TRadioButton>("TRadioButton"),
      KindOf<ui::TsRadioButton>("TsRadioButton"),
      KindOf<ui::TRadioGroup>("TRadioGroup"),
      KindOf<ui::TSpinEdit>("TSpinEdit"),
      KindOf<ui::TsSpinEdit>("TsSpinEdit"),
      KindOf<ui::TPanel>("TPanel"),
      KindOf<ui::TAdvSpinEdit>("TAdvSpinEdit"),
      KindOf<ui::TListBox>("TListBox"),
      KindOf<ui::TsListBox>("TsListBox"),
      KindOf<ui::TCheckListBox>("TCheckListBox"),
  };
  return kinds;
}

// Classes the store must never take for any kind.
const std::vector<Kind>& OtherClasses() {
  // These are only made by name and tested against the stored kinds, where each row expects an
  // empty match list.
  static const std::vector<Kind> others = {
      KindOf<ui::TRichEdit>("TRichEdit"), KindOf<ui::TGroupBox>("TGroupBox"),
      KindOf<ui::TLabel>("TLabel"),       KindOf<ui::TButton>("TButton"),
      KindOf<ui::TBitBtn>("TBitBtn"),     KindOf<ui::TTimer>("TTimer"),
  };
  return others;
}

// Searches the stored kinds first and then the other classes, and returns the first entry whose
// name is equal. The reference points into the function-local statics, so it stays valid for the
// rest of the run.
const Kind& ClassNamed(const QString& name) {
  // The braced pair of pointers forms an initializer list, so both vectors are walked without
  // being copied.
  for (const auto* list : {&StoredKinds(), &OtherClasses()}) {
    for (const Kind& kind : *list) {
      if (kind.name == name)
        return kind;
    }
  }
  // An unknown name fails loudly, with the name in the message, instead of returning an empty
  // kind.
  throw std::invalid_argument("no class " + name.toStdString());
}

// One restorable property of one kind: a control in its starting state, a hook that counts the
// kind's change notifications, a setter call giving a value different from the start, and a
// check that the control holds that value.
struct SetterCase {
  // Returns a fresh control already in its starting state; whatever make sets is done before hook
  // runs, so it is never counted. The caller owns the control.
  std::function<QWidget*()> make;
  // Receives the address of a counter, and the installed handler keeps that pointer.
  // SetterNotifiesOnlyOnChange passes a local that lives for the rest of the test body.
  std::function<void(QWidget*, int*)> hook;
  // Called twice in a row with the same value; only the first call may notify.
  std::function<void(QWidget*)> set;
  // Must be false for the starting state, because the test asserts that before calling set. So
  // each case's starting value has to differ from the wanted one.
  std::function<bool(QWidget*)> holds;
};

// Replaces, rather than adds to, the control's OnChange handler. The static_cast is correct only
// because make and hook are built from the same T.
template <typename T>
std::function<void(QWidget*, int*)> HookOnChange() {
  return [](QWidget* widget, int* count) {
    static_cast<T*>(widget)->OnChange = [count] { ++*count; };
  };
}

// The counterpart for kinds whose change is reported through OnClick, such as the check boxes,
// radio buttons and the radio group.
template <typename T>
std::function<void(QWidget*, int*)> HookOnClick() {
  return
      [](QWidget* widget, int* count) { static_cast<T*>(widget)->OnClick = [count] { ++*count; }; };
}

template <typename T>
std::function<QWidget*()> Make() {
  return [] { return new T; };
}

// holds compares Text() exactly with the string that was set, so the memo cases require "a\r\nb"
// to come back with the same characters, line break included.
template <typename T>
SetterCase TextCase(const QString& text) {
  return {Make<T>(), HookOnChange<T>(), [text](QWidget* w) { static_cast<T*>(w)->SetText(text); },
          [text](QWidget* w) { return static_cast<T*>(w)->Text() == text; }};
}

template <typename T>
SetterCase ItemsCase() {
  // The whole list is compared, order and count included, so a control that sorted or dropped
  // duplicates would fail.
  const QStringList items{"12", "5"};
  return {Make<T>(), HookOnChange<T>(),
          [items](QWidget* w) { static_cast<T*>(w)->SetItems(items); },
          [items](QWidget* w) { return static_cast<T*>(w)->Items() == items; }};
}

// start and wanted must differ for the initial !holds check to pass. The starting SetChecked runs
// inside make, before the click hook exists.
template <typename T>
SetterCase CheckedCase(bool start, bool wanted) {
  return {[start] {
            auto* control = new T;
            control->SetChecked(start);
            return control;
          },
          HookOnClick<T>(), [wanted](QWidget* w) { static_cast<T*>(w)->SetChecked(wanted); },
          [wanted](QWidget* w) { return static_cast<T*>(w)->Checked() == wanted; }};
}

// Items are set before the index, so the index is applied against three items; RadioGroupIndex
// shows that values outside -1..2 are clamped, with -1 meaning no selection.
ui::TRadioGroup* MakeRadioGroup(int selected) {
  auto* group = new ui::TRadioGroup;
  group->SetItems({"a", "b", "c"});
  group->SetItemIndex(selected);
  return group;
}

// Counts OnClick. The two rows in use go from none to the second item, and from the third item to
// none.
SetterCase RadioGroupCase(int start, int wanted) {
  return {[start] { return MakeRadioGroup(start); }, HookOnClick<ui::TRadioGroup>(),
          [wanted](QWidget* w) { static_cast<ui::TRadioGroup*>(w)->SetItemIndex(wanted); },
          [wanted](QWidget* w) { return static_cast<ui::TRadioGroup*>(w)->ItemIndex() == wanted; }};
}

// The colour is a qint32; the two cases in use are an ordinary value and one with the high bit
// set, which is negative as a qint32.
SetterCase PanelCase(qint32 color) {
  return {Make<ui::TPanel>(), HookOnChange<ui::TPanel>(),
          [color](QWidget* w) { static_cast<ui::TPanel*>(w)->SetColor(color); },
          [color](QWidget* w) { return static_cast<ui::TPanel*>(w)->Color() == color; }};
}

// Rows in SetterNotifiesOnlyOnChange_data carry only an index into this vector, and the test
// function indexes the same static, so both always see the same order.
const std::vector<std::pair<const char*, SetterCase>>& SetterCases() {
  using ui::TsSpinEdit;
  // The TsSpinEdit value case uses 5,000,000,000, which does not fit in 32 bits, so the value must
  // travel as a 64-bit integer.
  static const std::vector<std::pair<const char*, SetterCase>> cases = {
      {"TMemo Text", TextCase<ui::TMemo>("a\r\nb")},
      {"TsMemo Text", TextCase<ui::TsMemo>("a\r\nb")},
      {"TEdit Text", TextCase<ui::TEdit>("abc")},
      {"TsEdit Text", TextCase<ui::TsEdit>("abc")},
      {"TsSpinEdit Text", TextCase<TsSpinEdit>("77")},
      {"TsDateEdit Text", TextCase<ui::TsDateEdit>("01.02.2024")},
      {"TsCurrencyEdit Text", TextCase<ui::TsCurrencyEdit>("12.50")},
      {"TLabeledEdit Text", TextCase<ui::TLabeledEdit>("abc")},
      {"TComboBox Text", TextCase<ui::TComboBox>("abc")},
      {"TsComboBox Text", TextCase<ui::TsComboBox>("abc")},
      {"TComboBox Items", ItemsCase<ui::TComboBox>()},
      {"TsComboBox Items", ItemsCase<ui::TsComboBox>()},
      {"TListBox Items", ItemsCase<ui::TListBox>()},
      {"TsListBox Items", ItemsCase<ui::TsListBox>()},
      {"TCheckBox Checked", CheckedCase<ui::TCheckBox>(false, true)},
      {"TsCheckBox Checked", CheckedCase<ui::TsCheckBox>(false, true)},
      {"TsCheckBox cleared", CheckedCase<ui::TsCheckBox>(true, false)},
      {"TRadioButton Checked", CheckedCase<ui::TRadioButton>(false, true)},
      {"TRadioButton cleared", CheckedCase<ui::TRadioButton>(true, false)},
      {"TsRadioButton Checked", CheckedCase<ui::TsRadioButton>(false, true)},
      {"TRadioGroup ItemIndex", RadioGroupCase(-1, 1)},
      {"TRadioGroup ItemIndex to none", RadioGroupCase(2, -1)},
      {"TSpinEdit Value",
       {Make<ui::TSpinEdit>(), HookOnChange<ui::TSpinEdit>(),
        [](QWidget* w) { static_cast<ui::TSpinEdit*>(w)->SetValue(60); },
        [](QWidget* w) { return static_cast<ui::TSpinEdit*>(w)->Value() == 60; }}},
      {"TsSpinEdit Value",
       {Make<TsSpinEdit>(), HookOnChange<TsSpinEdit>(),
        [](QWidget* w) { static_cast<TsSpinEdit*>(w)->SetValue(5'000'000'000LL); },
        [](QWidget* w) { return static_cast<TsSpinEdit*>(w)->Value() == 5'000'000'000LL; }}},
      {"TPanel Color", PanelCase(0x0000FF)},
      {"TPanel system Color", PanelCase(static_cast<qint32>(0x80000005u))},
      {"TAdvSpinEdit FloatValue",
       {Make<ui::TAdvSpinEdit>(), HookOnChange<ui::TAdvSpinEdit>(),
        [](QWidget* w) { static_cast<ui::TAdvSpinEdit*>(w)->SetFloatValue(2.5); },
        [](QWidget* w) { return static_cast<ui::TAdvSpinEdit*>(w)->FloatValue() == 2.5; }}},
      {"TCheckListBox mark",
       {[] {
          // The list starts with one unmarked item, so marking item 0 is a change.
          auto* list = new ui::TCheckListBox;
          list->AddItem("a");
          return list;
        },
        HookOnChange<ui::TCheckListBox>(),
        [](QWidget* w) { static_cast<ui::TCheckListBox*>(w)->SetChecked(0, true); },
        [](QWidget* w) { return static_cast<ui::TCheckListBox*>(w)->Checked(0); }}},
      {"TDateTimePicker Time",
       {[] {
          // Starts at 01:02:03 so that 13:14:15 differs. Only the time is compared, never the
          // date.
          auto* picker = new ui::TDateTimePicker;
          picker->SetTime(QTime(1, 2, 3));
          return picker;
        },
        HookOnChange<ui::TDateTimePicker>(),
        [](QWidget* w) { static_cast<ui::TDateTimePicker*>(w)->SetTime(QTime(13, 14, 15)); },
        [](QWidget* w) {
          // Compares with a whole-second QTime. DateTimePickerWholeSecondsKeepsDate shows that
          // Time() drops milliseconds.
          return static_cast<ui::TDateTimePicker*>(w)->Time() == QTime(13, 14, 15);
        }}},
  };
  return cases;
}

}  // namespace

// Each private slot runs as a QtTest function, and a slot ending in _data supplies the rows for
// the slot of the same name without that suffix.
class TestKinds : public QObject {
  Q_OBJECT

 private slots:
  void KindsOfEachClass_data();
  void KindsOfEachClass();
  void SetterNotifiesOnlyOnChange_data();
  void SetterNotifiesOnlyOnChange();
  void HandlerErrorIsReportedAndValueStays();

  void SpinEditValueIsItsText_data();
  void SpinEditValueIsItsText();
  void SpinEditKeepsSpellingOfEqualValue();
  void SpinEditTypingRule_data();
  void SpinEditTypingRule();

  void DateEditShowsBlanksAndRoundTrips_data();
  void DateEditShowsBlanksAndRoundTrips();
  void CurrencyEditFiltersTypingOnly();

  void ComboItemEditsKeepText_data();
  void ComboItemEditsKeepText();
  void ComboUserEnterAddsNoItem();

  void CheckListMarks();
  void CheckListUserClickNotifies();
  void CheckListIndexOutOfRangeThrows();

  void RadioGroupIndex_data();
  void RadioGroupIndex();
  void RadioGroupClickSelects();
  void RadioGroupShorterItemsDropSelection();
  void RadioButtonsCanAllBeCleared();

  void ListBoxRebuildInOneBracket();
  void ListBoxNestedBracketsNotifyOnce();
  void ListBoxBracketWithoutChangeIsQuiet();
  void ListBoxUnmatchedEndUpdateIgnored();

  void PanelDrawsBlueGreenRed_data();
  void PanelDrawsBlueGreenRed();
  void PanelSystemColourKeepsValue();

  void AdvSpinEditKeepsExactValue();
  void AdvSpinEditStepsAndTyping();

  void DateTimePickerWholeSecondsKeepsDate();
};

// Every class against every kind: exactly the listed kinds match, so both the derivations the
// store relies on and the absence of all others are checked.
void TestKinds::KindsOfEachClass_data() {
  // The class is named by string and made through ClassNamed, so every row here needs a matching
  // entry in one of the two kind lists.
  QTest::addColumn<QString>("cls");
  QTest::addColumn<QStringList>("kinds");
  // The class name doubles as the row label, and an empty list means that no stored kind may
  // match.
  auto row = [](const char* cls, QStringList kinds) { QTest::newRow(cls) << cls << kinds; };
  row("TMemo", {"TMemo"});
  row("TsMemo", {"TMemo", "TsMemo"});
  row("TsDateEdit", {"TsDateEdit"});
  row("TDateTimePicker", {"TDateTimePicker"});
  row("TEdit", {"TEdit"});
  row("TsEdit", {"TEdit", "TsEdit"});
  row("TsCurrencyEdit", {"TsCurrencyEdit"});
  row("TLabeledEdit", {"TLabeledEdit"});
  row("TComboBox", {"TComboBox"});
  row("TsComboBox", {"TsComboBox"});
  row("TCheckBox", {"TCheckBox"});
  row("TsCheckBox", {"TsCheckBox"});
  row("TRadioButton", {"TRadioButton"});
  row("TsRadioButton", {"TRadioButton", "TsRadioButton"});
  row("TRadioGroup", {"TRadioGroup"});
  row("TSpinEdit", {"TSpinEdit"});
  // TsSpinEdit is expected to match the edit kinds as well, so it must derive from both TEdit and
  // TsEdit.
  row("TsSpinEdit", {"TEdit", "TsEdit", "TsSpinEdit"});
  row("TPanel", {"TPanel"});
  row("TAdvSpinEdit", {"TAdvSpinEdit"});
  row("TListBox", {"TListBox"});
  row("TsListBox", {"TListBox", "TsListBox"});
  row("TCheckListBox", {"TCheckListBox"});
  row("TRichEdit", {});
  row("TGroupBox", {});
  row("TLabel", {});
  row("TButton", {});
  row("TBitBtn", {});
  row("TTimer", {});
}

void TestKinds::KindsOfEachClass() {
  QFETCH(QString, cls);
  QFETCH(QStringList, kinds);
  // The object has no parent, so the unique_ptr is its only owner and deletes it at the end of the
  // row.
  std::unique_ptr<QObject> object(ClassNamed(cls).make());
  QStringList matched;
  for (const Kind& kind : StoredKinds()) {
    // Each stored kind is tried against the same object, and matches are appended in list order.
    if (kind.is(object.get()))
      matched.append(kind.name);
  }
  // QStringList equality compares order and length too, so a missing kind, an extra kind or a
  // reordered list each fail.
  QCOMPARE(matched, kinds);
}

void TestKinds::SetterNotifiesOnlyOnChange_data() {
  QTest::addColumn<int>("index");
  // One row per case, labelled with the case's name; the index is cast to int for the loop bound
  // and the row data.
  for (int i = 0; i < static_cast<int>(SetterCases().size()); ++i)
    QTest::newRow(SetterCases()[i].first) << i;
}

void TestKinds::SetterNotifiesOnlyOnChange() {
  QFETCH(int, index);
  const SetterCase& setter = SetterCases()[index].second;
  // The control is owned here; notifications is declared next, so the hook can point to it.
  std::unique_ptr<QWidget> control(setter.make());
  int notifications = 0;
  setter.hook(control.get(), &notifications);
  // Checks the precondition that the starting state is not already the wanted value; otherwise the
  // notification counts below would prove nothing.
  QVERIFY(!setter.holds(control.get()));

  setter.set(control.get());
  QVERIFY(setter.holds(control.get()));
  // The first set changes the value and must notify exactly once.
  QCOMPARE(notifications, 1);

  // Setting the same value again must leave the count at one: a notification means that a value
  // changed, not that a setter was called.
  setter.set(control.get());
  QVERIFY(setter.holds(control.get()));
  QCOMPARE(notifications, 1);
}

// The recorder is created first and collects the reported events while it lives.
void TestKinds::HandlerErrorIsReportedAndValueStays() {
  ui::RecordingServices recorder;
  ui::TEdit edit;
  // The handler always throws, and the exception must not leave SetText.
  edit.OnChange = [] { throw std::runtime_error("Ошибка"); };
  edit.SetText("x");
  // The new text stays even though the handler failed.
  QCOMPARE(edit.Text(), QString("x"));
  // Exactly one event is recorded, the handler's message wrapped as "error: " plus the message
  // plus a full stop.
  QCOMPARE(recorder.Events(), QStringList{QStringLiteral("error: Ошибка.")});
}

// Each row types typed_first after "300", sends one key event and checks the resulting text and
// the number of beeps.
void TestKinds::SpinEditTypingRule_data() {
  QTest::addColumn<QString>("typed_first");  // typed into "300" before the key under test
  QTest::addColumn<int>("key");
  QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
  QTest::addColumn<QString>("key_text");  // the text the key event carries
  QTest::addColumn<QString>("text");      // the box's text afterwards
  QTest::addColumn<int>("beeps");

  const Qt::KeyboardModifiers none = Qt::NoModifier;
  // A plain letter is refused: the text stays "300" and one beep is recorded.
  QTest::newRow("letter refused") << "" << int(Qt::Key_Z) << none << "z"
                                  << "300" << 1;
  QTest::newRow("Alt+letter refused")
      << "" << int(Qt::Key_Z) << Qt::KeyboardModifiers(Qt::AltModifier) << "z"
      << "300" << 1;
  QTest::newRow("Alt+Shift+letter refused")
      << "" << int(Qt::Key_Z) << (Qt::AltModifier | Qt::ShiftModifier) << "Z"
      << "300" << 1;
  // The event carries "@", a character outside the allowed set, so it is refused even with Ctrl
  // and Alt held; the rule goes by the character, not by the modifiers.
  QTest::newRow("Ctrl+Alt+letter refused")
      << "" << int(Qt::Key_Q) << (Qt::ControlModifier | Qt::AltModifier) << "@"
      << "300" << 1;
  QTest::newRow("digit typed") << "" << int(Qt::Key_7) << none << "7"
                               << "3007" << 0;
  QTest::newRow("minus typed") << "" << int(Qt::Key_Minus) << none << "-"
                               << "300-" << 0;
  // "5" makes the text "3005", and Ctrl+Z undoes it back to "300" without the carried "z" being
  // inserted or refused.
  QTest::newRow("Ctrl+Z undoes, its letter typed nowhere")
      << "5" << int(Qt::Key_Z) << Qt::KeyboardModifiers(Qt::ControlModifier) << "z"
      << "300" << 0;
  QTest::newRow("Ctrl+Shift+Z types nothing")
      << "" << int(Qt::Key_Z) << (Qt::ControlModifier | Qt::ShiftModifier) << "Z"
      << "300" << 0;
  // The carried backspace is a control character, so it is let through, and the word "300" is
  // deleted, leaving an empty text.
  QTest::newRow("Ctrl+Backspace deletes the word")
      << "" << int(Qt::Key_Backspace) << Qt::KeyboardModifiers(Qt::ControlModifier) << "\b"
      << "" << 0;
  // An empty key text means no character to judge, so there is no beep and the cursor shortcut
  // works as usual.
  QTest::newRow("Alt+Left makes no character")
      << "" << int(Qt::Key_Left) << Qt::KeyboardModifiers(Qt::AltModifier) << ""
      << "300" << 0;
}

// Digits, the signs, the decimal separator and control characters edit; any other character is
// refused with the beep and nothing is inserted, whatever modifier key is held. Shortcuts that
// make no character keep working.
void TestKinds::SpinEditTypingRule() {
  QFETCH(QString, typed_first);
  QFETCH(int, key);
  QFETCH(Qt::KeyboardModifiers, modifiers);
  QFETCH(QString, key_text);
  QFETCH(QString, text);
  QFETCH(int, beeps);

  // The recorder catches beeps. QStringList(beeps, "beep") builds that many copies, so zero beeps
  // is an empty list.
  ui::RecordingServices recorder;
  ui::TSpinEdit spin;
  // The expected texts "300-" and "" show that typing is held neither to this range nor to a
  // well-formed number.
  spin.SetMinValue(50);
  spin.SetMaxValue(5000);
  spin.SetText("300");
  // Moves the cursor to the end without selecting, so typed characters are appended: "7" gives
  // "3007" rather than replacing "300".
  spin.end(false);
  QTest::keyClicks(&spin, typed_first);
  // The event is built by hand so that any key, modifier and carried text can be combined, such as
  // Q with Ctrl+Alt carrying "@".
  QKeyEvent press(QEvent::KeyPress, key, modifiers, key_text.replace("\\b", "\b"));
  // sendEvent delivers the event at once, so the text can be checked on the next line.
  QCoreApplication::sendEvent(&spin, &press);
  QCOMPARE(spin.Text(), text);
  QCOMPARE(recorder.Events(), QStringList(beeps, QStringLiteral("beep")));
}

// The rows cover zero, values beyond 32 bits and both ends of qint64, and each is checked in both
// directions.
void TestKinds::SpinEditValueIsItsText_data() {
  QTest::addColumn<qint64>("value");
  QTest::addColumn<QString>("text");
  QTest::newRow("zero") << qint64{0} << "0";
  // 1 shifted left by 40 is 1099511627776.
  QTest::newRow("beyond 32 bits") << qint64{1} * (qint64{1} << 40) << "1099511627776";
  QTest::newRow("negative beyond 32 bits") << -qint64{5'000'000'000} << "-5000000000";
  QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "9223372036854775807";
  QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << "-9223372036854775808";
}

void TestKinds::SpinEditValueIsItsText() {
  QFETCH(qint64, value);
  QFETCH(QString, text);
  ui::TsSpinEdit from_value;
  // The box starts at "1", so SetValue gives a different value in every row, zero included.
  from_value.SetText("1");
  from_value.SetValue(value);
  QCOMPARE(from_value.Text(), text);
  QCOMPARE(from_value.Value(), value);

  ui::TsSpinEdit from_text;
  // Parsing alone must produce the same value that SetValue printed.
  from_text.SetText(text);
  QCOMPARE(from_text.Value(), value);
}

// An equal value leaves a differently spelt text alone; text holding no integer reports 0.
void TestKinds::SpinEditKeepsSpellingOfEqualValue() {
  // Notifications follow text changes: " +05 " is one, "abc" two and the overlong number three;
  // SetValue(5) adds none because 5 equals the current value.
  ui::TsSpinEdit spin;
  int notifications = 0;
  spin.OnChange = [&] { ++notifications; };
  spin.SetText(" +05 ");
  QCOMPARE(spin.Value(), qint64{5});
  spin.SetValue(5);
  QCOMPARE(spin.Text(), QString(" +05 "));

  spin.SetText("abc");
  QCOMPARE(spin.Value(), qint64{0});
  // Twenty nines exceed qint64, so the text is kept but reads as 0, the same as text with no
  // digits.
  spin.SetText("99999999999999999999");
  QCOMPARE(spin.Value(), qint64{0});
  QCOMPARE(notifications, 3);
  // -1 differs from the current 0, so the text is rewritten to "-1" and the fourth notification
  // follows.
  spin.SetValue(-1);
  QCOMPARE(spin.Text(), QString("-1"));
  QCOMPARE(notifications, 4);
}

// Blanks are underscores in the "dd.mm.yyyy" layout; digits fill blanks from the left ("0102"
// gives "01.02.____"), and other characters are dropped.
void TestKinds::DateEditShowsBlanksAndRoundTrips_data() {
  QTest::addColumn<QString>("set");
  QTest::addColumn<QString>("shown");
  QTest::newRow("full date") << "01.02.2024"
                             << "01.02.2024";
  QTest::newRow("empty") << ""
                         << "__.__.____";
  QTest::newRow("digits only") << "0102"
                               << "01.02.____";
  QTest::newRow("partly typed") << "1_.02.2024"
                                << "1_.02.2024";
  QTest::newRow("letters dropped") << "ab"
                                   << "__.__.____";
}

// The text read is the text shown, and setting it back changes nothing.
void TestKinds::DateEditShowsBlanksAndRoundTrips() {
  // Starting from "31.12.1999" makes every row's set a change; writing back what was read must not
  // notify again.
  QFETCH(QString, set);
  QFETCH(QString, shown);
  ui::TsDateEdit date;
  date.SetText("31.12.1999");
  int notifications = 0;
  date.OnChange = [&] { ++notifications; };
  date.SetText(set);
  QCOMPARE(date.Text(), shown);
  const int after_set = notifications;
  date.SetText(date.Text());
  QCOMPARE(date.Text(), shown);
  QCOMPARE(notifications, after_set);
}

// The user's keys are limited to an amount; a text the program sets (a stored one) is kept whole.
void TestKinds::CurrencyEditFiltersTypingOnly() {
  ui::TsCurrencyEdit amount;
  // Typed keys "a" and "x" are refused while digits, the minus sign and the point are kept, giving
  // "-12.50".
  QTest::keyClicks(&amount, "-1a2.5x0");
  QCOMPARE(amount.Text(), QString("-12.50"));
  // Text set by the program bypasses the filter, so a stored value with letters survives
  // unchanged.
  amount.SetText("12 EUR");
  QCOMPARE(amount.Text(), QString("12 EUR"));
}

void TestKinds::ComboItemEditsKeepText_data() {
  QTest::addColumn<bool>("skinned");
  QTest::newRow("TComboBox") << false;
  QTest::newRow("TsComboBox") << true;
}

// Adding the first item, replacing and clearing the items leave the text as it was; setting a
// text that names an item selects it. One notification per call.
void TestKinds::ComboItemEditsKeepText() {
  QFETCH(bool, skinned);
  // Both combo classes are driven through the shared EditableComboBox base, and the unique_ptr
  // deletes through it.
  std::unique_ptr<ui::EditableComboBox> combo(
      skinned ? static_cast<ui::EditableComboBox*>(new ui::TsComboBox) : new ui::TComboBox);
  int notifications = 0;
  combo->OnChange = [&] { ++notifications; };
  // Counting from here: this SetText makes one, each AddItem one more, SetItems one, the selecting
  // SetText one and the first ClearItems one, six in all.
  combo->SetText("typed");
  QCOMPARE(notifications, 1);

  // AddItem returns the new item's index, counting from 0.
  QCOMPARE(combo->AddItem("first"), 0);
  QCOMPARE(combo->AddItem("second"), 1);
  QCOMPARE(combo->Text(), QString("typed"));
  QCOMPARE(notifications, 3);

  combo->SetItems({"x", "y", "z"});
  QCOMPARE(combo->Items(), QStringList({"x", "y", "z"}));
  QCOMPARE(combo->Text(), QString("typed"));
  QCOMPARE(notifications, 4);

  // A text equal to an item selects it: "y" is at index 1 of x, y, z.
  combo->SetText("y");
  QCOMPARE(combo->currentIndex(), 1);
  QCOMPARE(notifications, 5);

  combo->ClearItems();
  QCOMPARE(combo->Items(), QStringList());
  QCOMPARE(combo->Text(), QString("y"));
  QCOMPARE(notifications, 6);
  // Clearing an already empty list changes nothing and does not notify.
  combo->ClearItems();
  QCOMPARE(notifications, 6);
}

void TestKinds::ComboUserEnterAddsNoItem() {
  ui::TComboBox combo;
  int notifications = 0;
  combo.OnChange = [&] { ++notifications; };
  // Two keystrokes change the text twice, giving the two notifications checked below; Return adds
  // no item and makes no notification.
  QTest::keyClicks(combo.lineEdit(), "ab");
  QTest::keyClick(combo.lineEdit(), Qt::Key_Return);
  QCOMPARE(combo.Text(), QString("ab"));
  QCOMPARE(combo.Items(), QStringList());
  QCOMPARE(notifications, 2);
}

void TestKinds::CheckListMarks() {
  ui::TCheckListBox list;
  int notifications = 0;
  list.OnChange = [&] { ++notifications; };
  QCOMPARE(list.AddItem("a"), 0);
  QCOMPARE(list.AddItem("b"), 1);
  // A duplicate text is added as its own item with its own index.
  QCOMPARE(list.AddItem("a"), 2);
  QCOMPARE(notifications, 3);
  QCOMPARE(list.Items(), QStringList({"a", "b", "a"}));

  list.SetChecked(2, true);
  QVERIFY(!list.Checked(0));
  QVERIFY(!list.Checked(1));
  QVERIFY(list.Checked(2));
  // Clearing a mark that was never set is no change, so the count stays at four.
  list.SetChecked(0, false);
  QCOMPARE(notifications, 4);

  list.ClearItems();
  QCOMPARE(list.Items(), QStringList());
  QCOMPARE(notifications, 5);
  list.ClearItems();
  QCOMPARE(notifications, 5);

  // A new item starts without a mark, whatever an earlier item of that text had.
  QCOMPARE(list.AddItem("a"), 0);
  // The new item starts unmarked even though the earlier "a" at index 2 was marked.
  QVERIFY(!list.Checked(0));
}

void TestKinds::CheckListUserClickNotifies() {
  ui::TCheckListBox list;
  list.AddItem("a");
  int notifications = 0;
  list.OnChange = [&] { ++notifications; };
  // Changing the item's check state from outside the control's setter must still reach OnChange.
  list.item(0)->setCheckState(Qt::Checked);  // what a click on the mark does
  QVERIFY(list.Checked(0));
  QCOMPARE(notifications, 1);
}

void TestKinds::CheckListIndexOutOfRangeThrows() {
  ui::TCheckListBox list;
  list.AddItem("a");
  // Index 1 is past the only item; -1 is below zero. Both throw std::out_of_range rather than
  // being clamped.
  QVERIFY_THROWS_EXCEPTION(std::out_of_range, list.Checked(1));
  QVERIFY_THROWS_EXCEPTION(std::out_of_range, list.SetChecked(-1, true));
  // The failed calls leave the existing item unmarked.
  QVERIFY(!list.Checked(0));
}

void TestKinds::RadioGroupIndex_data() {
  QTest::addColumn<int>("set");
  QTest::addColumn<int>("index");
  QTest::newRow("first") << 0 << 0;
  QTest::newRow("last") << 2 << 2;
  // Indexes are clamped: 3 becomes the last item, 2, and anything below -1 becomes -1.
  QTest::newRow("past the end is the last") << 3 << 2;
  QTest::newRow("none") << -1 << -1;
  QTest::newRow("below none is none") << -5 << -1;
}

void TestKinds::RadioGroupIndex() {
  QFETCH(int, set);
  QFETCH(int, index);
  // Each row runs from two starting states. A notification is expected only when the clamped index
  // differs from the start: setting 3 from start 1 gives 2 and one click, while setting -5 from
  // start -1 gives -1 and none.
  for (int start : {-1, 1}) {
    std::unique_ptr<ui::TRadioGroup> group(MakeRadioGroup(start));
    int notifications = 0;
    group->OnClick = [&] { ++notifications; };
    group->SetItemIndex(set);
    QCOMPARE(group->ItemIndex(), index);
    QCOMPARE(notifications, index == start ? 0 : 1);
    // The group's radio buttons, taken in item order; exactly the button at the selected index
    // must be checked, and none when the index is -1.
    const QList<QRadioButton*> buttons = group->findChildren<QRadioButton*>();
    QCOMPARE(buttons.size(), 3);
    for (int i = 0; i < buttons.size(); ++i)
      QCOMPARE(buttons[i]->isChecked(), i == index);
  }
}

void TestKinds::RadioGroupClickSelects() {
  std::unique_ptr<ui::TRadioGroup> group(MakeRadioGroup(0));
  int notifications = 0;
  group->OnClick = [&] { ++notifications; };
  // A real button click selects item 2 and fires OnClick once.
  group->findChildren<QRadioButton*>().at(2)->click();
  QCOMPARE(group->ItemIndex(), 2);
  QCOMPARE(notifications, 1);
}

void TestKinds::RadioGroupShorterItemsDropSelection() {
  std::unique_ptr<ui::TRadioGroup> group(MakeRadioGroup(2));
  int notifications = 0;
  group->OnClick = [&] { ++notifications; };
  // Growing the list keeps the selected index 2 and does not notify.
  group->SetItems({"a", "b", "c", "d"});
  QCOMPARE(group->ItemIndex(), 2);
  QCOMPARE(notifications, 0);
  // Two items leave index 2 out of range, so the selection drops to -1 with one notification, and
  // only two buttons remain.
  group->SetItems({"a", "b"});
  QCOMPARE(group->ItemIndex(), -1);
  QCOMPARE(group->findChildren<QRadioButton*>().size(), 2);
  QCOMPARE(notifications, 1);
}

// Sibling radio buttons stay exclusive, and the program can still clear the checked one.
void TestKinds::RadioButtonsCanAllBeCleared() {
  // Both buttons share this parent, which groups them for auto-exclusion; the parent deletes them.
  QWidget parent;
  auto* first = new ui::TRadioButton(&parent);
  auto* second = new ui::TsRadioButton(&parent);
  int first_clicks = 0;
  first->OnClick = [&] { ++first_clicks; };
  first->SetChecked(true);
  second->SetChecked(true);
  QVERIFY(!first->Checked());
  // first notifies twice: once when it is checked and once when checking second clears it.
  QCOMPARE(first_clicks, 2);
  // Clearing the checked button by program works even though the pair stays auto-exclusive, as the
  // final check shows.
  second->SetChecked(false);
  QVERIFY(!first->Checked());
  QVERIFY(!second->Checked());
  QVERIFY(second->autoExclusive());
}

void TestKinds::ListBoxRebuildInOneBracket() {
  ui::TsListBox list;
  list.SetItems({"old"});
  int notifications = 0;
  list.OnChange = [&] { ++notifications; };
  // BeginUpdate turns repaints off on both the list and its viewport and defers notifications.
  list.BeginUpdate();
  QVERIFY(!list.updatesEnabled());
  QVERIFY(!list.viewport()->updatesEnabled());
  list.ClearItems();
  QCOMPARE(list.AddItem("a"), 0);
  QCOMPARE(list.AddItem("b"), 1);
  QCOMPARE(notifications, 0);
  QCOMPARE(list.UpdateDepth(), 1);
  // Leaving the outermost bracket sends one notification for all the edits inside, because the
  // items changed.
  list.EndUpdate();
  QCOMPARE(notifications, 1);
  QCOMPARE(list.UpdateDepth(), 0);
  QVERIFY(list.updatesEnabled());
  QCOMPARE(list.Items(), QStringList({"a", "b"}));

  // Outside a bracket every edit notifies.
  list.AddItem("c");
  // Each edit outside a bracket notifies on its own: AddItem brings the count to two and
  // ClearItems to three.
  list.ClearItems();
  QCOMPARE(notifications, 3);
}

// Brackets nest by depth. SetItems opens and closes its own bracket inside the outer one, and the
// inner EndUpdate only lowers the depth.
void TestKinds::ListBoxNestedBracketsNotifyOnce() {
  ui::TListBox list;
  int notifications = 0;
  list.OnChange = [&] { ++notifications; };
  list.BeginUpdate();
  list.SetItems({"a", "b"});  // brackets itself inside
  list.BeginUpdate();
  list.AddItem("c");
  list.EndUpdate();
  QCOMPARE(notifications, 0);
  // Repaints stay off until the outermost EndUpdate.
  QVERIFY(!list.updatesEnabled());
  list.EndUpdate();
  QCOMPARE(notifications, 1);
  QVERIFY(list.updatesEnabled());
}

void TestKinds::ListBoxBracketWithoutChangeIsQuiet() {
  ui::TListBox list;
  list.SetItems({"a"});
  int notifications = 0;
  list.OnChange = [&] { ++notifications; };
  list.BeginUpdate();
  // The same items again are no change, so closing the bracket stays silent.
  list.SetItems({"a"});
  list.EndUpdate();
  QCOMPARE(notifications, 0);
  // A box whose repaints were already off stays so after the bracket.
  list.setUpdatesEnabled(false);
  list.BeginUpdate();
  list.EndUpdate();
  // EndUpdate restores the repaint state found at BeginUpdate instead of always turning repaints
  // on.
  QVERIFY(!list.updatesEnabled());
}

void TestKinds::ListBoxUnmatchedEndUpdateIgnored() {
  ui::TListBox list;
  int notifications = 0;
  list.OnChange = [&] { ++notifications; };
  // An EndUpdate with no BeginUpdate leaves the depth at 0, not -1, so the next edit notifies
  // immediately.
  list.EndUpdate();
  QCOMPARE(list.UpdateDepth(), 0);
  list.AddItem("a");
  QCOMPARE(notifications, 1);
}

void TestKinds::PanelDrawsBlueGreenRed_data() {
  QTest::addColumn<qint32>("color");
  QTest::addColumn<QColor>("drawn");
  // The qint32 holds red in its low byte, then green, then blue: 0x123456 draws red 0x56, green
  // 0x34, blue 0x12.
  QTest::newRow("red") << qint32{0x0000FF} << QColor(255, 0, 0);
  QTest::newRow("green") << qint32{0x00FF00} << QColor(0, 255, 0);
  QTest::newRow("blue") << qint32{0xFF0000} << QColor(0, 0, 255);
  QTest::newRow("mixed") << qint32{0x123456} << QColor(0x56, 0x34, 0x12);
}

void TestKinds::PanelDrawsBlueGreenRed() {
  QFETCH(qint32, color);
  QFETCH(QColor, drawn);
  ui::TPanel panel;
  panel.SetColor(color);
  QCOMPARE(panel.Color(), color);
  // Color() returns the value as set, while the palette background shows it converted to a QColor.
  QCOMPARE(panel.palette().color(panel.backgroundRole()), drawn);
}

void TestKinds::PanelSystemColourKeepsValue() {
  ui::TPanel panel;
  // The default colour is kButtonFace, which is negative, and it draws with the application
  // palette's Button colour.
  QCOMPARE(panel.Color(), ui::TPanel::kButtonFace);
  QVERIFY(panel.Color() < 0);
  QCOMPARE(panel.palette().color(panel.backgroundRole()),
           QApplication::palette().color(QPalette::Button));
  // With the high bit set, this value is negative as a qint32. Color() must return it unchanged,
  // and the panel must draw it with the palette's Base colour.
  const qint32 window_background = static_cast<qint32>(0x80000005u);
  panel.SetColor(window_background);
  QCOMPARE(panel.Color(), window_background);
  QCOMPARE(panel.palette().color(panel.backgroundRole()),
           QApplication::palette().color(QPalette::Base));
}

void TestKinds::AdvSpinEditKeepsExactValue() {
  ui::TAdvSpinEdit spin;
  const double third = 1.0 / 3.0;
  spin.SetFloatValue(third);
  // Exact, not rounded to the digits shown (QCOMPARE of doubles would forgive that).
  QVERIFY(spin.FloatValue() == third);
  // The shown text is limited to 15 significant digits, while FloatValue keeps the exact double.
  QCOMPARE(spin.text(), QString("0.333333333333333"));
  spin.SetFloatValue(1.5e20);
  QCOMPARE(spin.FloatValue(), 1.5e20);
  // A large value is shown in exponent form.
  QCOMPARE(spin.text(), QString("1.5e+20"));
}

void TestKinds::AdvSpinEditStepsAndTyping() {
  ui::TAdvSpinEdit spin;
  spin.SetFloatValue(2.25);
  int notifications = 0;
  spin.OnChange = [&] { ++notifications; };
  // Two steps from 2.25 give 4.25, one unit per step, and a single notification.
  spin.stepBy(2);
  QCOMPARE(spin.FloatValue(), 4.25);
  QCOMPARE(notifications, 1);

  spin.selectAll();
  QTest::keyClicks(&spin, "-7.5");
  QCOMPARE(spin.FloatValue(), -7.5);
  QCOMPARE(spin.text(), QString("-7.5"));
  // "-" is no number yet, "-7." repeats -7: only "-7" and "-7.5" change the value.
  QCOMPARE(notifications, 3);

  spin.selectAll();
  // With the text selected, the letter is refused, so the selection is not replaced and both text
  // and value stay.
  QTest::keyClicks(&spin, "x");  // refused
  QCOMPARE(spin.text(), QString("-7.5"));
  QCOMPARE(spin.FloatValue(), -7.5);
}

void TestKinds::DateTimePickerWholeSecondsKeepsDate() {
  ui::TDateTimePicker picker;
  picker.setDate(QDate(2024, 2, 29));
  // Milliseconds are dropped, not rounded: 10:20:30.999 becomes 10:20:30.
  picker.SetTime(QTime(10, 20, 30, 999));
  QCOMPARE(picker.Time(), QTime(10, 20, 30));
  QCOMPARE(picker.time(), QTime(10, 20, 30));
  // Setting the time leaves the date, 29 February 2024, in place.
  QCOMPARE(picker.date(), QDate(2024, 2, 29));
  int notifications = 0;
  picker.OnChange = [&] { ++notifications; };
  // Only the 5 ms differ from the current time, so after truncation the value is equal and nothing
  // notifies; an invalid QTime() is ignored and leaves the time as it was.
  picker.SetTime(QTime(10, 20, 30, 5));
  picker.SetTime(QTime());
  QCOMPARE(notifications, 0);
  QCOMPARE(picker.Time(), QTime(10, 20, 30));
  // A different whole second is a real change and notifies once.
  picker.SetTime(QTime(10, 20, 31));
  QCOMPARE(notifications, 1);
}

// The widgets under test need an application object, which QTEST_MAIN creates before running the
// slots.
QTEST_MAIN(TestKinds)
#include "test_kinds.moc"
