#!/usr/bin/python3

# SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Makes the README's screenshots: the program on a private Xvfb, a walk typed in, Enter pressed.

Usage: screenshot.py PROGRAM OUTPUT.png [PALETTE]
The program runs from a fresh temporary program folder, so no settings.dat is read or left.
PALETTE is "dark" or "high-contrast": the desktop's palette then comes from qt6ct with that
colour scheme, as in tests/e2e/test_palettes.py; without it, Qt's own light palette.
"""

import os
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True  # leave no cache beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

from chart_pixels import BLACK, Expectation, walk  # noqa: E402
from test_palettes import (PALETTES, palette_environment, rgb,  # noqa: E402
                           start_and_enter)
from xdesk import Desktop, Failure, wait_until  # noqa: E402

CLIENT_SIZE = (1021, 536)
REST = (500, 431 + 9)
# Sixty spins of a session, as they came up.
SPINS = [25, 22, 15, 11, 25, 19, 36, 18, 25, 1, 16, 2, 29, 10, 10, 21, 11, 17, 4, 8,
         3, 28, 19, 14, 5, 24, 31, 9, 36, 2, 8, 7, 10, 12, 4, 18, 21, 15, 2, 12,
         28, 4, 20, 26, 10, 7, 6, 27, 2, 32, 26, 15, 2, 6, 9, 5, 30, 26, 28, 35]


def shoot(desk, program, output, palette):
    folder = os.path.dirname(program)
    env = palette_environment(os.path.join(folder, "config"), palette) if palette else None
    _, left, top = start_and_enter(desk, program, env, SPINS)
    width, height = CLIENT_SIZE
    desk.move(left + REST[0], top + REST[1])
    last = len(SPINS) - 1
    outline, ground = ((rgb(PALETTES[palette]["Text"]), rgb(PALETTES[palette]["Base"]))
                       if palette else (BLACK, None))
    expected = Expectation(walk(SPINS), (last - 100, last + 200), outline, ground)
    wait_until(lambda: not expected.mismatches(desk.grab(left, top, *CLIENT_SIZE), (left, top)),
               "the walk on the chart")
    desk.grab(left, top, width, height).save_png(output)


def main():
    if (len(sys.argv) not in (3, 4) or not os.path.isfile(sys.argv[1])
            or sys.argv[3:] and sys.argv[3] not in PALETTES):
        sys.exit(f"usage: screenshot.py PROGRAM OUTPUT.png [{' | '.join(PALETTES)}]")
    palette = sys.argv[3] if len(sys.argv) == 4 else None
    folder = tempfile.mkdtemp(prefix="tarvelon-shot-")
    try:
        program = shutil.copy2(sys.argv[1], os.path.join(folder, "tarvelon"))
        with Desktop() as desk:
            shoot(desk, program, os.path.abspath(sys.argv[2]), palette)
    except Failure as failure:
        sys.exit(f"screenshot failed: {failure}")
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print(f"wrote {sys.argv[2]}")


if __name__ == "__main__":
    main()
