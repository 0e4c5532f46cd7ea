#!/usr/bin/python3

# SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""End-to-end run of the hard ways the program can end, and of what its saves leave on the disk.

Usage: test_abrupt_end.py [--wayland] PROGRAM

Each case copies PROGRAM into a fresh program folder, starts it on a private Xvfb with the xcb
platform, types into the number box as a person would and ends it without a close of its window:
SIGKILL a while after Enter or after a pause in the typing, SIGTERM and SIGHUP at once (back to
back, and while the program is stopped so that both arrive together), or the X server killed
under it a moment after the last key. The files must then hold everything typed, byte for byte,
with no temporary file left, and a file whose bytes had no reason to change must not have been
written at all (same inode, same modification time). The next start, on a fresh desktop, must
show the saved walk on the screen, and neither its start nor its close may write a file whose
bytes stay the same; a start on stored files it shows as they are writes nothing at all. One
case runs the first start under strace and checks from the system calls that every file is
synced before it is renamed over the old one and its folder after the rename, and that the
parent of a new folder is synced once the folder is made.

With --wayland the program runs on a headless sway as an unprivileged user, and the compositor is
killed under it a moment after the last key typed through wtype.
Exits 0 when every check held, 1 otherwise.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # leave no cache beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import test_e2e  # noqa: E402
import test_wayland  # noqa: E402
import wdesk  # noqa: E402
import xdesk  # noqa: E402
from test_e2e import MEMO, expect_saved_state, read, store  # noqa: E402
from xdesk import Failure, end_on_signals, progress, run_on_desktop, wait_until  # noqa: E402

POINTS_PER_PAGE = 100  # the default, and what every stored settings.dat here holds
SETTINGS = "settings.dat"
MEMO_FILE = os.path.join("System", "Numbers_Memo.txt")
# How long a start on files it shows as they are is watched for a save before its close: longer
# than the second after which a start saves files that differ from what it shows.
QUIET_WATCH = 2.5
# The waits before a hard end: long after Enter, which saves at once; long after the last key,
# when the pause's save is done; and a moment after the last key, when the program has the keys
# but the pause's save is still to come.
AFTER_ENTER = 2.0
AFTER_PAUSE = 3.0
KEYS_ARRIVED = 0.3
TRACED_CALLS = "fsync,fdatasync,renameat,renameat2,rename,mkdir,mkdirat,openat"


def numbers_of(text):
    return [int(word) for word in text.split()]


class Paths:
    """One case's folders: the program folder, the working directory the program starts in, and
    a folder of the test's own beside them (for a trace)."""

    def __init__(self, program):
        self.base = tempfile.mkdtemp(prefix="tarvelon-abrupt-")
        os.chmod(self.base, 0o755)  # an unprivileged program passes through to its folders
        self.folder = os.path.join(self.base, "program")
        self.elsewhere = os.path.join(self.base, "cwd")
        self.own = os.path.join(self.base, "test")
        for path in (self.folder, self.elsewhere, self.own):
            os.mkdir(path)
        self.program = shutil.copy2(program, os.path.join(self.folder, "tarvelon"))
        self.trace = os.path.join(self.own, "trace")

    def remove(self):
        shutil.rmtree(self.base, ignore_errors=True)


# --- the files as the disk holds them ---------------------------------------------------------

def stamps(folder):
    """Each stored file, and the System folder, as (content, inode, modification time): a
    file's content is its bytes, a folder's the names and inodes of its entries. A folder whose
    entries stay the same keeps its time only when nothing was created or removed in it
    meanwhile, a temporary file neither."""
    found = {}
    for name in (SETTINGS, MEMO_FILE, "System"):
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            continue
        info = os.stat(path)
        if os.path.isdir(path):
            content = sorted((entry.name, entry.inode()) for entry in os.scandir(path))
        else:
            content = read(path)
        found[name] = (content, info.st_ino, info.st_mtime_ns)
    return found


