# SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Where the walk's markers must stand on the screen, and what the screen shows there.

Mirrors the chart's pixel mapping: the plot area is the chart less margins of 60 (left), 44 (top),
20 (right) and 28 (bottom); the view's Minimum lies on the centre of the first plot column and its
Maximum on the last; the extreme y values lie 4 rows inside the plot's top and bottom rows. The
y range covers the walk and 0, since the zero lines are part of the chart's data.
Each marker is a 9 x 9 square: a 1-pixel ring around a 7 x 7 fill in the number's colour. The ring
is black, or, on a ground that black does not stand out from (a dark or high-contrast theme), in
the colour of the axis labels: the theme's text colour.
"""

import math

RED_NUMBERS = {1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36}
RED = (255, 0, 0)
BLACK = (0, 0, 0)

# The chart's plot area inside the main window's client area.
PLOT_LEFT, PLOT_TOP = 60, 44
PLOT_WIDTH, PLOT_HEIGHT = 1021 - 60 - 20, 431 - 44 - 28
MARKER_INSET = 4


def walk(numbers):
    """The points (x, y, colour) that a list of accepted numbers gives."""
    points, balance = [], 0
    for x, number in enumerate(numbers):
        red = number in RED_NUMBERS
        balance += 1 if red else -1
        points.append((x, balance, RED if red else BLACK))
    return points


def _to_pixel(value):
    return int(math.floor(min(max(value, -1e8), 1e8) + 0.5))


def column(x, x_min, x_max):
    span = PLOT_WIDTH - 1
    return PLOT_LEFT + _to_pixel((x - x_min) * span / (x_max - x_min))


def row(y, y_min, y_max):
    span = PLOT_HEIGHT - 1 - 2 * MARKER_INSET
    if not y_max > y_min:  # no spread: everything lies on the middle row
        return PLOT_TOP + (PLOT_HEIGHT - 1) // 2
    return PLOT_TOP + MARKER_INSET + _to_pixel((y_max - y) * span / (y_max - y_min))


def pan(view, press_column, move_columns):
    """The view after a left-button drag that pressed at `press_column` and then moved through
    `move_columns`, one mouse move each: every move shifts the view by the columns moved times
    the view's width per plot pixel, so dragging to the right brings smaller x into view."""
    x_min, x_max = view
    last = press_column
    for col in move_columns:
        if col != last:
            shift = (last - col) * (x_max - x_min) / PLOT_WIDTH
            x_min, x_max = x_min + shift, x_max + shift
        last = col
    return (x_min, x_max)


def luminance(colour):
    """The relative luminance of an RGB colour (WCAG 2.1), 0 for black to 1 for white."""
    def linear(channel):
        c = channel / 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = colour
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b)


def contrast(a, b):
    """The contrast ratio of two RGB colours (WCAG 2.1): 1 for equal ones, 21 for black on
    white."""
    la, lb = luminance(a) + 0.05, luminance(b) + 0.05
    return max(la, lb) / min(la, lb)


