# SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""A screen reader on a private desktop, with every word it says written down.

Runs speech-dispatcher with an output module that writes instead of sounding: its generic module,
whose command appends each text it is given to a file, and Debian's Orca speaking through it.
Both run on the desktop's own session bus and accessibility bus (xdesk.Desktop with session_bus)
with a home, settings and runtime folders of their own, so that nothing of the caller's session
is read or changed and Orca starts without asking anything: speech on, braille and sounds off,
echo by key and by word.

What Orca says is read from its debug log, where Orca writes each text the moment it hands it to
speech-dispatcher: Orca cancels what is being spoken at every key, and a text cancelled while
speech-dispatcher still queues it never reaches the module, so the module's record loses words
whenever the machine is slow. The log has them all, in order. A customization file of Orca's own
makes it write the log line by line instead of in blocks, so that a text can be read as soon as
it is said. The module's record still shows that the words reach speech: Orca is up once its
greeting came through it, and at the end the record holds Orca's texts in Orca's order, up to its
last.
Needs Debian's orca (43) and speech-dispatcher.
"""

import fcntl
import os
import re
import shutil
import subprocess
import tempfile
import time

from xdesk import POLL, Failure, progress, wait_until

# Between two texts in the record: a character that no spoken text holds.
SEPARATOR = "\x1e"
# What Orca says once it listens to the accessibility bus, in the C locale the desktop gives.
ORCA_READY = "Screen reader on."
# What Orca's debug log says when Orca enters its event loop, after its greeting.
ORCA_LISTENS = "ORCA: Starting registry"
# How long Orca may take to start; it loads its scripts and settings first.
ORCA_START = 60.0
# How long another test's Orca may keep ours waiting: one user runs one Orca at a time.
OTHER_ORCA_WAIT = 150.0
# Orca is taken as done with a step once its debug log did not grow for this long.
QUIET = 0.7
# The longest wait for that quiet: a program that keeps sending events would never give it.
QUIET_LIMIT = 10.0
# How long the module may take to write Orca's last text after Orca said it.
RECORD_WAIT = 10.0

# A line of Orca's debug log that opens a new entry: its time, then the entry's text.
ENTRY = re.compile(r"\d\d:\d\d:\d\d\.\d+ - ")
# An entry of its log that hands a text to speech: the text in quotes, then an optional voice
# and the voice's settings, a dictionary or a list of them. A key's echo and a character's are
# set off from the settings by a space; a text sent whole is not.
SPEECH_OUTPUT = re.compile(r"SPEECH OUTPUT: '(?P<text>.*)'(?: voice=\w+)?(?P<gap> ?)[\[{].*\Z",
                           re.DOTALL)
# A line that continues the entry before it: Orca indents the further lines of a text by this.
CONTINUATION = " " * 18

# Orca customization that makes its debug log line-buffered; Orca loads it at start, from the
# folder given with --user-prefs, before its first word.
CUSTOMIZATION = """\
# Written by the test: Orca's debug log reaches the disk line by line, as Orca writes it.
from orca import debug

if debug.debugFile is not None:
    debug.debugFile.reconfigure(line_buffering=True)
