// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class QWidget;

namespace ui {

class TChart;

// Telling a screen reader, once and without moving the keyboard focus, about something that
// happened away from the focus: the chart, which is not in the Tab order, rebuilt after Enter in
// the number box, a click of the button or a step of the spin box.
//
// How it is said. Each window gets one announcer: a child widget of no size that assistive
// technology sees as a notification (QAccessible::Notification) named by the text to say. To say a
// text the announcer is hidden, takes the text as its name and is shown again. Qt sends the showing
// as "object:state-changed:showing" on the accessibility bus, and Orca speaks a notification that
// becomes showing whatever holds the focus, its role word first ("notification ...", in the
// desktop's language), and keeps it in its list of notification messages. The announcer draws
// nothing, takes neither the focus nor the mouse, and stays shown with its last text until the next
// one, so that a screen reader that looks at it later still finds a text.
//
// Why this way, with Qt 6.4 and Orca 43. Qt has no announcement event before 6.8. Orca presents a
// description or name change of the object that has the focus, but Qt 6.4 sends such a change with
// the object in place of the new text, which Orca 43 fails on and says nothing (its debug log shows
// the exception); it would also leave the text on the control. Orca 43 follows live regions in web
// content only. What Orca says is checked by tests/e2e/test_orca.py.

// Says `text` once through the announcer of `window` (made at the first call), after whatever the
// accessibility events sent before it make a screen reader say. Each call is said, also the same
// text twice in a row: each is news of its own. An empty text, no window or a window that is not
// shown says nothing.
void Announce(QWidget* window, const QString& text);

// What the chart shows, in the words of its accessible description: the description's first piece
// (the number of points) and, when the chart shows points, its second (the last balance). The
// pieces are separated by "; ".
QString ChartResult(const TChart& chart);

// Announces ChartResult in the chart's window once the current event has been handled: by then the
// chart has brought its description up to date (it does so at the next turn of the event loop, as
// asked while the points were added), and the focused control has sent its own events (the space
// after Enter, the spin box's new value), so a screen reader says them first. Calls made before the
// announcement went out make one announcement, of the chart as it is then. A chart destroyed
// meanwhile announces nothing, nor does one that is not visible when asked: the window is still
// being built and its state restored, a rebuild nobody asked for. Call it after the handler's last
// change of the chart and after the last time it lets pending events run (ProcessMessages), which
// would say the result too early.
void AnnounceChartResult(TChart* chart);

}  // namespace ui