class Expectation:
    """The colour every plot pixel must show for a walk in a view: RED or BLACK on a marker's
    fill, `outline` on its ring, none of them elsewhere. The zero line's row is left out: zero
    lines are drawn over markers. On a `ground` of one of those colours (black fills on a black
    high-contrast ground), the pixels of that colour cannot be told from the ground and are left
    out too: the rings around them show where the markers stand."""

    def __init__(self, points, view, outline=BLACK, ground=None):
        self.view = view
        self.outline = outline
        self.colours = {RED, BLACK, outline} - {ground}
        ys = [y for _, y, _ in points] + [0]
        self.y_range = (min(ys), max(ys))
        self.zero_row = row(0, *self.y_range)
        self.pixels = {}
        self.centres = []  # of the markers in view, in drawing order
        self.visible = 0
        for x, y, colour in points:
            if not view[0] <= x <= view[1]:
                continue  # the chart draws only the points inside the view
            self.visible += 1
            cx, cy = column(x, *view), row(y, *self.y_range)
            self.centres.append((cx, cy))
            for py in range(cy - 4, cy + 5):
                for px in range(cx - 4, cx + 5):
                    inner = abs(px - cx) <= 3 and abs(py - cy) <= 3
                    self.pixels[(px, py)] = colour if inner else outline
        self.pixels = {
            p: c for p, c in self.pixels.items()
            if PLOT_LEFT <= p[0] < PLOT_LEFT + PLOT_WIDTH
            and PLOT_TOP <= p[1] < PLOT_TOP + PLOT_HEIGHT and p[1] != self.zero_row
            and c in self.colours
        }

    def mismatches(self, image, origin):
        """The plot pixels whose colour differs from the expectation, as ((x, y), expected,
        seen) in chart coordinates. `origin` is the chart's top-left corner on the screen."""
        ox, oy = origin
        seen = {}
        for py in range(PLOT_TOP, PLOT_TOP + PLOT_HEIGHT):
            if py == self.zero_row:
                continue
            line = image.row(oy + py)
            first = (ox + PLOT_LEFT - image.left) * 3
            last = first + PLOT_WIDTH * 3
            for colour in self.colours:
                needle = bytes(colour)
                at = line.find(needle, first, last)
                while at >= 0:
                    if (at - first) % 3 == 0:
                        seen[(PLOT_LEFT + (at - first) // 3, py)] = colour
                        at = line.find(needle, at + 3, last)
                    else:
                        at = line.find(needle, at + 1, last)
        wrong = []
        for p in sorted(set(seen) | set(self.pixels)):
            expected, got = self.pixels.get(p), seen.get(p)
            if expected != got:
                wrong.append((p, expected, got if got is not None else image.pixel(ox + p[0],
                                                                                    oy + p[1])))
        return wrong

    def describe(self, wrong):
        names = {RED: "red", BLACK: "black", None: "none of the markers' colours"}
        names.setdefault(self.outline, "the outline's colour")
        shown = ", ".join(f"({x},{y}) expected {names.get(e, e)}, seen {g}"
                          for (x, y), e, g in wrong[:6])
        return (f"{len(wrong)} plot pixels differ for the view {self.view[0]:g} .. "
                f"{self.view[1]:g} with {self.visible} markers in view: {shown}")


def legibility(image, origin, expectation):
    """The contrast ratios read off the chart on the screen, its top-left corner at `origin`:
    - "markers": the weakest of the markers wholly inside the plot, each taken by its fill or its
      ring, whichever stands out more, against the plot pixels 6 rows above and below its centre
      (the ground or a grid line; another marker or the zero line's row is no ground);
    - "title": its strongest pixel against the ground behind it, with that pixel as "title_colour";
    - "labels": the weaker of the y labels' and the x labels' strongest pixel against the ground.
    "ground" is the panel's colour, at the chart's top-left corner."""
    ox, oy = origin
    known = {}

    def pixel(x, y):
        return image.pixel(ox + x, oy + y)

    def against(colour, ground):
        if (colour, ground) not in known:
            known[(colour, ground)] = contrast(colour, ground)
        return known[(colour, ground)]

    def strongest(columns, rows, ground):
        return max(((against(pixel(x, y), ground), pixel(x, y)) for y in rows for x in columns))

    ground = pixel(1, 1)
    markers = []
    for cx, cy in expectation.centres:
        if not (PLOT_LEFT + 4 <= cx < PLOT_LEFT + PLOT_WIDTH - 4
                and PLOT_TOP + 4 <= cy < PLOT_TOP + PLOT_HEIGHT - 4):
            continue
        # Off the zero line's row, which is drawn over the markers.
        row = cy - 2 if cy - 2 != expectation.zero_row else cy + 2
        fill, ring = pixel(cx, row), pixel(cx - 4, row)
        for y in (cy - 6, cy + 6):
            if (not PLOT_TOP <= y < PLOT_TOP + PLOT_HEIGHT or y == expectation.zero_row
                    or (cx, y) in expectation.pixels):
                continue
            behind = pixel(cx, y)
            markers.append(max(against(fill, behind), against(ring, behind)))
    bottom = PLOT_TOP + PLOT_HEIGHT  # the x axis' row
    title, title_colour = strongest(range(PLOT_LEFT, PLOT_LEFT + PLOT_WIDTH), range(PLOT_TOP),
                                    ground)
    left_labels, _ = strongest(range(PLOT_LEFT - 7), range(PLOT_TOP - 8, bottom + 8), ground)
    x_labels, _ = strongest(range(PLOT_LEFT + PLOT_WIDTH + 20), range(bottom + 5, bottom + 19),
                            ground)
    return {"ground": ground, "markers": min(markers) if markers else None,
            "markers_measured": len(markers), "title": title, "title_colour": title_colour,
            "labels": min(left_labels, x_labels)}
