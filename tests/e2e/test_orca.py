#!/usr/bin/python3

# SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""What a screen reader says of the program, step by step, driven by the keyboard alone.

Usage: test_orca.py PROGRAM

Copies PROGRAM into a fresh program folder and starts it on a private Xvfb with a session bus and
the accessibility bus, with Debian's Orca reading it and speech-dispatcher writing down whatever
Orca says (speech.py). Then goes through the window as a person who cannot see it would: Tab
round the controls, typing numbers and reading them back by character, word and line, Enter and
the result it announces, a number out of range and its message box, the points-per-page box
stepped and typed into, the button, the chart through Orca's flat review, and last the words of
the points-per-page box. A step is one key, one key with Ctrl held, or text typed a key at a time,
and each key waits until Orca has said what the key before brought, each step until Orca is quiet
again: a key that comes sooner makes Orca cut short what it was saying, or not say it at all. What
Orca said is read from its debug log (speech.py). Each step checks the words that matter in it,
robust to Orca's own wording; a step that fails does not stop the others, unless the program
stopped answering. Last, speech-dispatcher's module must have been given Orca's texts in Orca's
order. Prints a table of every step and what Orca said, and exits 0 when every step held, 1
otherwise. Orca speaks English here (the C locale); the program's names are Russian.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # leave no cache beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from chart_pixels import walk  # noqa: E402
from speech import ScreenReader  # noqa: E402
from xdesk import POLL, Desktop, Failure, end_on_signals, progress, wait_until  # noqa: E402

try:
    from Xlib import X
except ImportError:
    raise SystemExit("python3-xlib is missing: apt-get install python3-xlib") from None

CAPTION = "Tarvelon ver. 0.1"
BOX_TITLE = "Tarvelon"
CHART_TITLE = "График распределения номеров рулетки"
# How long a step may take to be heard; a step that is not heard by then has failed. Generous
# on purpose, for a loaded machine: it bounds a failure, a step that is heard goes on at once.
STEP_WAIT = 12.0
# How long the program may take to answer a question on the accessibility bus while it is well.
ANSWER_WAIT_MS = 3000


def result(numbers):
    """What the chart's description says first of a walk of `numbers`: the count and the last
    balance, as the announcement after a rebuild says them."""
    points = walk(numbers)
    return f"Номеров на графике: {len(points)}; последний баланс: {points[-1][1]}"


# --- what a step must have said ------------------------------------------------------------------

def words(*expected):
    """Every one of `expected` stands somewhere in what was said."""

    def check(said):
        spoken = " ".join(said)
        missing = [word for word in expected if word not in spoken]
        return f"missing {missing}" if missing else None

    return check


def alone(text):
    """One of the texts said is `text` by itself, save for Orca's closing full stop and spaces:
    a character or a word read back."""

    def check(said):
        if any(s.strip(" .") == text for s in said):
            return None
        return f"no text {text!r} by itself"

    return check


def not_said(text):
    """No text said holds `text`."""

    def check(said):
        return f"{text!r} was said" if any(text in s for s in said) else None

    return check


def announced(numbers, after=None, once=True):
    """The result of a walk of `numbers` was announced: the count and the last balance and no
    more of the chart's description; with `once`, exactly one announcement; with `after`, the
    announcement comes after the last text holding `after` (the control's own echo)."""
    expected = result(numbers)

    def check(said):
        at = [i for i, s in enumerate(said) if "Номеров на графике" in s]
        if not at:
            return f"no announcement (expected {expected!r})"
        if once and len(at) != 1:
            return f"{len(at)} announcements, expected one"
        last = said[at[-1]]
        # Orca puts the role's word before the text and a full stop after it.
        if not last.rstrip(" .").endswith(expected):
            return f"announced {last!r}, expected {expected!r} and no more"
        if after is not None:
            echoes = [i for i, s in enumerate(said) if after in s and i not in at]
            if not echoes or echoes[-1] > at[-1]:
                return f"the announcement did not come after {after!r}"
        return None

    return check


class Step:
    """One thing a person does, and what Orca must say for it: every check holds for the texts
    said from the action until a moment of quiet."""

    def __init__(self, name, action, *checks):
        self.name = name
        self.action = action
        self.checks = checks
        self.said = []
        self.outcome = "not run"

    def problems(self, said):
        return [problem for problem in (check(said) for check in self.checks) if problem]