def expect_unwritten(before, after, when):
    """Fails for a file (or the System folder) whose content is the same `after` as `before`
    but which was written anyway: a new inode or a new modification time."""
    for name, (content, inode, mtime) in before.items():
        if name in after and after[name][0] == content and after[name][1:] != (inode, mtime):
            raise Failure(f"{name} was written {when} though its content stayed the same: inode "
                          f"{inode} -> {after[name][1]}, mtime {mtime} -> {after[name][2]}")


def expect_no_temporary_files(folder):
    left = [os.path.relpath(os.path.join(d, f), folder)
            for d, _, files in os.walk(folder) for f in files if f.endswith(".tmp")]
    if left:
        raise Failure(f"temporary files were left behind: {left}")


def expect_saved(paths, memo_text, when):
    expect_saved_state(paths.folder, memo_text, POINTS_PER_PAGE, paths.elsewhere)
    expect_no_temporary_files(paths.folder)
    progress(f"the files hold {memo_text!r} and {POINTS_PER_PAGE} points per page {when}")


# --- the hard ends ------------------------------------------------------------------------------

def wait_for_end(app, what):
    wait_until(lambda: app.process.poll() is not None, f"the program to end after {what}")
    progress(f"the program ended with code {app.process.returncode} after {what}")


def type_at_end(app, text):
    """Clicks into the number box, goes to the end of the text and types `text`."""
    app.click(MEMO)
    app.desk.key("ctrl+End")
    app.desk.type(text)


def killed_after_enter(app, _paths):
    """The first start: "5 12 7" and Enter, then SIGKILL a while later. Enter saves at once."""
    app.click(MEMO)
    app.desk.type("5 12 7")
    app.desk.key("Return")
    time.sleep(AFTER_ENTER)
    app.process.kill()
    wait_for_end(app, f"SIGKILL {AFTER_ENTER} s after Enter")


def killed_after_pause(app, _paths):
    """Numbers typed at the end of a stored list without Enter, then SIGKILL a while after the
    last key: a pause in the typing saves."""
    type_at_end(app, " 30 31")
    time.sleep(AFTER_PAUSE)
    app.process.kill()
    wait_for_end(app, f"SIGKILL {AFTER_PAUSE} s after the last key")


def end_signals(stopped):
    """SIGTERM and SIGHUP together, as a service manager sends them, a moment after the last key
    and before the pause's save. With `stopped` the program is stopped meanwhile, so that both
    are pending when it goes on and arrive at once."""

    def end(app, paths):
        memo = os.path.join(paths.folder, MEMO_FILE)
        stored = read(memo)
        type_at_end(app, " 30 31")
        time.sleep(KEYS_ARRIVED)
        if read(memo) != stored:
            raise Failure(f"{MEMO_FILE} changed to {read(memo)!r} before the pause was over: "
                          "a save after the signals could not be told from it")
        pid = app.process.pid
        if stopped:
            os.kill(pid, signal.SIGSTOP)
            wait_until(lambda: process_state(pid) == "T", "the program to stop")
        os.kill(pid, signal.SIGTERM)
        os.kill(pid, signal.SIGHUP)
        if stopped:
            os.kill(pid, signal.SIGCONT)
        wait_for_end(app, "SIGTERM and SIGHUP" + (" while stopped" if stopped else ""))

    return end


def process_state(pid):
    with open(f"/proc/{pid}/stat") as f:
        return f.read().rsplit(")", 1)[1].split()[0]


def display_killed(app, _paths):
    """Numbers typed at the end of a stored list without Enter, then the display server killed
    under the program a moment after the last key, before the pause's save."""
    type_at_end(app, " 8 10 12")
    time.sleep(KEYS_ARRIVED)
    app.desk.kill_display()
    wait_for_end(app, "the display server was killed")


# --- the saves' system calls --------------------------------------------------------------------

