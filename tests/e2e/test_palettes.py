#!/usr/bin/python3

# SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The chart on a real X server under a dark and a high-contrast desktop palette.

Usage: test_palettes.py PROGRAM

A program meets the desktop's palette through Qt's platform theme. This run gives the program
qt6ct, the configurable platform theme of Debian's qt6ct package, as a desktop set up for it does:
QT_QPA_PLATFORMTHEME=qt6ct, with qt6ct's settings and a colour scheme of our own in a private
XDG_CONFIG_HOME. The schemes are a dark one (base #242424 under white text, as GNOME's dark
theme) and a high-contrast one (white text on black). In each, a walk is typed in and shown from
0 to 100; the chart's ground must be the scheme's base, so the palette did reach the program;
every marker must stand where it belongs in its colour, ringed in the scheme's text colour, since
black does not stand out from either ground; and the contrast read off the screen must reach 3:1
for each marker and the title and 4.5:1 for the axis labels. Exits 0 when every check held.
"""

import glob
import os
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True  # leave no cache beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from chart_pixels import Expectation, legibility, walk  # noqa: E402
from xdesk import (Desktop, Failure, end_on_signals, progress, run_on_desktop,  # noqa: E402
                   wait_until)

CAPTION = "Tarvelon ver. 0.1"
CLIENT_SIZE = (1021, 536)
MEMO = (100, 431 + 18 + 40)
SHOW_BUTTON = (835 + 90, 431 + 16 + 12)
REST = (500, 431 + 9)
# Sixty spins of a session, as they came up.
SPINS = [25, 22, 15, 11, 25, 19, 36, 18, 25, 1, 16, 2, 29, 10, 10, 21, 11, 17, 4, 8,
         3, 28, 19, 14, 5, 24, 31, 9, 36, 2, 8, 7, 10, 12, 4, 18, 21, 15, 2, 12,
         28, 4, 20, 26, 10, 7, 6, 27, 2, 32, 26, 15, 2, 6, 9, 5, 30, 26, 28, 35]

# qt6ct's colour schemes: the palette's colours in the order of Qt's colour roles.
ROLES = ("WindowText", "Button", "Light", "Midlight", "Dark", "Mid", "Text", "BrightText",
         "ButtonText", "Base", "Window", "Shadow", "Highlight", "HighlightedText", "Link",
         "LinkVisited", "AlternateBase", "NoRole", "ToolTipBase", "ToolTipText",
         "PlaceholderText")
PALETTES = {
    "dark": {
        "WindowText": "#ffffff", "Button": "#353535", "Light": "#505050", "Midlight": "#424242",
        "Dark": "#1b1b1b", "Mid": "#2c2c2c", "Text": "#ffffff", "BrightText": "#ffffff",
        "ButtonText": "#ffffff", "Base": "#242424", "Window": "#303030", "Shadow": "#000000",
        "Highlight": "#3584e4", "HighlightedText": "#ffffff", "Link": "#78aeed",
        "LinkVisited": "#b28cde", "AlternateBase": "#2a2a2a", "NoRole": "#000000",
        "ToolTipBase": "#303030", "ToolTipText": "#ffffff", "PlaceholderText": "#8a8a8a",
    },
    "high-contrast": {
        "WindowText": "#ffffff", "Button": "#000000", "Light": "#ffffff", "Midlight": "#c0c0c0",
        "Dark": "#ffffff", "Mid": "#c0c0c0", "Text": "#ffffff", "BrightText": "#ffffff",
        "ButtonText": "#ffffff", "Base": "#000000", "Window": "#000000", "Shadow": "#ffffff",
        "Highlight": "#ffff00", "HighlightedText": "#000000", "Link": "#00ffff",
        "LinkVisited": "#ff00ff", "AlternateBase": "#000000", "NoRole": "#000000",
        "ToolTipBase": "#000000", "ToolTipText": "#ffffff", "PlaceholderText": "#c0c0c0",
    },
}


def rgb(name):
    return tuple(int(name[i:i + 2], 16) for i in (1, 3, 5))


def palette_environment(config_home, palette):
    """Writes qt6ct's settings and the colour scheme of `palette` (a key of PALETTES) into
    `config_home`, and returns the variables that make a Qt program on the desktop take them."""
    if not glob.glob("/usr/lib/*/qt6/plugins/platformthemes/libqt6ct.so"):
        raise Failure("qt6ct is missing: apt-get install qt6ct")
    folder = os.path.join(config_home, "qt6ct")
    os.makedirs(os.path.join(folder, "colors"), exist_ok=True)
    scheme = os.path.join(folder, "colors", f"{palette}.conf")
    colours = ", ".join("#ff" + PALETTES[palette][role][1:] for role in ROLES)
    with open(scheme, "w") as out:
        out.write(f"[ColorScheme]\nactive_colors={colours}\ninactive_colors={colours}\n"
                  f"disabled_colors={colours}\n")
    with open(os.path.join(folder, "qt6ct.conf"), "w") as out:
        out.write(f"[Appearance]\ncolor_scheme_path={scheme}\ncustom_palette=true\n"
                  "style=Fusion\n")
    return {"QT_QPA_PLATFORMTHEME": "qt6ct", "XDG_CONFIG_HOME": config_home}


def start_and_enter(desk, program, env, spins):
    """Starts `program` in its own folder with `env` added to its environment, checks the size
    of its window's client area, types `spins` into the number box and presses Enter. Returns the
    window and its client area's top-left corner."""
    desk.start(program, cwd=os.path.dirname(program), env=env)
    window = desk.window(CAPTION)
    left, top, width, height = desk.geometry(window)
    if (width, height) != CLIENT_SIZE:
        raise Failure(f"the window's client area is {width}x{height}")
    desk.click(left + MEMO[0], top + MEMO[1])
    desk.type(" ".join(map(str, spins)))
    desk.key("Return")
    return window, left, top


