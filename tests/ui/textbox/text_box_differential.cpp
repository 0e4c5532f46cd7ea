// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text_box_differential.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

#include "ui/kinds/memo.h"

namespace textbox_differential {
namespace {

// ---- the keys

enum class Group {
  kDigit,
  kSpace,
  kLetter,
  kPunctuation,  // "-" and ","
  kEmoji,        // a character outside the basic plane: a surrogate pair
  kCombining,    // U+0301, an accent that joins the letter before it
  kMove,         // Left, Right, Ctrl+Home, Ctrl+End, with and without Shift and Ctrl
  kLine,         // Home, End, Up, Down, Page Up, Page Down, with and without Shift
  kDelete,       // Backspace, Delete, Ctrl+Backspace, Ctrl+Delete
  kSelectAll,
  kClipboard,  // copy, cut and paste, each by both of its shortcuts
  kUndo,
  kRedo,  // both shortcuts
};

struct Key {
  QString name;
  Group group;
  int code;
  Qt::KeyboardModifiers modifiers;
  QString text;  // what a keyboard gives with the key; empty: QTest's own for the code
};

bool IsCharacter(Group group) {
  return group <= Group::kCombining;
}

const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // U+1F600
const QString kCombiningAcute = QString(QChar(0x0301));

std::vector<Key> MakeKeys() {
  std::vector<Key> keys;
  auto character = [&](Group group, int code, const QString& text, Qt::KeyboardModifiers mods) {
    keys.push_back({QString('"') + text + '"', group, code, mods, text});
  };
  for (char c = '0'; c <= '9'; ++c)
    character(Group::kDigit, Qt::Key_0 + (c - '0'), QString(QChar(c)), Qt::NoModifier);
  character(Group::kSpace, Qt::Key_Space, " ", Qt::NoModifier);
  for (char c = 'a'; c <= 'z'; ++c)
    character(Group::kLetter, Qt::Key_A + (c - 'a'), QString(QChar(c)), Qt::NoModifier);
  for (char c : {'A', 'Q', 'Z'})
    character(Group::kLetter, Qt::Key_A + (c - 'A'), QString(QChar(c)), Qt::ShiftModifier);
  // Cyrillic letters come with their upper-case code point as the key, as from an X keyboard.
  for (char16_t c = u'а'; c <= u'я'; ++c)
    character(Group::kLetter, QChar(c).toUpper().unicode(), QString(QChar(c)), Qt::NoModifier);
  for (char16_t c : {u'Ж', u'Я', u'ё'})
    character(Group::kLetter, QChar(c).toUpper().unicode(), QString(QChar(c)),
              QChar(c).isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
  character(Group::kPunctuation, Qt::Key_Minus, "-", Qt::NoModifier);
  character(Group::kPunctuation, Qt::Key_Comma, ",", Qt::NoModifier);
  character(Group::kEmoji, 0x1F600, kEmoji, Qt::NoModifier);
  character(Group::kCombining, 0x0301, kCombiningAcute, Qt::NoModifier);
  keys.back().name = "U+0301";
  keys[keys.size() - 2].name = "U+1F600";

  auto key = [&](Group group, const char* name, int code, Qt::KeyboardModifiers mods) {
    keys.push_back({name, group, code, mods, QString()});
  };
  const Qt::KeyboardModifiers none = Qt::NoModifier;
  const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
  const Qt::KeyboardModifiers ctrl_shift = Qt::ControlModifier | Qt::ShiftModifier;
  key(Group::kMove, "Left", Qt::Key_Left, none);
  key(Group::kMove, "Right", Qt::Key_Right, none);
  key(Group::kMove, "Shift+Left", Qt::Key_Left, shift);
  key(Group::kMove, "Shift+Right", Qt::Key_Right, shift);
  key(Group::kMove, "Ctrl+Left", Qt::Key_Left, ctrl);
  key(Group::kMove, "Ctrl+Right", Qt::Key_Right, ctrl);
  key(Group::kMove, "Ctrl+Shift+Left", Qt::Key_Left, ctrl_shift);
  key(Group::kMove, "Ctrl+Shift+Right", Qt::Key_Right, ctrl_shift);
  key(Group::kMove, "Ctrl+Home", Qt::Key_Home, ctrl);
  key(Group::kMove, "Ctrl+End", Qt::Key_End, ctrl);
  key(Group::kMove, "Ctrl+Shift+Home", Qt::Key_Home, ctrl_shift);
  key(Group::kMove, "Ctrl+Shift+End", Qt::Key_End, ctrl_shift);
  key(Group::kLine, "Home", Qt::Key_Home, none);
  key(Group::kLine, "End", Qt::Key_End, none);
  key(Group::kLine, "Shift+Home", Qt::Key_Home, shift);
  key(Group::kLine, "Shift+End", Qt::Key_End, shift);
  key(Group::kLine, "Up", Qt::Key_Up, none);
  key(Group::kLine, "Down", Qt::Key_Down, none);
  key(Group::kLine, "Shift+Up", Qt::Key_Up, shift);
  key(Group::kLine, "Shift+Down", Qt::Key_Down, shift);
  key(Group::kLine, "PgUp", Qt::Key_PageUp, none);
  key(Group::kLine, "PgDown", Qt::Key_PageDown, none);
  key(Group::kLine, "Shift+PgUp", Qt::Key_PageUp, shift);
  key(Group::kLine, "Shift+PgDown", Qt::Key_PageDown, shift);
  key(Group::kDelete, "Backspace", Qt::Key_Backspace, none);
  key(Group::kDelete, "Delete", Qt::Key_Delete, none);
  key(Group::kDelete, "Ctrl+Backspace", Qt::Key_Backspace, ctrl);
  key(Group::kDelete, "Ctrl+Delete", Qt::Key_Delete, ctrl);
  key(Group::kSelectAll, "Ctrl+A", Qt::Key_A, ctrl);
  key(Group::kClipboard, "Ctrl+C", Qt::Key_C, ctrl);
  key(Group::kClipboard, "Ctrl+Insert", Qt::Key_Insert, ctrl);
  key(Group::kClipboard, "Ctrl+X", Qt::Key_X, ctrl);
  key(Group::kClipboard, "Shift+Delete", Qt::Key_Delete, shift);
  key(Group::kClipboard, "Ctrl+V", Qt::Key_V, ctrl);
  key(Group::kClipboard, "Shift+Insert", Qt::Key_Insert, shift);
  key(Group::kUndo, "Ctrl+Z", Qt::Key_Z, ctrl);
  key(Group::kRedo, "Ctrl+Shift+Z", Qt::Key_Z, ctrl_shift);
  key(Group::kRedo, "Ctrl+Y", Qt::Key_Y, ctrl);
  return keys;
}

const std::vector<Key>& Keys() {
  static const std::vector<Key> keys = MakeKeys();
  return keys;
}

bool Named(const Key& key, std::initializer_list<const char*> names) {
  return std::any_of(names.begin(), names.end(),
                     [&](const char* name) { return key.name == name; });
}

// ---- what a step meets

// What the differences below look at to tell whether a step may show them.
struct Situation {
  QString text;  // the text before the step, line breaks as '\n'
  int caret = 0;
  int anchor = 0;
  // Program writes that changed the text so far, the starting text included.
  int writes = 0;
  // Typing that began by replacing a selection, with no other key since.
  bool typing_over_selection = false;
  // Such a run of typing went on past its first character.
  bool typed_on_over_selection = false;
  // Typing went on where a paste had ended, with no other edit between.
  bool typed_after_paste = false;
  // Typing or deleting came straight after an undo or a redo.
  bool edited_after_undo = false;
  // An edit key changed the text while some of it was selected, or Ctrl+Delete took a word.
  bool removed_before_caret = false;
  // QPlainTextEdit began a new undo step inside a run of Backspace or of Delete.
  bool deleting_run_split = false;
  // A paste at the very start of the text.
  bool pasted_at_start = false;

  // The last edit and where the caret was after it.
  enum class Edit { kNone, kTyping, kBackspace, kDelete, kPaste, kUndo, kRedo, kOther };
  Edit last_edit = Edit::kNone;
  int last_edit_end = -1;

  // A program write that changed the text: the undo history starts anew.
  void Written() {
    ++writes;
    typed_on_over_selection = typed_after_paste = edited_after_undo = false;
    removed_before_caret = deleting_run_split = pasted_at_start = false;
    last_edit = Edit::kOther;
  }

  // Takes note of what a key did: the text and caret before it are still here.
  // `their_steps` is how QPlainTextEdit's count of undo steps changed: an edit that leaves the
  // text as it was (a "0" typed over a selected "0") is an edit still.
  void Pressed(const Key& key, const QString& after, int caret_after, int their_steps) {
    const bool selection = caret != anchor;
    const bool character = IsCharacter(key.group);
    const bool their_new_step = their_steps > 0;
    typing_over_selection = character && (selection || typing_over_selection);
    if (after == text && their_steps == 0)
      return;
    if (character && !selection && typing_over_selection)
      typed_on_over_selection = true;
    if (character && !selection && last_edit == Edit::kPaste && caret == last_edit_end)
      typed_after_paste = true;
    if ((character || key.group == Group::kDelete) &&
        (last_edit == Edit::kUndo || last_edit == Edit::kRedo))
      edited_after_undo = true;
    if ((selection && key.group != Group::kUndo && key.group != Group::kRedo) ||
        key.name == "Ctrl+Delete")
      removed_before_caret = true;
    const Edit deleting = key.name == "Backspace" ? Edit::kBackspace
                          : key.name == "Delete"  ? Edit::kDelete
                                                  : Edit::kNone;
    if (deleting != Edit::kNone && !selection && last_edit == deleting && caret == last_edit_end &&
        their_new_step)
      deleting_run_split = true;
    if (character)
      last_edit = Edit::kTyping;
    else if (deleting != Edit::kNone && !selection)
      last_edit = deleting;
    else if (Named(key, {"Ctrl+V", "Shift+Insert"}))
      last_edit = Edit::kPaste;
    else if (key.group == Group::kUndo)
      last_edit = Edit::kUndo;
    else if (key.group == Group::kRedo)
      last_edit = Edit::kRedo;
    else
      last_edit = Edit::kOther;
    last_edit_end = caret_after;
    if (last_edit == Edit::kPaste && std::min(caret, anchor) == 0)
      pasted_at_start = true;
  }
};

// A place where our box does not do what QPlainTextEdit does. The generator never makes a step
// that `avoid` names; a replayed script that holds one is no failure of the comparison.
struct Difference {
  const char* what;
  const char* reason;
  // True: the step is not made in this situation.
  bool (*avoid)(const Situation&, const Step&, const Key*);
  // True: whether undo and redo are available is not compared in this situation.
  bool (*undo_state_unchecked)(const Situation&);
};

// Both boxes use the same width and height, wide enough that no line of a sequence wraps, and
// the same font, so that lines and columns are the same in both.
constexpr int kWidth = 3000;
constexpr int kHeight = 120;

// Whether the text has more lines than the view shows whole (the frame and the document's
// margins taken off the height).
bool TallerThanTheView(const Situation& s) {
  const int spacing = std::max(1, QFontMetrics(QApplication::font()).lineSpacing());
  return s.text.count(u'\n') + 1 > (kHeight - 2 - 2 * 4) / spacing;
}

bool IsKey(const Step& step) {
  return step.kind == Step::Kind::kKey;
}

// Deliberate differences, each with its reason; everything else must agree.
const std::vector<Difference> kDeliberate = {
    {"a page key in a text taller than the view moves by the lines the view holds",
     "where QPlainTextEdit's page keys land depends on its pixel layout and on where it is "
     "scrolled to (Page Down from the first of eight lines, in a view of seven, stops on the "
     "third); ours moves the caret by as many lines as the view shows, keeping the column, and "
     "both go to the first or last line of a text the view holds whole",
     [](const Situation& s, const Step&, const Key* key) {
       return key != nullptr && Named(*key, {"PgUp", "PgDown", "Shift+PgUp", "Shift+PgDown"}) &&
              TallerThanTheView(s);
     },
     nullptr},
    {"undo of a paste at the very start of the text leaves the caret where the paste began",
     "QPlainTextEdit sends the caret to the end of the first line there (\"234\", paste \"cd\" "
     "at 0, undo: caret 3), a side effect of the block format its document restores; anywhere "
     "else both leave it where the paste began",
     [](const Situation& s, const Step&, const Key* key) {
       return s.pasted_at_start && key != nullptr && key->group == Group::kUndo;
     },
     nullptr},
};

// ======== NOT YET FIXED: faults of our box, excluded only until they are fixed. ========
// Add an entry for a fault found and not fixed yet; delete it when the fault is fixed, and the
// comparison then covers that ground too.
const std::vector<Difference> kNotYetFixed = {};
// ======== end of NOT YET FIXED ========

template <typename F>
bool AnyDifference(F&& f) {
  return std::any_of(kDeliberate.begin(), kDeliberate.end(), f) ||
         std::any_of(kNotYetFixed.begin(), kNotYetFixed.end(), f);
}

bool Avoided(const Situation& s, const Step& step) {
  const Key* key = IsKey(step) ? &Keys()[step.key] : nullptr;
  return AnyDifference([&](const Difference& d) { return d.avoid && d.avoid(s, step, key); });
}

bool UndoStateUnchecked(const Situation& s) {
  return AnyDifference(
      [&](const Difference& d) { return d.undo_state_unchecked && d.undo_state_unchecked(s); });
}

// ---- the alphabet

struct Weights {
  int digit, space, letter, punctuation, emoji, combining, move, line, del, select_all, clipboard,
      undo, redo, write;
};

Weights WeightsFor(Alphabet alphabet) {
  Weights w{20, 10, 12, 5, 2, 2, 20, 8, 12, 2, 6, 5, 3, 4};
  if (alphabet == Alphabet::kNumbers)
    w.emoji = w.combining = 0;
  return w;
}

// The characters starting texts, clipboards and program writes are made of.
QString TextCharacters(Alphabet alphabet) {
  QString chars = "0123456789      abcxyzQ-,";
  chars += QString::fromUtf8("жюяЖ");
  if (alphabet == Alphabet::kFull)
    chars += kEmoji + kCombiningAcute;
  return chars;
}

QString RandomText(Choices& choices, Alphabet alphabet, int max_length, bool program_breaks) {
  const QString chars = TextCharacters(alphabet);
  const int length = choices.Pick(max_length + 1);
  QString text;
  for (int i = 0; i < length; ++i) {
    if (choices.Pick(12) == 0) {
      // A line break; the program may give it as CR LF, LF or CR.
      static const char* const breaks[] = {"\r\n", "\n", "\r"};
      text += program_breaks ? breaks[choices.Pick(3)] : "\n";
      continue;
    }
    int at = choices.Pick(static_cast<int>(chars.size()));
    if (chars[at].isLowSurrogate())
      --at;
    text += chars[at];
    if (chars[at].isHighSurrogate())
      text += chars[at + 1];
  }
  return text;
}

// A position in `text` not between the halves of a surrogate pair.
int WholePosition(const QString& text, int position) {
  if (position > 0 && position < text.size() && text[position].isLowSurrogate())
    --position;
  return position;
}

// The program's line breaks (CR LF, CR or LF) as the boxes hold them.
QString BoxText(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  return text;
}

QString Quoted(const QString& text) {
  QString out = "\"";
  for (QChar c : text) {
    if (c == u'\n')
      out += "\\n";
    else if (c == u'\r')
      out += "\\r";
    else if (c == u'"' || c == u'\\')
      out += QString('\\') + c;
    else if (c.unicode() < 0x20 || c.isSurrogate() || c.category() == QChar::Mark_NonSpacing)
      out += QString("\\u%1").arg(c.unicode(), 4, 16, QChar('0'));
    else
      out += c;
  }
  return out + "\"";
}

QString DescribeStep(const Step& step) {
  switch (step.kind) {
    case Step::Kind::kKey:
      return Keys()[step.key].group <= Group::kPunctuation ? Quoted(Keys()[step.key].text)
                                                           : Keys()[step.key].name;
    case Step::Kind::kSetText:
      return "SetText(" + Quoted(step.text) + ")";
    case Step::Kind::kAppendText:
      return "AppendText(" + Quoted(step.text) + ")";
  }
  return QString();
}

// ---- the two boxes

struct State {
  QString text;
  int caret = 0;
  int anchor = 0;
  bool undo = false;
  bool redo = false;
  QString clipboard;
};

QString DescribeState(const State& s, bool with_undo) {
  QString out = QString("%1 caret %2 anchor %3").arg(Quoted(s.text)).arg(s.caret).arg(s.anchor);
  if (with_undo)
    out += QString(" undo %1 redo %2").arg(s.undo ? "yes" : "no", s.redo ? "yes" : "no");
  return out + " clipboard " + Quoted(s.clipboard);
}

void Press(QWidget* box, const Key& key) {
  if (key.text.isEmpty())
    QTest::keyClick(box, Qt::Key(key.code), key.modifiers);
  else
    QTest::sendKeyEvent(QTest::Click, box, Qt::Key(key.code), key.text, key.modifiers);
}

// Our box's rule for a program write: the caret and anchor keep their place in the text around
// the changed span; inside the replaced span they go to its start, at its end after the new text.
int Follow(int position, int at, int removed, int inserted) {
  if (position >= at + removed)
    return position + inserted - removed;
  return std::min(position, at);
}

}  // namespace

int ByteChoices::Pick(int n) {
  if (at_ >= size_)
    return 0;
  int value = data_[at_++];
  if (n > 256 && at_ < size_)
    value = value * 256 + data_[at_++];
  return value % n;
}

int SequenceCount(int fallback) {
  const QByteArray set = qgetenv("TARVELON_TEXTBOX_SEQUENCES");
  bool ok = false;
  const int count = set.toInt(&ok);
  return ok && count > 0 ? count : fallback;
}

struct Driver::Run {
  ui::TMemo* ours = nullptr;
  QPlainTextEdit* theirs = nullptr;
  QString ours_clipboard;
  QString theirs_clipboard;
  Situation situation;

