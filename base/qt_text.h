// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/parse_integer.h"
#include "base/text_encoding.h"

namespace base {

// Qt's strings as the toolkit-free helpers take them: the same UTF-16 code units, not copied.
inline std::u16string_view U16View(QStringView text) {
  return {text.utf16(), static_cast<std::size_t>(text.size())};
}

// The same UTF-16 code units as a Qt string, every one of them. Not QString::fromStdU16String:
// that takes a leading U+FEFF for a byte-order mark and drops it, and a leading U+FFFE for a
// swapped one and swaps every unit after it.
inline QString FromU16(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

// Calls `visit` with each line of `text` and the line break that ends it (CR LF, a lone CR or a
// lone LF); the part after the last break comes last, possibly empty, with an empty break.
template <typename Visit>
void ForEachLineAndBreak(QStringView text, Visit&& visit) {
  const qsizetype n = text.size();
  qsizetype start = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (c != u'\r' && c != u'\n')
      continue;
    const qsizetype break_length = c == u'\r' && i + 1 < n && text[i + 1] == u'\n' ? 2 : 1;
    visit(text.sliced(start, i - start), text.sliced(i, break_length));
    i += break_length - 1;
    start = i + 1;
  }
  visit(text.sliced(start), QStringView());
}

// As ForEachLineAndBreak, telling only whether a line break ends the line.
template <typename Visit>
void ForEachLine(QStringView text, Visit&& visit) {
  ForEachLineAndBreak(
      text, [&](QStringView line, QStringView line_break) { visit(line, !line_break.isEmpty()); });
}

// `text` with every line break (CR LF, a lone CR or a lone LF) written as `line_break`. A text
// whose breaks are all `line_break` already (one without any, too) is returned shared, not copied.
inline QString WithLineBreaks(const QString& text, QStringView line_break) {
  bool all_alike = true;
  ForEachLineAndBreak(text, [&](QStringView, QStringView found) {
    all_alike = all_alike && (found.isEmpty() || found == line_break);
  });
  if (all_alike)
    return text;
  QString out;
  out.reserve(text.size() + text.size() / 16);
  ForEachLineAndBreak(text, [&](QStringView line, QStringView found) {
    out.append(line);
    if (!found.isEmpty())
      out.append(line_break);
  });
  return out;
}

// `text`, whose line breaks are LF alone (the text box's own), with each LF written as CR LF; any
// CR stays as it is. A text without LF is returned shared, not copied.
inline QString LfAsCrLf(const QString& text) {
  if (!text.contains(u'\n'))
    return text;
  QString out = text;
  out.replace(u'\n', QStringLiteral("\r\n"));
  return out;
}

// A path's bytes as a Qt string and back, losing nothing (see DecodePath): unlike
// QFile::decodeName and encodeName, which turn every byte that is not UTF-8 into U+FFFD for good.
inline QString PathFromBytes(std::string_view bytes) {
  return FromU16(DecodePath(bytes));
}
inline std::string PathBytes(QStringView path) {
  return EncodePath(U16View(path));
}
// The path as a person reads it, for messages: the bytes that are not UTF-8 as U+FFFD.
inline QString ShownPath(QStringView path) {
  return FromU16(ShownPath(U16View(path)));
}

// The program's integer syntax over a Qt string.
inline std::optional<std::int32_t> ParseInteger(QStringView text) {
  return base::ParseInteger(U16View(text));
}

}  // namespace base
