// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "uAccessory/side_files.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/file_replacement.h"
#include "base/qt_text.h"
#include "uAccessory/file_errors.h"
#include "uAccessory/uaccessory_internal.h"

QString MemoSideFolder(const QString& folder) {
  return folder + QStringLiteral("System/");
}

QString ListSideFolder(const QString& folder) {
  return MemoSideFolder(folder) + QStringLiteral("Settings/");
}

QString MemoSideFilePath(const QString& folder, const QString& base_name) {
  return MemoSideFolder(folder) + base_name + QStringLiteral(".txt");
}

QString ListSideFilePath(const QString& folder, const QString& base_name) {
  return ListSideFolder(folder) + base_name + QStringLiteral(".txt");
}

void CreateSideFolderFor(const QString& path) {
  try {
    base::CreateFolders(LocalPath(QFileInfo(path).path()));
  } catch (const base::FileError& error) {
    throw CannotCreate(path, error);
  }
}

namespace {

bool IsAscii(std::string_view bytes) {
  // Eight bytes at a time: a byte of 0x80 or more has its top bit set.
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    if ((word & 0x8080808080808080ULL) != 0)
      return false;
  }
  for (; i < bytes.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) >= 0x80)
      return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> ReadSideFileBytes(const QString& path) {
  try {
    return base::ReadWholeFile(LocalPath(path));
  } catch (const base::FileError& error) {
    throw CannotOpen(path, error);
  }
}

SideFileText DecodeSideFile(std::string_view bytes) {
  // A list of numbers is plain ASCII: it becomes the text at once, without the decoder's UTF-16
  // string and a copy of it, which cost a few hundred megabytes at ten million numbers.
  const base::EncodingMark mark = base::DetectEncoding(bytes);
  const std::string_view body = bytes.substr(mark.mark_size);
  if (mark.encoding == base::TextEncoding::kUtf8 && IsAscii(body)) {
    return SideFileText{QString::fromLatin1(body.data(), static_cast<qsizetype>(body.size())),
                        {mark.encoding, mark.mark_size > 0, false}};
  }
  base::DecodedText decoded = base::DecodeWithMark(bytes);
  return SideFileText{base::FromU16(decoded.text),
                      {decoded.encoding, decoded.has_mark, decoded.undecodable}};
}

std::optional<SideFileText> ReadSideFile(const QString& path) {
  const std::optional<std::string> bytes = ReadSideFileBytes(path);
  if (!bytes)
    return std::nullopt;
  return DecodeSideFile(*bytes);
}

QString OriginalPathFor(const QString& path) {
  return path + QStringLiteral(".orig");
}

namespace {

// Keeps the old file beside `path` when its encoding asks for it (see SideFileEncoding).
void KeepOriginal(const QString& path, SideFileEncoding encoding) {
  if (!encoding.keep_original)
    return;
  const QString original = OriginalPathFor(path);
  try {
    base::KeepOnce(LocalPath(path), LocalPath(original));
  } catch (const base::FileError& error) {
    throw CannotCreate(original, error);
  }
}

bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

}  // namespace

std::string SideFileBytes(QStringView text, SideFileEncoding encoding) {
  return base::EncodeWithMark(base::U16View(text), encoding.encoding, encoding.has_mark);
}

namespace {

// Writes the UTF-8 of text[begin, end) to `out`, each CR and each LF as CR LF; returns the end of
// what it wrote. `out` holds three bytes per unit, the most one unit can take. Plain ASCII, all
// a list of numbers holds, is narrowed unit by unit; the rest goes through the general encoder a
// run at a time, so that a surrogate pair within the range stays whole.
char* MemoPieceUtf8(std::u16string_view text, std::size_t begin, std::size_t end, char* out) {
  for (std::size_t i = begin; i < end; ++i) {
    const char16_t unit = text[i];
    if (unit >= 0x80) {
      std::size_t run_end = i + 1;
      while (run_end < end && text[run_end] >= 0x80)
        ++run_end;
      const std::string encoded =
          base::EncodeText(text.substr(i, run_end - i), base::TextEncoding::kUtf8);
      out = std::copy(encoded.begin(), encoded.end(), out);
      i = run_end - 1;
    } else if (unit == u'\r' || unit == u'\n') {
      *out++ = '\r';
      *out++ = '\n';
    } else {
      *out++ = static_cast<char>(unit);
    }
  }
  return out;
}

// As MemoPieceUtf8 for any encoding, through the general encoder a line at a time.
void AppendMemoPiece(std::u16string_view text, std::size_t begin, std::size_t end,
                     base::TextEncoding encoding, const std::string& line_break, std::string& out) {
  std::size_t run = begin;
  for (std::size_t i = begin; i < end; ++i) {
    if (text[i] != u'\r' && text[i] != u'\n')
      continue;
    out += base::EncodeText(text.substr(run, i - run), encoding);
    out += line_break;
    run = i + 1;
  }
  out += base::EncodeText(text.substr(run, end - run), encoding);
}

}  // namespace