  // Each box sees its own clipboard: a copy in one box never reaches the other's paste.
  void PressBoth(const Key& key) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(ours_clipboard);
    Press(ours, key);
    ours_clipboard = clipboard->text();
    clipboard->setText(theirs_clipboard);
    Press(theirs, key);
    theirs_clipboard = clipboard->text();
  }

  State Ours() const {
    return {ours->PlainText(),
            static_cast<int>(ours->CaretPosition()),
            static_cast<int>(ours->AnchorPosition()),
            ours->IsUndoAvailable(),
            ours->IsRedoAvailable(),
            ours_clipboard};
  }

  State Theirs() const {
    QString text = theirs->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    const QTextCursor cursor = theirs->textCursor();
    return {text,
            cursor.position(),
            cursor.anchor(),
            theirs->document()->isUndoAvailable(),
            theirs->document()->isRedoAvailable(),
            theirs_clipboard};
  }

  // The program writes `wanted` (line breaks as it gives them) into both boxes: ours by
  // SetText or AppendText, the other by setPlainText, which clears its undo history, with its
  // caret and anchor placed by our box's rule. An equal text is no write at all.
  void Write(const Step& step) {
    const QString before = Theirs().text;
    const QString after =
        step.kind == Step::Kind::kSetText ? BoxText(step.text) : before + BoxText(step.text);
    if (step.kind == Step::Kind::kSetText)
      ours->SetText(step.text);
    else
      ours->AppendText(step.text);
    if (after == before)
      return;
    const qsizetype limit = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < limit && before[prefix] == after[prefix])
      ++prefix;
    qsizetype suffix = 0;
    while (suffix < limit - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
      ++suffix;
    const int at = static_cast<int>(prefix);
    const int removed = static_cast<int>(before.size() - suffix - prefix);
    const int inserted = static_cast<int>(after.size() - suffix - prefix);
    const QTextCursor old = theirs->textCursor();
    const int caret = Follow(old.position(), at, removed, inserted);
    const int anchor = Follow(old.anchor(), at, removed, inserted);
    theirs->setPlainText(after);
    QTextCursor cursor = theirs->textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(caret, QTextCursor::KeepAnchor);
    theirs->setTextCursor(cursor);
  }