def show_walk(desk, folder, palette):
    """Starts the program copied into `folder` under `palette`, types the spins, presses Enter,
    clicks "Показать график" and waits until the chart shows the walk from 0 to 100, each marker
    ringed in the palette's text colour. Returns the window, its client area's top-left corner
    and the expectation met."""
    config = os.path.join(folder, "config")
    window, left, top = start_and_enter(desk, os.path.join(folder, "tarvelon"),
                                        palette_environment(config, palette), SPINS)
    desk.click(left + SHOW_BUTTON[0], top + SHOW_BUTTON[1])
    desk.move(left + REST[0], top + REST[1])
    expected = Expectation(walk(SPINS), (0, 100), outline=rgb(PALETTES[palette]["Text"]),
                           ground=rgb(PALETTES[palette]["Base"]))

    def matches():
        wrong = expected.mismatches(desk.grab(left, top, *CLIENT_SIZE), (left, top))
        return (not wrong, expected.describe(wrong))

    wait_until(matches, f"the walk on the chart under the {palette} palette")
    return window, (left, top), expected


def check_palette(desk, program, palette):
    folder = tempfile.mkdtemp(prefix="tarvelon-e2e-palette-")
    try:
        shutil.copy2(program, os.path.join(folder, "tarvelon"))
        window, (left, top), expected = show_walk(desk, folder, palette)
        seen = legibility(desk.grab(left, top, *CLIENT_SIZE), (left, top), expected)
        progress(f"{palette}: markers {seen['markers']:.2f}:1 ({seen['markers_measured']} "
                 f"measured), title {seen['title']:.2f}:1 in {seen['title_colour']}, labels "
                 f"{seen['labels']:.2f}:1 on {seen['ground']}")
        base = rgb(PALETTES[palette]["Base"])
        if seen["ground"] != base:
            raise Failure(f"the chart's ground is {seen['ground']}, not the palette's {base}")
        if seen["markers_measured"] < 20:
            raise Failure(f"only {seen['markers_measured']} marker sides could be measured")
        for part, least in (("markers", 3), ("title", 3), ("labels", 4.5)):
            if seen[part] < least:
                raise Failure(f"{palette}: the {part} stand out at {seen[part]:.2f}:1, "
                              f"less than {least}:1")
        r, g, b = seen["title_colour"]
        if b - max(r, g) < 80:
            raise Failure(f"{palette}: the title is no longer blue: {seen['title_colour']}")
        desk.close_window(window)
        wait_until(lambda: not desk.windows(CAPTION), "the window to close")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def report_failure(desk):
    shot = os.path.abspath("e2e-palettes-failure.png")
    desk.grab(0, 0, desk.width, desk.height).save_png(shot)
    for process in desk.processes:
        log = getattr(process, "log_path", None)
        if log and os.path.getsize(log):
            with open(log, "rb") as f:
                print(f"--- program output ({os.path.basename(log)}):\n"
                      f"{f.read().decode(errors='replace').strip()}")
    print(f"screen at the failure: {shot}")


def main():
    end_on_signals()
    if len(sys.argv) != 2 or not os.path.isfile(sys.argv[1]):
        sys.exit("usage: test_palettes.py PROGRAM")

    def body(desk):
        for palette in PALETTES:
            check_palette(desk, sys.argv[1], palette)

    return run_on_desktop(Desktop(), body, report_failure, "palette run passed")


if __name__ == "__main__":
    sys.exit(main())
