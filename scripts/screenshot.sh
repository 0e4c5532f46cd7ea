#!/bin/sh

# SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Makes the README's screenshots: the built program on its own Xvfb (never the desktop's
# display), a walk of sixty spins typed into the number box and Enter pressed.
# Usage: scripts/screenshot.sh [PROGRAM] [OUTPUT] [PALETTE]
#   (defaults: build/tarvelon, docs/screenshot.png, Qt's light palette)
# PALETTE "dark" or "high-contrast" gives the program that desktop palette through qt6ct:
#   scripts/screenshot.sh build/tarvelon docs/screenshot-dark.png dark
#   scripts/screenshot.sh build/tarvelon docs/screenshot-high-contrast.png high-contrast
# Needs Debian's xvfb, xdotool, python3 and python3-xlib, and qt6ct for a PALETTE.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$root/build/tarvelon}
output=${2:-$root/docs/screenshot.png}
if [ ! -x "$program" ]; then
  echo "no program at $program: run 'make build' first" >&2
  exit 1
fi
mkdir -p "$(dirname "$output")"
exec /usr/bin/python3 -B "$root/scripts/screenshot.py" "$program" "$output" ${3:+"$3"}