  // Empty when both boxes agree.
  QString Compare() const {
    const State a = Ours();
    const State b = Theirs();
    const bool undo = !UndoStateUnchecked(situation);
    QString text_crlf = b.text;
    text_crlf.replace(u'\n', QStringLiteral("\r\n"));
    const bool same = a.text == b.text && a.caret == b.caret && a.anchor == b.anchor &&
                      a.clipboard == b.clipboard &&
                      (!undo || (a.undo == b.undo && a.redo == b.redo));
    if (same && ours->Text() == text_crlf)
      return QString();
    QString out = "ours:   " + DescribeState(a, undo) + "\ntheirs: " + DescribeState(b, undo);
    if (ours->Text() != text_crlf)
      out += "\nour Text() with CR LF: " + Quoted(ours->Text());
    return out;
  }

  void Observe() {
    situation.text = Theirs().text;
    situation.caret = theirs->textCursor().position();
    situation.anchor = theirs->textCursor().anchor();
  }
};

Driver::Driver(Alphabet alphabet) : alphabet_(alphabet), window_(std::make_unique<QWidget>()) {
  window_->resize(kWidth, 2 * kHeight);
  window_->show();
}

Driver::~Driver() = default;

Outcome Driver::Generate(Choices& choices, int max_steps, Script& script) {
  script = Script();
  script.start = RandomText(choices, alphabet_, choices.Pick(5) < 2 ? 0 : 30, true);
  const QString start = BoxText(script.start);
  script.caret = WholePosition(start, choices.Pick(static_cast<int>(start.size()) + 1));
  script.anchor = choices.Pick(3) == 0
                      ? WholePosition(start, choices.Pick(static_cast<int>(start.size()) + 1))
                      : script.caret;
  script.clipboard = choices.Pick(3) == 0 ? QString() : RandomText(choices, alphabet_, 6, true);
  return Play(script, &choices, max_steps, &script);
}

Outcome Driver::Replay(const Script& script) {
  return Play(script, nullptr, static_cast<int>(script.steps.size()), nullptr);
}

Outcome Driver::Play(const Script& script, Choices* choices, int max_steps, Script* played) {
  // New boxes for every sequence: nothing of the last one (undo history, preferred column)
  // carries over.
  Run run;
  auto ours = std::make_unique<ui::TMemo>(window_.get());
  auto theirs = std::make_unique<QPlainTextEdit>(window_.get());
  run.ours = ours.get();
  run.theirs = theirs.get();
  ours->setGeometry(0, 0, kWidth, kHeight);
  theirs->setGeometry(0, kHeight, kWidth, kHeight);
  theirs->setFont(ours->font());
  ours->show();
  theirs->show();
  ours->setFocus();
  run.ours_clipboard = run.theirs_clipboard = script.clipboard;

  // The starting text is the program's write into an empty box.
  const QString start = BoxText(script.start);
  if (!start.isEmpty()) {
    ours->SetText(script.start);
    theirs->setPlainText(start);
    run.situation.Written();
  }
  ours->SetCaret(script.anchor);
  ours->SetCaret(script.caret, true);
  QTextCursor cursor = theirs->textCursor();
  cursor.setPosition(script.anchor);
  cursor.setPosition(script.caret, QTextCursor::KeepAnchor);
  theirs->setTextCursor(cursor);

  Outcome outcome;
  QString difference = run.Compare();
  if (!difference.isEmpty()) {
    outcome.result = Outcome::Result::kDiffered;
    outcome.difference = "at the start\n" + difference;
    return outcome;
  }
  const Weights w = WeightsFor(alphabet_);
  const int weights[] = {w.digit,     w.space, w.letter, w.punctuation, w.emoji,
                         w.combining, w.move,  w.line,   w.del,         w.select_all,
                         w.clipboard, w.undo,  w.redo,   w.write};
  int total = 0;
  for (int weight : weights)
    total += weight;

  for (int i = 0; i < max_steps; ++i) {
    run.Observe();
    Step step;
    if (choices != nullptr) {
      if (choices->Exhausted())
        break;
      bool found = false;
      for (int tries = 0; tries < 50 && !found; ++tries) {
        int pick = choices->Pick(total);
        int group = 0;
        while (pick >= weights[group])
          pick -= weights[group++];
        step = Step();
        if (group == static_cast<int>(std::size(weights)) - 1) {
          // A program write: the same text, a changed one, or an appended piece.
          const QString text = ours->Text();
          switch (choices->Pick(4)) {
            case 0:
              step.kind = Step::Kind::kSetText;
              step.text = choices->Pick(2) ? text : BoxText(text);
              break;
            case 1: {
              step.kind = Step::Kind::kSetText;
              const int from =
                  WholePosition(text, choices->Pick(static_cast<int>(text.size()) + 1));
              const int to = WholePosition(
                  text, from + choices->Pick(static_cast<int>(text.size()) - from + 1));
              step.text = text;
              step.text.replace(from, to - from, RandomText(*choices, alphabet_, 4, true));
              break;
            }
            case 2:
              step.kind = Step::Kind::kSetText;
              step.text = RandomText(*choices, alphabet_, 20, true);
              break;
            default:
              step.kind = Step::Kind::kAppendText;
              step.text =
                  choices->Pick(2) ? QString(" ") : RandomText(*choices, alphabet_, 4, true);
              if (step.text.isEmpty())
                step.text = " ";
              break;
          }
        } else {
          std::vector<int> members;
          for (int k = 0; k < static_cast<int>(Keys().size()); ++k) {
            if (static_cast<int>(Keys()[k].group) == group)
              members.push_back(k);
          }
          step.key = members[choices->Pick(static_cast<int>(members.size()))];
        }
        found = !Avoided(run.situation, step);
      }
      if (!found)
        break;
      played->steps.push_back(step);
    } else {
      step = script.steps[i];
      if (Avoided(run.situation, step)) {
        outcome.result = Outcome::Result::kInvalid;
        return outcome;
      }
    }

    if (IsKey(step)) {
      const Key& key = Keys()[step.key];
      const int their_steps = run.theirs->document()->availableUndoSteps();
      run.PressBoth(key);
      run.situation.Pressed(key, run.Theirs().text, run.theirs->textCursor().position(),
                            run.theirs->document()->availableUndoSteps() - their_steps);
    } else {
      const QString before = run.Theirs().text;
      run.Write(step);
      if (run.Theirs().text != before)
        run.situation.Written();
    }
    difference = run.Compare();
    if (!difference.isEmpty()) {
      outcome.result = Outcome::Result::kDiffered;
      outcome.failed_step = i;
      outcome.difference = "after " + DescribeStep(step) + "\n" + difference;
      return outcome;
    }
  }
  return outcome;
}

Script Driver::Shrink(Script script) {
  int budget = 3000;
  auto differs = [&](Script& candidate) {
    if (budget-- <= 0)
      return false;
    const Outcome outcome = Replay(candidate);
    if (outcome.result != Outcome::Result::kDiffered)
      return false;
    candidate.steps.resize(outcome.failed_step + 1);
    return true;
  };
  Outcome first = Replay(script);
  if (first.result != Outcome::Result::kDiffered)
    return script;
  script.steps.resize(first.failed_step + 1);
  for (bool changed = true; changed && budget > 0;) {
    changed = false;
    for (int i = static_cast<int>(script.steps.size()) - 1; i >= 0; --i) {
      if (i >= static_cast<int>(script.steps.size()))
        continue;
      Script candidate = script;
      candidate.steps.erase(candidate.steps.begin() + i);
      if (differs(candidate)) {
        script = candidate;
        changed = true;
      }
    }
    // Shorter starting text, clipboard and written texts, one character at a time.
    auto shorten = [&](auto&& field) {
      for (int i = static_cast<int>(field(script).size()) - 1; i >= 0; --i) {
        if (i >= field(script).size())
          continue;
        Script candidate = script;
        // A surrogate pair goes whole.
        QString& text = field(candidate);
        int from = i;
        int width = 1;
        if (text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()) {
          from = i - 1;
          width = 2;
        } else if (text[i].isHighSurrogate() && i + 1 < text.size()) {
          width = 2;
        }
        text.remove(from, width);
        const QString start = BoxText(candidate.start);
        candidate.caret = WholePosition(start, std::min<int>(candidate.caret, start.size()));
        candidate.anchor = WholePosition(start, std::min<int>(candidate.anchor, start.size()));
        if (differs(candidate)) {
          script = candidate;
          changed = true;
        }
      }
    };
    shorten([](Script& s) -> QString& { return s.start; });
    shorten([](Script& s) -> QString& { return s.clipboard; });
    for (size_t k = 0; k < script.steps.size(); ++k) {
      if (!IsKey(script.steps[k]))
        shorten([k](Script& s) -> QString& { return s.steps[k].text; });
    }
    // The starting caret and anchor as near the start as they may be.
    for (int* position : {&script.anchor, &script.caret}) {
      while (*position > 0) {
        Script candidate = script;
        int& moved = position == &script.anchor ? candidate.anchor : candidate.caret;
        moved = WholePosition(BoxText(candidate.start), moved - 1);
        if (!differs(candidate))
          break;
        script = candidate;
        changed = true;
      }
    }
  }
  return script;
}

QString Driver::Describe(const Script& script) {
  QString out = "start " + Quoted(script.start) +
                QString(" caret %1 anchor %2").arg(script.caret).arg(script.anchor) +
                ", clipboard " + Quoted(script.clipboard) + "\nsteps:";
  for (const Step& step : script.steps)
    out += " " + DescribeStep(step);
  return out;
}

}  // namespace textbox_differential
