// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "text_box_differential.h"

#include <private/qdnd_p.h>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cstdio>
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
  key(Group::kSelectAll, "Shift+F10", Qt::Key_F10, shift);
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

// The context menu's entry a step chooses, by its name without the accelerator; empty for any
// other step.
QString MenuEntry(const Step& step) {
  if (step.kind != Step::Kind::kMouse ||
      (step.mouse != Mouse::kMenuByMouse && step.mouse != Mouse::kMenuByKey))
    return QString();
  static const char* const kEntries[] = {"Undo",  "Redo",   "Cut",       "Copy",
                                         "Paste", "Delete", "Select All"};
  return kEntries[step.amount % std::size(kEntries)];
}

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

  // Takes note of a mouse action: `edited` when it changed the text or made an undo step. A
  // context menu's entry counts as its key: "Paste" as a paste, "Undo" as an undo.
  void Moused(const Step& step, bool edited, int caret_after, int inserted_length) {
    typing_over_selection = false;
    if (!edited)
      return;
    const QString entry = MenuEntry(step);
    last_edit = entry == "Paste"  ? Edit::kPaste
                : entry == "Undo" ? Edit::kUndo
                : entry == "Redo" ? Edit::kRedo
                                  : Edit::kOther;
    last_edit_end = caret_after;
    if (last_edit == Edit::kPaste && std::min(caret, anchor) == 0)
      pasted_at_start = true;
    // A drop or a middle-click's paste at the very start is a paste there too.
    if ((step.mouse == Mouse::kDragAndDrop || step.mouse == Mouse::kMiddleClick) &&
        caret_after == inserted_length)
      pasted_at_start = true;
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
     [](const Situation& s, const Step& step, const Key* key) {
       return s.pasted_at_start &&
              ((key != nullptr && key->group == Group::kUndo) || MenuEntry(step) == "Undo");
     },
     nullptr},
    {"Shift+F10 opens the context menu at the caret",
     "the keyboard's usual other way to the context menu, for keyboards without a Menu key; "
     "QPlainTextEdit leaves the menu to the window system, which brings it for the Menu key only. "
     "Ours opens the same menu at the same place as for the Menu key (test_text_box's "
     "ShiftF10OpensTheMenuAtTheCaret); the sequences never press it",
     [](const Situation&, const Step&, const Key* key) {
       return key != nullptr && key->name == "Shift+F10";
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
      undo, redo, mouse, write;
};

Weights WeightsFor(Alphabet alphabet) {
  Weights w{20, 10, 12, 5, 2, 2, 20, 8, 12, 2, 6, 5, 3, 30, 4};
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

QString DescribePoint(QPoint p) {
  return QString("(%1,%2)").arg(p.x()).arg(p.y());
}

QString DescribeModifiers(Qt::KeyboardModifiers modifiers) {
  QString out;
  if (modifiers & Qt::ControlModifier)
    out += "Ctrl+";
  if (modifiers & Qt::ShiftModifier)
    out += "Shift+";
  return out;
}

QString DescribeMouse(const Step& step) {
  const QString mods = DescribeModifiers(step.modifiers);
  const QString at = DescribePoint(step.at);
  const QString to = DescribePoint(step.to);
  switch (step.mouse) {
    case Mouse::kClick:
      return mods + "Click" + at;
    case Mouse::kDoubleClick:
      return "DoubleClick" + at;
    case Mouse::kTripleClick:
      return "TripleClick" + at;
    case Mouse::kDrag:
      return mods + "Drag" + at + "->" + to;
    case Mouse::kDoubleClickDrag:
      return "DoubleClickDrag" + at + "->" + to;
    case Mouse::kDragAndDrop:
      return "DragAndDrop" + at + "->" + to + "," + mods + "Drop" + DescribePoint(step.drop);
    case Mouse::kWheel:
      return QString("Wheel%1@").arg(step.amount) + at;
    case Mouse::kWheelWhileSelecting:
      return "Press" + at + "->" + to + QString(",Wheel%1,").arg(step.amount) + "->" +
             DescribePoint(step.drop) + ",Release";
    case Mouse::kScrollBar:
      return QString("ScrollBarClick@%1").arg(step.amount);
    case Mouse::kMiddleClick:
      return "MiddleClick" + at;
    case Mouse::kMenuByMouse:
      return "RightClick" + at + QString(",MenuEntry%1").arg(step.amount);
    case Mouse::kMenuByKey:
      return QString("MenuKey,MenuEntry%1").arg(step.amount);
  }
  return QString();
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
    case Step::Kind::kMouse:
      return DescribeMouse(step);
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
  int first_line = 0;  // the scroll bar's value: the first display line in view
  QString selection;   // the X11 selection
  QString menu;        // the last context menu's entries and place, empty when none was opened
  bool operator==(const State&) const = default;
};

QString DescribeState(const State& s, bool with_undo) {
  QString out = QString("%1 caret %2 anchor %3").arg(Quoted(s.text)).arg(s.caret).arg(s.anchor);
  if (with_undo)
    out += QString(" undo %1 redo %2").arg(s.undo ? "yes" : "no", s.redo ? "yes" : "no");
  out += QString(" first line %1").arg(s.first_line);
  out += " clipboard " + Quoted(s.clipboard) + " selection " + Quoted(s.selection);
  if (!s.menu.isEmpty())
    out += " menu " + s.menu;
  return out;
}

void Press(QWidget* box, const Key& key) {
  if (key.text.isEmpty())
    QTest::keyClick(box, Qt::Key(key.code), key.modifiers);
  else
    QTest::sendKeyEvent(QTest::Click, box, Qt::Key(key.code), key.text, key.modifiers);
}

// ---- the mouse

// The events a window system delivers, sent straight to a box's viewport with growing times.
void SendMouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  static ulong time = 0;
  QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, buttons,
                    modifiers);
  event.setTimestamp(++time);
  QApplication::sendEvent(target, &event);
}

