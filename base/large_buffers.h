// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace base {

// Has every buffer of a megabyte or more given back to the system as soon as it is freed.
//
// A long list's text, its encoding for a save and the chart's columns are buffers of tens of
// megabytes that come and go with every save and every rebuild. Once such a buffer is freed,
// glibc raises its threshold for allocating with mmap to that size, so the next ones come from
// the heap, whose freed memory stays with the process: at ten million numbers the memory grows
// by a few dozen megabytes with each Enter. A fixed threshold keeps that from happening. Called
// once, first thing at start-up.
void ReturnLargeBuffersWhenFreed();

}  // namespace base