def traced(paths):
    """strace, following every thread, writing the traced calls with the paths of their
    descriptors to the case's trace file; a Failure when it is missing or may not trace."""
    if shutil.which("strace") is None:
        raise Failure("strace is missing: apt-get install strace")
    probe = subprocess.run(["strace", "-o", os.devnull, "true"], stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=xdesk.PATIENCE)
    if probe.returncode != 0:
        raise Failure("strace may not trace a program here (ptrace refused?): "
                      + probe.stderr.decode(errors="replace").strip())
    return ["strace", "-f", "-y", "-s", "4096", "-o", paths.trace, "-e", "trace=" + TRACED_CALLS]


CALL = re.compile(r"^(\d+) +(\w+)\((.*)\) += (-?\d+)(?:<(.*)>)?")
ARGUMENT = re.compile(r'\s*("(?:[^"\\]|\\.)*"|[^,]*)\s*(?:,|$)')
DESCRIPTOR = re.compile(r"^(?:-?\d+|AT_FDCWD)<(.*)>$")


def trace_calls(path):
    """The successful calls of a trace written by strace -f -y, in the order they returned:
    dicts with the call's name, its arguments (strings unquoted, descriptors as (number, path)),
    its result and, for a descriptor returned, the descriptor's path. A call another thread
    interrupted ("<unfinished ...>") is joined with its "<... resumed>" rest."""
    pending, calls = {}, []
    with open(path, errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            unfinished = re.match(r"^(\d+) +(.*) <unfinished \.\.\.>$", line)
            if unfinished:
                pending[unfinished.group(1)] = unfinished.group(2)
                continue
            resumed = re.match(r"^(\d+) +<\.\.\. \w+ resumed>(.*)$", line)
            if resumed and resumed.group(1) in pending:
                line = f"{resumed.group(1)} {pending.pop(resumed.group(1))}{resumed.group(2)}"
            found = CALL.match(line)
            if not found or int(found.group(4)) < 0:
                continue
            arguments = []
            for word in ARGUMENT.findall(found.group(3))[:-1] if found.group(3) else []:
                descriptor = DESCRIPTOR.match(word)
                if word.startswith('"'):
                    arguments.append(word[1:-1])
                elif descriptor:
                    arguments.append((word.split("<", 1)[0], descriptor.group(1)))
                else:
                    arguments.append(word)
            calls.append({"thread": found.group(1), "name": found.group(2), "args": arguments,
                          "result": int(found.group(4)), "result_path": found.group(5),
                          "line": line})
    return calls


def resolve(folder_argument, name):
    """The path a (descriptor, name) pair of an ...at call names."""
    if name.startswith("/"):
        return name
    return os.path.join(folder_argument[1], name)


def renames(call):
    """(old path, new path) of a rename call, or None for any other call."""
    args = call["args"]
    if call["name"] == "rename":
        return args[0], args[1]
    if call["name"] in ("renameat", "renameat2"):
        return resolve(args[0], args[1]), resolve(args[2], args[3])
    return None


def made_folder(call):
    if call["name"] == "mkdir":
        return call["args"][0]
    if call["name"] == "mkdirat":
        return resolve(call["args"][0], call["args"][1])
    return None


def synced(call):
    """(descriptor number, path) of a synced descriptor, or None for any other call."""
    if call["name"] in ("fsync", "fdatasync") and isinstance(call["args"][0], tuple):
        return call["args"][0]
    return None


def check_durable_saves(trace, folder):
    """From the trace: every rename over settings.dat and System/Numbers_Memo.txt renames the
    file's .tmp, whose own descriptor (the one the creating open returned) was synced after that
    open and before the rename, and a descriptor of the file's folder is synced after the rename,
    before the next rename over the same file. The System folder was made, and its parent synced
    after that and before any file took its name in it."""
    folder = os.path.realpath(folder)
    targets = {os.path.join(folder, name): name for name in (SETTINGS, MEMO_FILE)}
    system = os.path.join(folder, "System")
    calls = trace_calls(trace)
    seen = {name: 0 for name in targets.values()}
    for at, call in enumerate(calls):
        renamed = renames(call)
        if renamed is None or renamed[1] not in targets:
            continue
        old, new = renamed
        name = targets[new]
        if old != new + ".tmp":
            raise Failure(f"{name} took the name of {old}, not of {name}.tmp: {call['line']}")
        opened = [i for i in range(at) if calls[i]["name"] == "openat"
                  and calls[i]["result_path"] == old and "O_CREAT" in calls[i]["args"][2]]
        if not opened:
            raise Failure(f"no open that created {old} before {call['line']}")
        descriptor = str(calls[opened[-1]]["result"])
        if not any(synced(c) == (descriptor, old) for c in calls[opened[-1] + 1:at]):
            raise Failure(f"{old} (descriptor {descriptor}) was not synced between its creation "
                          f"and {call['line']}")
        later = [i for i in range(at + 1, len(calls))
                 if (renames(calls[i]) or (None, None))[1] == new]
        until = later[0] if later else len(calls)
        parent = os.path.dirname(new)
        if not any((synced(c) or (None, None))[1] == parent for c in calls[at + 1:until]):
            raise Failure(f"no descriptor of {parent} was synced after {call['line']}")
        seen[name] += 1
    if not all(seen.values()):
        raise Failure(f"the trace holds no rename over each file: {seen}")
    made = [i for i, c in enumerate(calls) if made_folder(c) == system]
    if not made:
        raise Failure(f"the trace holds no mkdir of {system}")
    into = [i for i in range(made[0] + 1, len(calls))
            if os.path.dirname((renames(calls[i]) or ("", ""))[1]) == system]
    until = into[0] if into else len(calls)
    if not any((synced(c) or (None, None))[1] == folder for c in calls[made[0] + 1:until]):
        raise Failure(f"{folder} was not synced after {calls[made[0]]['line']} and before the "
                      f"first file was renamed into it")
    progress(f"the trace shows {seen[SETTINGS]} + {seen[MEMO_FILE]} durable replacements of "
             f"{SETTINGS} and {MEMO_FILE}, and {system} made durable")


def traced_enter_and_close(app, paths):
    """The first start under strace: a number and Enter, then the window's close; the trace of
    its saves must show them durable."""
    app.click(MEMO)
    app.desk.type("7")
    app.desk.key("Return")
    app.expect_walk([7], (0 - 100, 0 + 200), "after typing 7 and Enter")
    app.close()
    check_durable_saves(paths.trace, paths.folder)


# --- the cases ----------------------------------------------------------------------------------

class Case:
    """A start in a fresh program folder, holding the list `stored` (nothing when None), which
    `end` ends; then the files hold `saved` as the list and the program's exit status is `code`.
    `wrapper` gives the command that runs the program, if any. A case without `end` is a start on
    the stored files alone."""

    def __init__(self, name, stored, end=None, saved=None, code=None, wrapper=None):
        self.name, self.stored, self.end, self.wrapper = name, stored, end, wrapper
        self.saved = stored if saved is None else saved
        self.code = code


X11_CASES = (
    Case("SIGKILL after Enter on the first start", None, killed_after_enter, "5 12 7 ", -9),
    Case("SIGKILL after a pause in typing", "3 14 15", killed_after_pause, "3 14 15 30 31", -9),
    Case("SIGTERM and SIGHUP back to back", "3 14 15", end_signals(stopped=False),
         "3 14 15 30 31", 0),
    Case("SIGTERM and SIGHUP arriving together", "3 14 15", end_signals(stopped=True),
         "3 14 15 30 31", 0),
    # Qt ends the process with status 1 once it reports the broken connection.
    Case("the X server killed", "5 12 7", display_killed, "5 12 7 8 10 12", 1),
    Case("the first start's saves under strace", None, traced_enter_and_close, "7 ", 0,
         wrapper=traced),
    Case("a start on files it shows as they are", "5 12 7"),
)

WAYLAND_CASES = (
    Case("the compositor killed", "5 12 7", display_killed, "5 12 7 8 10 12", 1),
)


class Platform:
    """What the X11 run and the Wayland run do each their own way."""

    def __init__(self, name, desktop, session, report, cases, owned):
        self.name, self.desktop, self.session = name, desktop, session
        self.report, self.cases, self.owned = report, cases, owned

    def give(self, desk, paths):
        """Hands the case's folders to the user the desktop runs its programs as."""
        if self.owned:
            desk.give(paths.folder)
            desk.give(paths.elsewhere)


X11 = Platform("X11", xdesk.Desktop, test_e2e.Session, test_e2e.report_failure, X11_CASES, False)
WAYLAND = Platform("Wayland", wdesk.Desktop, test_wayland.Session, test_wayland.report_failure,
                   WAYLAND_CASES, True)


def report_failure(platform):
    def report(desk):
        """The platform's report while the display stands; once a case killed it, every
        program's output alone."""
        if not desk.display_killed:
            platform.report(desk)
            return
        for process in desk.processes:
            log = getattr(process, "log_path", None)
            output = read(log).decode(errors="replace").strip() if log else ""
            if output:
                print(f"--- output of {' '.join(process.args[-1:])} ({log}):\n{output}")

    return report


def end_hard(platform, case, paths):
    """The first start of a case, up to its hard end and the check of the files it left."""

    def body(desk):
        platform.give(desk, paths)
        before = stamps(paths.folder)
        if case.wrapper:
            process = desk.start(paths.program, cwd=paths.elsewhere, wrapper=case.wrapper(paths))
            app = platform.session(desk, paths.program, paths.elsewhere, process)
        else:
            app = platform.session(desk, paths.program, paths.elsewhere)
        app.expect_walk(numbers_of(case.stored or ""), (0, POINTS_PER_PAGE), "at the start")
        case.end(app, paths)
        if app.process.returncode != case.code:
            raise Failure(f"the program ended with code {app.process.returncode}, expected "
                          f"{case.code}")
        expect_saved(paths, case.saved, "after the end")
        expect_unwritten(before, stamps(paths.folder), "before the end")

    return body


def restart(platform, case, paths):
    """The next start on what the case left: it shows the saved walk, saves within a moment what
    differs from what it shows (the list without the space Enter leaves at its end), and neither
    it nor the close after it writes a file whose bytes stay the same."""

    def body(desk):
        platform.give(desk, paths)
        shown = " ".join(case.saved.split())
        memo = os.path.join(paths.folder, MEMO_FILE)
        before = stamps(paths.folder)
        app = platform.session(desk, paths.program, paths.elsewhere)
        app.expect_walk(numbers_of(shown), (0, POINTS_PER_PAGE), "after the restart")
        wait_until(lambda: (read(memo) == shown.encode(), f"it holds {read(memo)!r}"),
                   f"the list as the restart shows it, {shown!r}, in {MEMO_FILE}")
        time.sleep(QUIET_WATCH)
        settled = stamps(paths.folder)
        app.close()
        after = stamps(paths.folder)
        expect_saved(paths, shown, "after the restart's close")
        expect_unwritten(before, after, "by the restart")
        expect_unwritten(settled, after, "by the restart's close")
        progress("the restart wrote no file whose bytes stayed the same")

    return body


def run_case(platform, case, program):
    progress(f"--- {case.name}")
    paths = Paths(program)
    try:
        if case.stored is not None:
            store(paths.folder, case.stored, POINTS_PER_PAGE)
        report = report_failure(platform)
        if case.end and run_on_desktop(platform.desktop(), end_hard(platform, case, paths),
                                       report, f"{case.name}: the files held"):
            return 1
        return run_on_desktop(platform.desktop(), restart(platform, case, paths), report,
                              f"{case.name}: the restart showed them")
    finally:
        paths.remove()


def main():
    end_on_signals()
    arguments = sys.argv[1:]
    platform = X11
    if "--wayland" in arguments:
        arguments.remove("--wayland")
        platform = WAYLAND
    if len(arguments) != 1 or not os.path.isfile(arguments[0]):
        sys.exit("usage: test_abrupt_end.py [--wayland] PROGRAM")
    for case in platform.cases:
        if run_case(platform, case, arguments[0]):
            return 1
    progress(f"every hard end on {platform.name} passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
