// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The questions a screen reader asks an accessible text about a unit of it, and their replies,
// for the tests that put the same questions to our boxes and to Qt's own widgets.

#include <QAccessible>
#include <QString>

#include <array>

namespace accessible_text {

// Which unit a question asks for: the one before the unit at the offset, that one, or the one
// after it (textBeforeOffset, textAtOffset, textAfterOffset).
enum class Side { kBefore, kAt, kAfter };

inline constexpr std::array<Side, 3> kSides = {Side::kBefore, Side::kAt, Side::kAfter};

inline constexpr std::array<QAccessible::TextBoundaryType, 6> kBoundaries = {
    QAccessible::CharBoundary,      QAccessible::WordBoundary, QAccessible::SentenceBoundary,
    QAccessible::ParagraphBoundary, QAccessible::LineBoundary, QAccessible::NoBoundary};

struct Reply {
  QString text;
  int start = 0;
  int end = 0;
  bool operator==(const Reply&) const = default;
};

inline Reply Ask(const QAccessibleTextInterface& text, Side side,
                 QAccessible::TextBoundaryType boundary, int offset) {
  Reply reply;
  switch (side) {
    case Side::kBefore:
      reply.text = text.textBeforeOffset(offset, boundary, &reply.start, &reply.end);
      break;
    case Side::kAt:
      reply.text = text.textAtOffset(offset, boundary, &reply.start, &reply.end);
      break;
    case Side::kAfter:
      reply.text = text.textAfterOffset(offset, boundary, &reply.start, &reply.end);
      break;
  }
  return reply;
}

inline QString Name(Side side) {
  switch (side) {
    case Side::kBefore:
      return QStringLiteral("textBeforeOffset");
    case Side::kAt:
      return QStringLiteral("textAtOffset");
    case Side::kAfter:
      return QStringLiteral("textAfterOffset");
  }
  return {};
}

inline QString Name(QAccessible::TextBoundaryType boundary) {
  switch (boundary) {
    case QAccessible::CharBoundary:
      return QStringLiteral("CharBoundary");
    case QAccessible::WordBoundary:
      return QStringLiteral("WordBoundary");
    case QAccessible::SentenceBoundary:
      return QStringLiteral("SentenceBoundary");
    case QAccessible::ParagraphBoundary:
      return QStringLiteral("ParagraphBoundary");
    case QAccessible::LineBoundary:
      return QStringLiteral("LineBoundary");
    case QAccessible::NoBoundary:
      return QStringLiteral("NoBoundary");
  }
  return {};
}

inline QString Describe(const Reply& reply) {
  return QStringLiteral("%1..%2 \"%3\"").arg(reply.start).arg(reply.end).arg(reply.text);
}

// "textAtOffset(3, WordBoundary) on \"100\" with the caret at 3", with line breaks shown as \n.
inline QString Describe(const QString& text, int caret, Side side,
                        QAccessible::TextBoundaryType boundary, int offset) {
  QString shown = text;
  shown.replace(u'\n', QStringLiteral("\\n"));
  return QStringLiteral("%1(%2, %3) on \"%4\" with the caret at %5")
      .arg(Name(side))
      .arg(offset)
      .arg(Name(boundary), shown)
      .arg(caret);
}

// The reply is a range inside a text of `length` characters, start <= end, holding the text it
// names.
inline bool IsRangeOf(const Reply& reply, const QString& text) {
  return 0 <= reply.start && reply.start <= reply.end && reply.end <= text.size() &&
         reply.text == text.mid(reply.start, reply.end - reply.start);
}

}  // namespace accessible_text