# --- the program on the desktop ------------------------------------------------------------------

class Program:
    """The program's window on the desktop, reached by the keyboard and by its window as a window
    manager would; there is none on this desktop. `reader` is the screen reader listening."""

    def __init__(self, desk, process, reader):
        self.desk = desk
        self.process = process
        self.reader = reader
        self.window = desk.window(CAPTION)

    def key(self, name):
        """Presses one key, or one key with Orca's own modifier (Insert+...)."""
        return lambda: self.desk.key(name)

    def _await_texts(self, mark, count):
        """Waits until Orca said at least `count` texts since `mark`, for STEP_WAIT at most; the
        step's checks tell whether they were the right ones."""
        deadline = time.monotonic() + STEP_WAIT
        while len(self.reader.said_since(mark)) < count and time.monotonic() < deadline:
            time.sleep(POLL)

    def chord(self, modifier, key):
        """Presses `key` with `modifier` held until Orca has said something of the key, as a
        person holds Ctrl for a moment. xdotool's own chord lets go of the modifier at once, often
        before the program has moved the caret; Orca tells a word from a character by the keys
        held when the caret moves, and would read a character."""

        def act():
            mark = self.reader.mark()
            self.desk.xdotool("keydown", modifier)
            try:
                self.desk.key(key)
                # The modifier's own echo, then what the key brought.
                self._await_texts(mark, 2)
            finally:
                self.desk.xdotool("keyup", modifier)

        return act

    def type(self, text):
        """Types `text` a key at a time, each key once Orca has said what the key before brought:
        its echo, and after a space also the word the space ends. Orca says that word only while
        the space is the last key it was told of; a key that came sooner would leave it unsaid."""

        def act():
            for character in text:
                mark = self.reader.mark()
                self.desk.xdotool("type", character)
                self._await_texts(mark, 2 if character == " " else 1)

        return act

    def focus_window(self):
        """Gives the main window the input focus, as a window manager does when the window is
        opened or a dialog of it closes."""
        self.window.set_input_focus(X.RevertToParent, X.CurrentTime)
        self.desk.x.sync()

    def message_boxes(self):
        return [w for w in self.desk.windows(BOX_TITLE)
                if self.desk.is_dialog(w) and self.desk.owner_pid(w) == self.process.pid]

    def press_in_box(self, key):
        """Presses `key` in the message box that is up, and waits for the box to close."""

        def act():
            wait_until(lambda: self.message_boxes(), "a message box")
            self.desk.key(key)
            wait_until(lambda: not self.message_boxes(), "the message box to close")

        return act

    def bus_name(self):
        """The program's connection on the accessibility bus."""
        bus = self.desk.accessibility_bus
        for name in self.desk.bus_call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus.ListNames") or []:
            if name.startswith(":"):
                pid = self.desk.bus_call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                         "org.freedesktop.DBus.GetConnectionUnixProcessID",
                                         "string:" + name)
                if pid and int(pid[0]) == self.process.pid:
                    return name
        return None

    def answers(self):
        """Whether the program still answers a screen reader's question: a hung program does
        not, though its window stays."""
        name = self.bus_name()
        if name is None or self.process.poll() is not None:
            return False
        done = subprocess.run(
            ["dbus-send", "--bus=" + self.desk.accessibility_bus, "--print-reply",
             f"--reply-timeout={ANSWER_WAIT_MS}", "--dest=" + name,
             "/org/a11y/atspi/accessible/root", "org.freedesktop.DBus.Properties.Get",
             "string:org.a11y.atspi.Accessible", "string:Name"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=self.desk._environment(),
            timeout=ANSWER_WAIT_MS / 1000 + 5, check=False)
        return done.returncode == 0


def steps(app):
    """The whole way through the window, in order. The program starts on an empty list with 100
    points per page; the focus starts on the button."""
    first = [5, 12, 8]
    second = first + [29]  # 37 is refused, and removed from the list
    return [
        Step("the window gets the focus", app.focus_window,
             words(CAPTION, "frame", "Показать график", "push button")),
        # Tab goes round the button, the number box and the spin box; never into the chart.
        Step("Tab: the number box", app.key("Tab"), words("Номера", "text"),
             not_said(CHART_TITLE)),
        Step("Tab: the spin box", app.key("Tab"),
             words("Точек на странице", "spin button", "100"), not_said(CHART_TITLE)),
        Step("Tab: the button", app.key("Tab"), words("Показать график", "push button"),
             not_said(CHART_TITLE)),
        Step("Tab: the number box again", app.key("Tab"), words("Номера"),
             not_said(CHART_TITLE)),
        # Echo by key says each character, echo by word the number a space ends.
        Step("type 5 12 8", app.type("5 12 8"), alone("5"), alone("12"), alone("8")),
        Step("Enter", app.key("Return"), announced(first, after="space")),
        Step("type 29", app.type("29"), alone("2"), alone("9")),
        Step("Left: the character", app.key("Left"), alone("9")),
        Step("Ctrl+Left: the word", app.chord("ctrl", "Left"), alone("29")),
        Step("Ctrl+Home: the line", app.chord("ctrl", "Home"), alone("5 12 8 29")),
        Step("KP_Up: the line in flat review", app.key("KP_Up"), alone("5 12 8 29")),
        Step("KP_Enter: where am I", app.key("KP_Enter"), words("Номера", "text", "5 12 8 29")),
        Step("Ctrl+End: the line", app.chord("ctrl", "End"), alone("5 12 8 29")),
        Step("type 37 after a space", app.type(" 37"), alone("29"), alone("3"), alone("7")),
        Step("Enter: the message box", app.key("Return"),
             words("Числа должны быть в диапазоне [1, 36]!", "OK", "push button")),
        Step("Return on OK: the box closes", app.press_in_box("Return"), announced(second)),
        # The focused number box is read with its line, the last character too.
        Step("the window back, as a window manager gives it", app.focus_window,
             words("Номера"), alone("5 12 8 29")),
        Step("Tab: the spin box", app.key("Tab"), words("Точек на странице", "100")),
        Step("Up: the next step", app.key("Up"), words("200"), announced(second, after="200")),
        Step("Ctrl+A: the value selected", app.chord("ctrl", "a"), words("selected")),
        Step("type 300", app.type("300"), words("300"), announced(second, once=False)),
        Step("Tab: the button", app.key("Tab"), words("Показать график")),
        Step("Space: the button pressed", app.key("space"), announced(second, after="space")),
        Step("Insert+KP_Home: the chart in flat review", app.key("Insert+KP_Home"),
             words(CHART_TITLE)),
        Step("Insert+KP_Begin: the chart described", app.key("Insert+KP_Begin"),
             words(CHART_TITLE, "chart", result(second), "по горизонтали видно от 0 до 300")),
        Step("KP_Subtract: flat review left", app.key("KP_Subtract"), words("Leaving flat review")),
        # Last, since today they can hang the program: the words of the spin box.
        # On the way the number box is read with its line, without a space after its end now.
        Step("Tab: the number box with its line", app.key("Tab"), words("Номера", "5 12 8 29")),
        Step("Tab: the spin box again", app.key("Tab"), words("Точек на странице", "300")),
        # Tab selects the spin box's value; End leaves the caret after it.
        Step("End in the spin box: the value unselected", app.key("End"), words("unselected")),
        Step("Ctrl+Left in the spin box: the word", app.chord("ctrl", "Left"), alone("300")),
        Step("Ctrl+Right in the spin box: the word", app.chord("ctrl", "Right"), alone("300")),
        Step("Home in the spin box: the character", app.key("Home"), alone("3")),
    ]


def go_through(app, reader, all_steps):
    """Runs the steps in order. A step not heard as it should be is marked and the next one
    follows, unless the program stopped answering or Orca ended: then the rest are left."""
    for index, step in enumerate(all_steps):
        mark = reader.mark()
        try:
            step.action()
            _, step.said = reader.listen(mark, lambda said: not step.problems(said), STEP_WAIT)
            problems = step.problems(step.said)
        except Failure as failure:
            step.said = reader.said_since(mark)
            problems = [str(failure)]
        step.outcome = "ok" if not problems else "FAIL: " + "; ".join(problems)
        progress(f"{step.name}: {step.outcome}")
        if not problems:
            continue
        stop = None
        if reader.orca.poll() is not None:
            stop = f"Orca ended with code {reader.orca.returncode}"
        elif not app.answers():
            stop = "the program stopped answering"
        if stop:
            step.outcome += "; " + stop
            for rest in all_steps[index + 1:]:
                rest.outcome = "not run: " + stop
            return


def delivery(reader):
    """The last check, as a step of its own: speech-dispatcher's module was given what Orca said,
    in Orca's order, up to Orca's last text."""
    step = Step("the words reached speech-dispatcher's module", None)
    problem = reader.delivery_problems()
    recorded = reader.recorded()
    step.said = [f"{len(recorded)} texts of Orca's {len(reader.utterances())}, the last "
                 f"{recorded[-1] if recorded else None!r}"]
    step.outcome = "ok" if problem is None else "FAIL: " + problem
    progress(f"{step.name}: {step.outcome}")
    return step


def print_table(all_steps):
    width = max(len(step.name) for step in all_steps)
    print("\nWhat Orca said at each step:")
    for step in all_steps:
        said = " | ".join(step.said) if step.said else "(nothing)"
        print(f"  {step.name:<{width}}  {said}")
        if step.outcome != "ok":
            print(f"  {'':<{width}}  -> {step.outcome}")
    print(flush=True)


def keep_for_the_reader(desk, reader, app_log):
    """Leaves the screen and Orca's debug log beside the test, and prints the output of the
    program, of Orca and, when nothing was said at all, of speech-dispatcher."""
    shot = os.path.abspath("orca-failure.png")
    desk.grab(0, 0, desk.width, desk.height).save_png(shot)
    print(f"screen at the end: {shot}")
    if os.path.exists(reader.debug_log):
        debug_log = os.path.abspath("orca-debug.out")
        shutil.copyfile(reader.debug_log, debug_log)
        print(f"Orca's debug log: {debug_log}")
    outputs = [("the program", app_log), ("Orca", reader.orca_log)]
    if not reader.recorded():
        outputs.append(("speech-dispatcher", reader.speech_dispatcher_log))
    for whose, path in outputs:
        if os.path.exists(path):
            with open(path, errors="replace") as log:
                output = log.read().strip()
            if output:
                print(f"--- output of {whose}:\n{output}")


def run(program, desk, elsewhere, reader_folder):
    """Returns the steps that failed, or raises Failure when the program or Orca could not be
    brought up."""
    reader = ScreenReader(desk, reader_folder)
    process = desk.start(program, cwd=elsewhere)
    app = Program(desk, process, reader)
    progress(f"the window {CAPTION!r} is up")
    wait_until(lambda: process.pid in desk.bus_clients(desk.accessibility_bus),
               "the program on the accessibility bus")
    try:
        reader.start()
    except Failure:
        keep_for_the_reader(desk, reader, process.log_path)
        raise
    all_steps = steps(app)
    go_through(app, reader, all_steps)
    all_steps.append(delivery(reader))
    print_table(all_steps)
    failed = [step for step in all_steps if step.outcome != "ok"]
    if failed:
        keep_for_the_reader(desk, reader, process.log_path)
    return failed


def main():
    end_on_signals()
    if len(sys.argv) != 2 or not os.path.isfile(sys.argv[1]):
        sys.exit("usage: test_orca.py PROGRAM")
    folder = tempfile.mkdtemp(prefix="tarvelon-orca-")
    elsewhere = tempfile.mkdtemp(prefix="tarvelon-orca-cwd-")
    reader_folder = tempfile.mkdtemp(prefix="tarvelon-orca-reader-")
    program = shutil.copy2(sys.argv[1], os.path.join(folder, "tarvelon"))
    failed = None
    try:
        with Desktop(session_bus=True) as desk:
            progress(f"Xvfb on {desk.name}, session bus {desk.bus_address}")
            failed = run(program, desk, elsewhere, os.path.join(reader_folder, "run"))
    except Failure as failure:
        print(f"FAIL: {failure}")
        return 1
    finally:
        for made in (folder, elsewhere, reader_folder):
            shutil.rmtree(made, ignore_errors=True)
    if failed:
        print(f"FAIL: {len(failed)} steps not heard as they should be: "
              + ", ".join(step.name for step in failed))
        return 1
    progress("Orca heard every step as it should")
    return 0


if __name__ == "__main__":
    sys.exit(main())
