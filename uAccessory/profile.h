// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringView>
#include <QTime>

#include <functional>
#include <memory>
#include <optional>
#include <string>

struct ProfileImage;

// The profile file `settings.dat`: sections "[name]" holding lines "key=value".
//
// Every call reads the file afresh or rewrites it; nothing is cached between calls, so the file
// on disk is always the truth (outside a batch, see BeginBatch, and a held reading, see
// HoldReading). A write keeps every line it does not change byte for byte (other sections,
// comments, blank lines, foreign text, line endings, the encoding and its byte-order mark) and
// replaces the file atomically: a failed write leaves the old file as it was and raises "Unable
// to write to <path>".
//
// Reading: names match without regard to case and are trimmed of spaces and tabs; only the
// first section of a name and the first matching key in it count; one pair of enclosing quotes
// is removed from a value; a missing file, section or key gives the caller's default. A file
// that exists but cannot be read raises "Cannot open file "<path>". <reason>".
class TProfileFile {
 public:
  TProfileFile() = default;
  explicit TProfileFile(const QString& path) { Open(path); }

  // Binds the layer to the file; touches no file.
  void Open(const QString& path) { path_ = path; }
  // Writes a pending batch, then unbinds the layer. A batch that leaves the file's bytes as they
  // were writes nothing.
  void Close();
  // From here to Close, reads and writes work on a copy held in memory and Close replaces the
  // file once. A save of many keys then leaves the file either as it was or complete, even when
  // it fails or the process dies half-way; a batch dropped without Close writes nothing.
  void BeginBatch();
  // As BeginBatch, but as if the file did not exist: the file is never read, and Close or
  // TakeBatch hand over a whole new file when anything was written.
  void BeginEmptyBatch();
  // Parses the file's bytes, read already by the caller (nothing for a missing file); from here
  // to Close, reads look their keys up in them and writes start from them, so a restore of many
  // keys reads and parses the file once, for the keys and the stored lists together, rather than
  // once per key. Writes still replace the file at once, and the layer goes on from the bytes it
  // wrote.
  void HoldReading(std::optional<std::string> bytes);
  // Ends the batch as Close does, but hands over what Close would write instead of writing it:
  // the file's new bytes, or nothing when they are the bytes it began with (or no batch is
  // open). WriteProfileBytes writes them later, on any thread.
  std::optional<std::string> TakeBatch();
  const QString& Path() const { return path_; }

  QString ReadString(const QString& section, const QString& key,
                     const QString& default_value) const;
  // Writes "key=value"; a line break inside the value is written as a space so that no value
  // can break the file's structure.
  void WriteString(const QString& section, const QString& key, const QString& value);

  // Read with the program's integer syntax (decimal, or hexadecimal with "$", "x", "0x");
  // anything else gives the default. Written in decimal.
  int ReadInteger(const QString& section, const QString& key, int default_value) const;
  void WriteInteger(const QString& section, const QString& key, int value);

  // Stored as "1" or "0"; read as an integer, any non-zero value being true.
  bool ReadBool(const QString& section, const QString& key, bool default_value) const;
  void WriteBool(const QString& section, const QString& key, bool value);

  // General format, at most 15 significant digits, the system locale's decimal separator and no
  // group separators; read with the system locale. Unparsable text gives the default.
  double ReadFloat(const QString& section, const QString& key, double default_value) const;
  void WriteFloat(const QString& section, const QString& key, double value);

  // The time of day in the system locale's long time format. A missing key reads the default
  // formatted that way; text that is not a time raises "'<text>' is not a valid time".
  QTime ReadTime(const QString& section, const QString& key, QTime default_value) const;
  void WriteTime(const QString& section, const QString& key, QTime value);

  // Removes the header of the first section of that name and its key lines; comments, blank
  // lines and foreign lines stay. A missing section or file is left alone and nothing is written.
  void EraseSection(const QString& section);
  // As EraseSection, but key lines for which `keep` returns true stay byte for byte, and with them
  // the header, so that they still belong to the section.
  void EraseSection(const QString& section, const std::function<bool(QStringView key)>& keep);

 private:
  // The file's bytes as the batch has them (nothing: no file), and whether a write changed them.
  struct Batch {
    std::optional<std::string> bytes;
    std::optional<std::string> original;  // as read when the batch began
    bool changed = false;
  };
  // The file parsed into lines (ProfileImage in profile.cpp); nullptr stands for no file.
  using Image = std::shared_ptr<const ProfileImage>;
  // The file as the next read sees it: the batch's bytes, the held reading, or the file read now
  // (a failure raised as a read's).
  Image ImageToRead() const;
  // The same for a write, whose failure to read raises as a write's.
  Image ImageToWrite() const;
  void Store(const std::string& bytes);

  QString path_;
  std::optional<Batch> batch_;
  // The file as HoldReading parsed it, and as the writes since left it.
  std::optional<Image> held_;
};

// Replaces the profile file `path` by `bytes` (a batch's, see TakeBatch), atomically and durably;
// raises "Unable to write to <path>" as a write of the layer does.
void WriteProfileBytes(const QString& path, const std::string& bytes);

// How one line of a profile file reads. Shared with the reader of stored lists so that both see
// the file the same way.
enum class ProfileLineKind {
  kBlank,    // empty or only spaces and tabs
  kComment,  // first non-blank character is ';'
  kSection,  // first non-blank character is '['; `name` is the trimmed section name
  kKey,      // holds '='; `name` and `value` are the trimmed key and value, quotes kept
  kForeign,  // anything else: never matches and is never removed
};
struct ProfileLine {
  ProfileLineKind kind = ProfileLineKind::kBlank;
  QStringView name;
  QStringView value;
};
ProfileLine ClassifyProfileLine(QStringView line);

// Whether two section or key names are the same: trimmed, compared without regard to case.
bool SameProfileName(QStringView a, QStringView b);

// The system locale's long time format without its time-zone field: a time of day has no zone,
// and a format with one does not read back what it wrote.
QString LongTimeFormat();