std::string MemoSideFileBytes(QStringView box_text, SideFileEncoding encoding) {
  const std::u16string_view text = base::U16View(box_text);
  const std::string line_break = base::EncodeText(u"\r\n", encoding.encoding);
  std::string out;
  if (encoding.has_mark || (!text.empty() && text.front() == u'\uFEFF'))
    out += base::ByteOrderMark(encoding.encoding);
  out.reserve(out.size() + text.size() + text.size() / 8);
  // Pieces of a bounded size, never between the two halves of a surrogate pair: a text of tens of
  // megabytes is encoded without a converted copy of it, through one small buffer.
  constexpr std::size_t kPiece = 1 << 16;
  std::string buffer;
  if (encoding.encoding == base::TextEncoding::kUtf8)
    buffer.resize(3 * kPiece);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = std::min(text.size(), start + kPiece);
    if (end < text.size() && IsHighSurrogate(text[end - 1]) && end - 1 > start)
      --end;
    if (encoding.encoding == base::TextEncoding::kUtf8) {
      const char* written_end = MemoPieceUtf8(text, start, end, buffer.data());
      out.append(buffer.data(), static_cast<std::size_t>(written_end - buffer.data()));
    } else {
      AppendMemoPiece(text, start, end, encoding.encoding, line_break, out);
    }
    start = end;
  }
  return out;
}

bool WriteSideFileBytesIfChanged(const QString& path, std::string_view bytes,
                                 SideFileEncoding encoding) {
  CreateSideFolderFor(path);
  if (base::FileHolds(LocalPath(path), bytes))
    return false;
  KeepOriginal(path, encoding);
  try {
    base::ReplaceFile(LocalPath(path), bytes);
  } catch (const base::FileError& error) {
    throw CannotCreate(path, error);
  }
  return true;
}

void WriteSideFile(const QString& path, const QString& text, SideFileEncoding encoding) {
  KeepOriginal(path, encoding);
  try {
    base::ReplaceFile(LocalPath(path), SideFileBytes(text, encoding));
  } catch (const base::FileError& error) {
    throw CannotCreate(path, error);
  }
}

QString WithCrLf(const QString& text) {
  return base::WithLineBreaks(text, u"\r\n");
}

QStringList SplitTextIntoLines(const QString& text) {
  QStringList lines;
  base::ForEachLine(text, [&](QStringView line, bool ends_with_break) {
    if (ends_with_break || !line.isEmpty())
      lines.append(line.toString());
  });
  return lines;
}

QString JoinLines(const QStringList& lines) {
  QString out;
  for (const QString& line : lines)
    out += line + QStringLiteral("\r\n");
  return out;
}

namespace {

// A side file where one exists; a folder standing at its place is not one.
std::optional<SideFileText> ReadSideFileIfAFile(const QString& path) {
  if (base::FolderExists(LocalPath(path)))
    return std::nullopt;
  return ReadSideFile(path);
}

}  // namespace

std::optional<SideFileText> ReadMemoSideFile(const QString& path) {
  std::optional<SideFileText> file = ReadSideFileIfAFile(path);
  if (file)
    file->text = WithCrLf(file->text);
  return file;
}

void WriteMemoSideFile(const QString& path, const QString& text, SideFileEncoding encoding) {
  WriteSideFile(path, WithCrLf(text), encoding);
}

std::optional<SideFileLines> ReadListSideFile(const QString& path) {
  std::optional<SideFileText> file = ReadSideFileIfAFile(path);
  if (!file)
    return std::nullopt;
  return SideFileLines{SplitTextIntoLines(file->text), file->encoding};
}

void WriteListSideFile(const QString& path, const QStringList& items, SideFileEncoding encoding) {
  WriteSideFile(path, JoinLines(items), encoding);
}

bool IsPlainBaseName(const QString& value) {
  constexpr qsizetype kLongestFileName = 255;  // bytes, the limit of common file systems
  if ((value + QStringLiteral(".txt")).toUtf8().size() > kLongestFileName)
    return false;
  if (value.contains(u'/') || value.contains(u'\\') || value.contains(QStringLiteral(".."))) {
    return false;
  }
  for (QChar c : value) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7F)
      return false;
  }
  return true;
}