void PressLeft(QWidget* view, QPoint at, Qt::KeyboardModifiers modifiers) {
  SendMouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, modifiers);
}

// A move with the button held may start a drag. On a window system QDrag::exec then waits in an
// event loop of its own for the pointer: an Escape waiting in the queue cancels such a drag at
// once (the drag's own events are driven below, as on the offscreen platform, whose exec returns
// at once).
void MoveLeft(QWidget* view, QPoint to, Qt::KeyboardModifiers modifiers) {
  const bool drags_wait = QGuiApplication::platformName() != "offscreen";
  if (drags_wait) {
    QCoreApplication::postEvent(view,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  }
  SendMouse(view, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, modifiers);
  if (drags_wait)
    QCoreApplication::removePostedEvents(view, QEvent::KeyPress);
}

void ReleaseLeft(QWidget* view, QPoint at, Qt::KeyboardModifiers modifiers) {
  SendMouse(view, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, modifiers);
}

// A click; the second click of a double-click brings a double-click event after its press, as
// Qt 6 delivers it.
void ClickLeft(QWidget* view, QPoint at, Qt::KeyboardModifiers modifiers, bool second = false) {
  PressLeft(view, at, modifiers);
  if (second) {
    SendMouse(view, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton, modifiers);
  }
  ReleaseLeft(view, at, modifiers);
}

// A drag's moves: halfway first, then to the end.
void MoveThrough(QWidget* view, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers) {
  MoveLeft(view, (from + to) / 2, modifiers);
  MoveLeft(view, to, modifiers);
}

// QDropEvent::source() and the drop's default action are read from the drag manager's current
// drag, which it holds only while QDrag::exec runs. The offscreen platform's exec returns at
// once without a drop, so the test drives the drag's events directly (drag enter, drag move and
// drop, sent to the viewport) while it sets the manager's drag to the box's QDrag, as exec would
// have: the drop then knows its source and its action as in a real drag inside the box. The
// member is reached by an explicit instantiation, which C++ exempts from access checks.
using DragMember = QPointer<QDrag> QDragManager::*;
DragMember CurrentDragMember();
template <DragMember member>
struct CurrentDragAccess {
  friend DragMember CurrentDragMember() { return member; }
};
template struct CurrentDragAccess<&QDragManager::m_object>;

void DropDrag(QWidget* view, QDrag* drag, QPoint at, Qt::KeyboardModifiers modifiers) {
  QDragManager* manager = QDragManager::self();
  manager->*CurrentDragMember() = drag;
  const QMimeData* mime = drag->mimeData();
  const Qt::DropActions actions = drag->supportedActions();
  QDragEnterEvent enter(at, actions, mime, Qt::LeftButton, modifiers);
  QApplication::sendEvent(view, &enter);
  if (enter.isAccepted()) {
    QDragMoveEvent move(at, actions, mime, Qt::LeftButton, modifiers);
    QApplication::sendEvent(view, &move);
    if (move.isAccepted()) {
      QDropEvent drop(at, actions, mime, Qt::NoButton, modifiers);
      QApplication::sendEvent(view, &drop);
    } else {
      QDragLeaveEvent leave;
      QApplication::sendEvent(view, &leave);
    }
  }
  manager->*CurrentDragMember() = nullptr;
}

void Wheel(QWidget* view, QPoint at, int amount, Qt::MouseButtons buttons) {
  QWheelEvent wheel(QPointF(at), QPointF(view->mapToGlobal(at)), QPoint(), QPoint(0, amount),
                    buttons, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view, &wheel);
}

// The open context menu's entries, enabled or not, and its place from the box's top left; then
// the entry `entry` (counted without separators) is chosen as a click on it does: the menu closes,
// then the entry acts.
void ChooseFromMenu(QWidget* box, int entry, QString& described) {
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  if (menu == nullptr) {
    described = "no menu";
    return;
  }
  const QPoint place = menu->pos() - box->mapToGlobal(QPoint(0, 0));
  described = QString("at (%1,%2):").arg(place.x()).arg(place.y());
  QList<QAction*> entries;
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) {
      described += " |";
      continue;
    }
    described += " [" + action->text() + (action->isEnabled() ? "]" : " (off)]");
    entries.append(action);
  }
  menu->close();
  QAction* chosen = entries.value(entry % std::max<qsizetype>(1, entries.size()));
  if (chosen != nullptr && chosen->isEnabled())
    chosen->trigger();
}