"""


def _speech_dispatcher_config(folder, record):
    """Writes speech-dispatcher's configuration into `folder`: one output module, the generic one,
    whose command appends each text with SEPARATOR to `record`."""
    if any(c in record for c in "'\"\\ $`"):
        raise Failure(f"the record's path {record!r} cannot stand in a shell command")
    os.makedirs(os.path.join(folder, "modules"))
    with open(os.path.join(folder, "speechd.conf"), "w") as conf:
        # The module opens an audio output at start even though its command plays nothing;
        # libao's opens without a sound server, PulseAudio's (the default) does not.
        conf.write('AddModule "recorder" "sd_generic" "recorder.conf"\n'
                   'DefaultModule recorder\n'
                   'AudioOutputMethod "libao"\n'
                   'LogLevel 3\n')
    with open(os.path.join(folder, "modules", "recorder.conf"), "w") as conf:
        # $DATA arrives quoted for the shell. The module cuts a text into pieces after its
        # delimiters (by default punctuation followed by a space): here only after "~", which
        # the program never shows, so each text stays whole. UTF-8 keeps the Russian names as
        # they are; without it they arrive as question marks.
        conf.write(f"GenericExecuteSynth \"printf '%s\\\\036' \\'$DATA\\' >> {record}\"\n"
                   'GenericMaxChunkLength 100000\n'
                   'GenericDelimiters "~"\n'
                   'GenericLanguage "en" "en" "utf-8"\n'
                   'AddVoice "en" "MALE1" "recorder"\n'
                   'DefaultVoice "recorder"\n')


def other_orcas():
    """The process ids of the Orcas this user runs: Orca refuses to start beside another."""
    done = subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=False)
    return [int(pid) for pid in done.stdout.split()]


def _character_name(character):
    """The word Orca's speech-dispatcher output says for a character it echoes: "space" for " ",
    the character itself for a digit. Orca names it after the debug log has it."""
    from orca import chnames  # Debian's orca package, already required

    return chnames.getCharacterName(character) or character


class SpeechLog:
    """The texts Orca hands to speech, read from its debug log as the log grows. Only whole
    entries are read: an entry is whole once the next one has begun."""

    def __init__(self, path):
        self.path = path
        self.offset = 0  # bytes of the log read so far, up to the end of a line
        self.entry = None  # the lines of a SPEECH OUTPUT entry still being read
        self.texts = []

    def size(self):
        try:
            return os.path.getsize(self.path)
        except FileNotFoundError:
            return 0

    def read(self):
        """Every text said so far, one per entry, in order."""
        try:
            with open(self.path, "rb") as log:
                log.seek(self.offset)
                data = log.read()
        except FileNotFoundError:
            return self.texts
        whole = data.rfind(b"\n") + 1  # a line still being written waits for its end
        self.offset += whole
        for line in data[:whole].decode("utf-8", errors="replace").split("\n")[:-1]:
            if self.entry is not None and line.startswith(CONTINUATION):
                self.entry.append(line[len(CONTINUATION):])
                continue
            self._finish_entry()
            opening = ENTRY.match(line)
            if opening and line.startswith("SPEECH OUTPUT: ", opening.end()):
                self.entry = [line[opening.end():]]
        return self.texts

    def _finish_entry(self):
        if self.entry is None:
            return
        entry, self.entry = "\n".join(self.entry), None
        said = SPEECH_OUTPUT.match(entry)
        if said is None:
            raise Failure(f"Orca's debug log has a text in an unknown form: {entry!r}")
        text = said.group("text")
        # A character echoed alone goes to speech as the character and is said by its name.
        if said.group("gap") and len(text) == 1:
            text = _character_name(text)
        self.texts.append(text)


class ScreenReader:
    """speech-dispatcher recording to a file and Orca speaking through it, on `desk`, with their
    folders under `folder`. start() brings both up; the desktop ends them on close."""

    def __init__(self, desk, folder):
        self.desk = desk
        self.folder = folder
        self.record = os.path.join(folder, "spoken")
        self.socket = os.path.join(folder, "speechd.sock")
        self.prefs = os.path.join(folder, "orca")
        self.debug_log = os.path.join(folder, "orca-debug.out")
        self.orca_log = os.path.join(folder, "orca.out")
        self.speech_dispatcher_log = os.path.join(folder, "speechd.out")
        self.speech = SpeechLog(self.debug_log)
        self.orca = None
        self.lock = None

    def _environment(self):
        """The desktop's environment with a home and settings folders of the screen reader's own,
        settings kept in memory (Orca switches the desktop's accessibility setting on at start),
        and the way to our speech-dispatcher."""
        home = os.path.join(self.folder, "home")
        env = self.desk._environment()
        env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"), GSETTINGS_BACKEND="memory",
                   SPEECHD_ADDRESS="unix_socket:" + self.socket)
        return env

    def start(self):
        for tool, package in (("orca", "orca"), ("speech-dispatcher", "speech-dispatcher")):
            if shutil.which(tool) is None:
                raise Failure(f"{tool} is missing: apt-get install {package}")
        os.makedirs(os.path.join(self.folder, "home"))
        open(self.record, "w").close()
        self._start_speech_dispatcher()
        self._start_orca()

    def _start_speech_dispatcher(self):
        config = os.path.join(self.folder, "speechd")
        _speech_dispatcher_config(config, self.record)
        log = open(self.speech_dispatcher_log, "wb")
        # In the foreground (-s), never ending for want of clients (-t 0), on a socket of ours.
        server = self.desk._spawn(
            ["speech-dispatcher", "-s", "-t", "0", "-C", config, "-S", self.socket,
             "-P", os.path.join(self.folder, "speechd.pid"), "-L", self.folder],
            env=self._environment(), stdout=log, stderr=subprocess.STDOUT)
        log.close()

        def listening():
            if server.poll() is not None:
                with open(self.speech_dispatcher_log, errors="replace") as output:
                    raise Failure(f"speech-dispatcher ended with code {server.returncode}: "
                                  + output.read().strip())
            return os.path.exists(self.socket)

        wait_until(listening, "speech-dispatcher's socket")
        progress("speech-dispatcher listens, recording to a file")

    def _take_turn(self):
        """Waits until no other test of this user runs an Orca, and keeps it so until this
        process ends: a lock on a file of this user's, held open, then no Orca of this user
        running at all (one started by hand, say)."""
        path = os.path.join(tempfile.gettempdir(), f"tarvelon-orca-{os.getuid()}.lock")
        self.lock = open(path, "a")

        def locked():
            try:
                fcntl.flock(self.lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
                return True
            except BlockingIOError:
                return False, "another test's Orca runs"

        if locked() is not True:
            progress("another test runs Orca: waiting for its end")
            wait_until(locked, "the turn to run Orca", OTHER_ORCA_WAIT)
        wait_until(lambda: (not other_orcas(), f"running: {other_orcas()}"),
                   "other Orcas of this user to end", OTHER_ORCA_WAIT)

    def _start_orca(self):
        self._take_turn()
        os.makedirs(self.prefs)
        with open(os.path.join(self.prefs, "orca-customizations.py"), "w") as customization:
            customization.write(CUSTOMIZATION)
        log = open(self.orca_log, "wb")
        self.orca = self.desk._spawn(
            ["orca", "--user-prefs", self.prefs,
             "--debug-file", self.debug_log, "--disable", "braille", "--disable", "sound",
             "--enable", "echo-by-word"],
            env=self._environment(), stdout=log, stderr=subprocess.STDOUT)
        log.close()

        def listens():
            if self.orca.poll() is not None:
                raise Failure(f"Orca ended with code {self.orca.returncode} at start: "
                              + self.output())
            if ORCA_READY not in self.recorded():
                return False, f"speech-dispatcher's module has not got {ORCA_READY!r}"
            with open(self.debug_log, errors="replace") as log:
                if ORCA_LISTENS not in log.read():
                    return False, f"Orca's debug log does not say {ORCA_LISTENS!r}"
            return True

        wait_until(listens, "Orca to greet through speech-dispatcher and listen", ORCA_START)
        # What Orca does with the events that came while it started, before the first step.
        self.quiet()
        progress("Orca is up")

    def output(self):
        """What Orca wrote to its output and error streams."""
        with open(self.orca_log, errors="replace") as log:
            return log.read().strip()

    def recorded(self):
        """Every text speech-dispatcher's module was given, in order."""
        try:
            with open(self.record, encoding="utf-8", errors="replace") as record:
                return [text for text in record.read().split(SEPARATOR) if text]
        except FileNotFoundError:
            return []

    def utterances(self):
        """Everything Orca said so far, one text per entry, in order; nothing before the start."""
        return self.speech.read()

    def mark(self):
        """A place in what has been said, for said_since()."""
        return len(self.utterances())

    def said_since(self, mark):
        return self.utterances()[mark:]

    def quiet(self):
        """Waits until Orca's debug log did not grow for QUIET: Orca has done with the events
        it got. Gives up after QUIET_LIMIT."""
        deadline = time.monotonic() + QUIET_LIMIT
        size, quiet_since = self.speech.size(), time.monotonic()
        while time.monotonic() - quiet_since < QUIET and time.monotonic() < deadline:
            time.sleep(POLL)
            now = self.speech.size()
            if now != size:
                size, quiet_since = now, time.monotonic()

    def listen(self, mark, heard, timeout):
        """Waits until heard(texts said since `mark`) holds, then until Orca is quiet; returns
        (whether it held, the texts said). Gives up after `timeout`, and still returns what was
        said."""
        deadline = time.monotonic() + timeout
        while not heard(self.said_since(mark)) and time.monotonic() < deadline:
            time.sleep(POLL)
        self.quiet()
        said = self.said_since(mark)
        return heard(said), said

    def delivery_problems(self):
        """What is wrong with the way Orca's texts reached speech-dispatcher's module, or None:
        the module must have been given Orca's texts in Orca's order, a text cancelled on the
        way left out, and the last one too, which nothing came to cancel."""
        said = self.utterances()
        if not said:
            return "Orca said nothing"

        def delivered():
            return [text.strip() for text in self.recorded()]

        deadline = time.monotonic() + RECORD_WAIT
        while (not delivered() or delivered()[-1] != said[-1].strip()) \
                and time.monotonic() < deadline:
            time.sleep(POLL)
        recorded = delivered()
        if not recorded or recorded[-1] != said[-1].strip():
            return (f"the module's last text is {recorded[-1] if recorded else None!r}, "
                    f"Orca's last {said[-1]!r}")
        # Each of the module's texts matched to the first of Orca's still unmatched that equals
        # it: when a text finds none, no order of Orca's texts gives the module's.
        remaining = iter(text.strip() for text in said)
        for number, text in enumerate(recorded, 1):
            if not any(text == orca_text for orca_text in remaining):
                return (f"the module's texts are not Orca's in Orca's order: its text {number}, "
                        f"{text!r}, has no match left among Orca's")
        return None