void Act(QAbstractScrollArea* box, const Step& step, QString& menu) {
  QWidget* view = box->viewport();
  const Qt::KeyboardModifiers mods = step.modifiers;
  switch (step.mouse) {
    case Mouse::kClick:
      ClickLeft(view, step.at, mods);
      break;
    case Mouse::kDoubleClick:
      ClickLeft(view, step.at, Qt::NoModifier);
      ClickLeft(view, step.at, Qt::NoModifier, true);
      break;
    case Mouse::kTripleClick:
      ClickLeft(view, step.at, Qt::NoModifier);
      ClickLeft(view, step.at, Qt::NoModifier, true);
      ClickLeft(view, step.at, Qt::NoModifier);
      break;
    case Mouse::kDrag:
      PressLeft(view, step.at, mods);
      MoveThrough(view, step.at, step.to, mods);
      ReleaseLeft(view, step.to, mods);
      break;
    case Mouse::kDoubleClickDrag:
      ClickLeft(view, step.at, Qt::NoModifier);
      PressLeft(view, step.at, Qt::NoModifier);
      SendMouse(view, QEvent::MouseButtonDblClick, step.at, Qt::LeftButton, Qt::LeftButton,
                Qt::NoModifier);
      MoveThrough(view, step.at, step.to, Qt::NoModifier);
      ReleaseLeft(view, step.to, Qt::NoModifier);
      break;
    case Mouse::kDragAndDrop: {
      PressLeft(view, step.at, Qt::NoModifier);
      MoveThrough(view, step.at, step.to, Qt::NoModifier);
      const QList<QDrag*> drags = box->findChildren<QDrag*>();
      if (drags.isEmpty())
        ReleaseLeft(view, step.to, Qt::NoModifier);  // no drag began: a selection by the mouse
      else
        DropDrag(view, drags.last(), step.drop, mods);  // the drag's release is the drop
      break;
    }
    case Mouse::kWheel:
      Wheel(view, step.at, step.amount, Qt::NoButton);
      break;
    case Mouse::kWheelWhileSelecting:
      PressLeft(view, step.at, Qt::NoModifier);
      MoveLeft(view, step.to, Qt::NoModifier);
      Wheel(view, step.to, step.amount, Qt::LeftButton);
      MoveLeft(view, step.drop, Qt::NoModifier);
      ReleaseLeft(view, step.drop, Qt::NoModifier);
      break;
    case Mouse::kScrollBar: {
      QScrollBar* bar = box->verticalScrollBar();
      if (!bar->isVisible())
        break;
      const QPoint at(bar->width() / 2, step.amount % std::max(1, bar->height()));
      SendMouse(bar, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, {});
      SendMouse(bar, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, {});
      break;
    }
    case Mouse::kMiddleClick:
      SendMouse(view, QEvent::MouseButtonPress, step.at, Qt::MiddleButton, Qt::MiddleButton, {});
      SendMouse(view, QEvent::MouseButtonRelease, step.at, Qt::MiddleButton, Qt::NoButton, {});
      break;
    case Mouse::kMenuByMouse: {
      // On X11 and Wayland the menu opens on the press, and the release goes to the menu.
      SendMouse(view, QEvent::MouseButtonPress, step.at, Qt::RightButton, Qt::RightButton, {});
      QContextMenuEvent event(QContextMenuEvent::Mouse, step.at, view->mapToGlobal(step.at));
      QApplication::sendEvent(view, &event);
      ChooseFromMenu(box, step.amount, menu);
      break;
    }
    case Mouse::kMenuByKey: {
      // As QWidgetWindow turns the Menu key into a menu: at the middle of the focus widget's
      // cursor rectangle.
      const QPoint at = box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
      QContextMenuEvent event(QContextMenuEvent::Keyboard, at, box->mapToGlobal(at));
      QApplication::sendEvent(box, &event);
      ChooseFromMenu(box, step.amount, menu);
      break;
    }
  }
  // Menus closed and drags ended are deleted later; before the next step.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// ---- where the mouse goes

// What a mouse step is drawn from: the text in view in QPlainTextEdit, whose layout the points
// are computed from (the document's margin, the font's advances and line spacing).
struct View {
  QStringList lines;
  int first = 0;  // the first line in view
  QSize size;     // the viewport's
  QFont font;
  int selection_start = 0;
  int selection_end = 0;

  int Spacing() const { return std::max(1, QFontMetrics(font).lineSpacing()); }
  int LineTop(int line) const { return (first == 0 ? 4 : 0) + (line - first) * Spacing(); }
  int LineInView(Choices& c) const {
    return std::clamp(first + c.Pick(size.height() / Spacing() + 1), 0,
                      static_cast<int>(lines.size()) - 1);
  }
  // The left edge of a text position on its line.
  QPoint PointOf(int position) const {
    int line = 0;
    while (line + 1 < lines.size() && position > lines[line].size()) {
      position -= static_cast<int>(lines[line].size()) + 1;
      ++line;
    }
    const double x = 4 + QFontMetricsF(font).horizontalAdvance(lines[line].left(position));
    return QPoint(qRound(x), LineTop(line) + Spacing() / 2);
  }
};

// Mostly a character boundary of a line in view, give or take two pixels; sometimes past a line's
// end, in the top margin or the last pixels of the view, below the text, or (where `outside`)
// outside the view.
QPoint RandomPoint(Choices& c, const View& v, bool outside) {
  const int spacing = v.Spacing();
  const int last = static_cast<int>(v.lines.size()) - 1;
  auto inside = [&](QPoint p) {
    return QPoint(std::clamp(p.x(), 0, v.size.width() - 1),
                  std::clamp(p.y(), 0, v.size.height() - 1));
  };
  switch (c.Pick(10)) {
    case 0: {
      const int line = v.LineInView(c);
      const double end = 4 + QFontMetricsF(v.font).horizontalAdvance(v.lines[line]);
      return inside(QPoint(qRound(end) + 1 + c.Pick(60), v.LineTop(line) + c.Pick(spacing)));
    }
    case 1:
      return inside(QPoint(c.Pick(120), c.Pick(2) ? c.Pick(4) : v.size.height() - 1 - c.Pick(6)));
    case 2:
      return inside(QPoint(c.Pick(120), v.LineTop(last + 1) + c.Pick(30)));
    case 3:
      if (outside) {
        return QPoint(c.Pick(120) - 10, c.Pick(2) ? -1 - c.Pick(30) : v.size.height() + c.Pick(30));
      }
      [[fallthrough]];
    default: {
      const int line = v.LineInView(c);
      const QString& text = v.lines[line];
      const int column = WholePosition(text, c.Pick(static_cast<int>(text.size()) + 1));
      const double x = 4 + QFontMetricsF(v.font).horizontalAdvance(text.left(column));
      return inside(QPoint(qRound(x) + c.Pick(5) - 2, v.LineTop(line) + c.Pick(spacing)));
    }
  }
}

Step RandomMouseStep(Choices& c, const View& v) {
  static const Qt::KeyboardModifiers kModifiers[] = {
      Qt::NoModifier,    Qt::NoModifier,      Qt::NoModifier,
      Qt::ShiftModifier, Qt::ControlModifier, Qt::ControlModifier | Qt::ShiftModifier};
  Step step;
  step.kind = Step::Kind::kMouse;
  step.mouse = static_cast<Mouse>(c.Pick(static_cast<int>(Mouse::kMenuByKey) + 1));
  step.modifiers = kModifiers[c.Pick(static_cast<int>(std::size(kModifiers)))];
  step.at = RandomPoint(c, v, false);
  const int distance = QApplication::startDragDistance();
  // Just short of, at and just past the drag distance, or far.
  const auto near = [&] {
    const int d = distance - 1 + c.Pick(4);
    const int across = c.Pick(d + 1);
    return QPoint(c.Pick(2) ? across : -across, c.Pick(2) ? d - across : across - d);
  };
  switch (step.mouse) {
    case Mouse::kDrag:
    case Mouse::kDoubleClickDrag:
      step.to = c.Pick(3) == 0 ? step.at + near() : RandomPoint(c, v, true);
      break;
    case Mouse::kDragAndDrop:
      if (v.selection_start < v.selection_end) {
        // On the selection or on one of its edges, the pointer a pixel either side or right on it.
        const int length = v.selection_end - v.selection_start;
        const int position = c.Pick(2) ? v.selection_start + c.Pick(length + 1)
                                       : (c.Pick(2) ? v.selection_start : v.selection_end);
        step.at = v.PointOf(position) + QPoint(c.Pick(3) - 1, c.Pick(5) - 2);
      }
      step.to = c.Pick(2) ? step.at + near() : RandomPoint(c, v, false);
      step.drop = c.Pick(4) == 0 ? step.at + QPoint(c.Pick(9) - 4, 0) : RandomPoint(c, v, false);
      step.modifiers = c.Pick(3) == 0 ? Qt::ControlModifier : Qt::NoModifier;
      break;
    case Mouse::kWheel:
    case Mouse::kWheelWhileSelecting:
      step.amount = (c.Pick(2) ? 120 : -120) * (1 + c.Pick(2));
      step.to = RandomPoint(c, v, true);
      step.drop = RandomPoint(c, v, true);
      break;
    case Mouse::kScrollBar:
      step.amount = c.Pick(std::max(1, v.size.height()));
      break;
    case Mouse::kMenuByMouse:
    case Mouse::kMenuByKey:
      step.amount = c.Pick(7);
      break;
    default:
      break;
  }
  return step;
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

// TARVELON_TEXTBOX_TRACE set: every step and both boxes after it are printed (for replaying one
// seed by hand).
static bool Tracing() {
  static const bool tracing = qEnvironmentVariableIsSet("TARVELON_TEXTBOX_TRACE");
  return tracing;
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
  QString ours_selection;
  QString theirs_selection;
  QString ours_menu;
  QString theirs_menu;
  Situation situation;

  // Each box sees its own clipboard and X11 selection: a copy in one box never reaches the
  // other's paste.
  template <typename Act>
  void Both(Act&& act) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const bool selection = clipboard->supportsSelection();
    auto in = [&](QAbstractScrollArea* box, QString& copied, QString& selected, QString& menu) {
      clipboard->setText(copied);
      if (selection)
        clipboard->setText(selected, QClipboard::Selection);
      menu.clear();
      act(box, menu);
      copied = clipboard->text();
      if (selection)
        selected = clipboard->text(QClipboard::Selection);
    };
    in(ours, ours_clipboard, ours_selection, ours_menu);
    in(theirs, theirs_clipboard, theirs_selection, theirs_menu);
  }

  void PressBoth(const Key& key) {
    Both([&](QAbstractScrollArea* box, QString&) { Press(box, key); });
  }

  State Ours() const {
    return {ours->PlainText(),
            static_cast<int>(ours->CaretPosition()),
            static_cast<int>(ours->AnchorPosition()),
            ours->IsUndoAvailable(),
            ours->IsRedoAvailable(),
            ours_clipboard,
            ours->verticalScrollBar()->value(),
            ours_selection,
            ours_menu};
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
            theirs_clipboard,
            theirs->verticalScrollBar()->value(),
            theirs_selection,
            theirs_menu};
  }

  // The program writes `wanted` (line breaks as it gives them) into both boxes: ours by
  // SetText or AppendText, the other by setPlainText, which clears its undo history, with its
  // caret and anchor placed by our box's rule and its view scrolled as ours. An equal text is no
  // write at all.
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
    // setPlainText scrolls to the top; a program's write in ours leaves the view where it was.
    theirs->verticalScrollBar()->setValue(ours->verticalScrollBar()->value());
  }

  // Empty when both boxes agree.
  QString Compare() const {
    const State a = Ours();
    const State b = Theirs();
    const bool undo = !UndoStateUnchecked(situation);
    QString text_crlf = b.text;
    text_crlf.replace(u'\n', QStringLiteral("\r\n"));
    const bool same = a.text == b.text && a.caret == b.caret && a.anchor == b.anchor &&
                      a.clipboard == b.clipboard && a.first_line == b.first_line &&
                      a.selection == b.selection && a.menu == b.menu &&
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
  script.selection = RandomText(choices, alphabet_, 6, true);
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
  run.ours_selection = run.theirs_selection = script.selection;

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
                         w.clipboard, w.undo,  w.redo,   w.mouse,       w.write};
  const int mouse_group = static_cast<int>(std::size(weights)) - 2;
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
        if (group == mouse_group) {
          View view;
          view.lines = run.situation.text.split(u'\n');
          view.first = run.theirs->verticalScrollBar()->value();
          view.size = run.theirs->viewport()->size();
          view.font = run.theirs->font();
          view.selection_start = std::min(run.situation.caret, run.situation.anchor);
          view.selection_end = std::max(run.situation.caret, run.situation.anchor);
          step = RandomMouseStep(*choices, view);
        } else if (group == static_cast<int>(std::size(weights)) - 1) {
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

    if (step.kind == Step::Kind::kMouse) {
      const QString before = run.Theirs().text;
      const int their_steps = run.theirs->document()->availableUndoSteps();
      const int inserted_length = step.mouse == Mouse::kMiddleClick
                                      ? static_cast<int>(BoxText(run.theirs_selection).size())
                                      : std::abs(run.situation.caret - run.situation.anchor);
      run.Both([&](QAbstractScrollArea* box, QString& menu) { Act(box, step, menu); });
      run.situation.Moused(step,
                           run.Theirs().text != before ||
                               run.theirs->document()->availableUndoSteps() != their_steps,
                           run.theirs->textCursor().position(), inserted_length);
    } else if (IsKey(step)) {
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
    if (Tracing()) {
      std::fprintf(stderr, "%s\n  ours:   %s\n  theirs: %s\n", qPrintable(DescribeStep(step)),
                   qPrintable(DescribeState(run.Ours(), true)),
                   qPrintable(DescribeState(run.Theirs(), true)));
    }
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
    shorten([](Script& s) -> QString& { return s.selection; });
    for (size_t k = 0; k < script.steps.size(); ++k) {
      if (!IsKey(script.steps[k]) && script.steps[k].kind != Step::Kind::kMouse)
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
                ", clipboard " + Quoted(script.clipboard) + ", selection " +
                Quoted(script.selection) + "\nsteps:";
  for (const Step& step : script.steps)
    out += " " + DescribeStep(step);
  return out;
}

Step Driver::KeyStep(const QString& name) {
  Step step;
  for (int k = 0; k < static_cast<int>(Keys().size()); ++k) {
    if (Keys()[k].name == name)
      step.key = k;
  }
  return step;
}

std::vector<Step> Driver::Typing(const QString& text) {
  std::vector<Step> steps;
  for (QChar c : text)
    steps.push_back(KeyStep(QString('"') + c + '"'));
  return steps;
}

QPoint Driver::PointAt(const QString& text, int position) {
  View view;
  view.lines = text.split(u'\n');
  view.font = ui::TMemo().font();
  return view.PointOf(position);
}

}  // namespace textbox_differential
