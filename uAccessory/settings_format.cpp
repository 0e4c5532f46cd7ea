// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "uAccessory/settings_format.h"

#include "base/qt_text.h"
#include "uAccessory/profile.h"
#include "uAccessory/side_files.h"
#include "uAccessory/uaccessory_internal.h"

namespace {

// A list's text puts each item between kItemStart and kItemEnd and ends with kListEnd; a
// check-list entry adds kChecked or kUnchecked after its text, and both begin with kCheckMarker,
// where the item text is cut.
const QString kItemStart = QStringLiteral("<*");
const QString kItemEnd = QStringLiteral("*>");
const QString kListEnd = QStringLiteral("]]]");
const QString kChecked = QStringLiteral("--->[check+check]");
const QString kUnchecked = QStringLiteral("--->[check-check]");
const QString kCheckMarker = QStringLiteral("--->[");

// The value of "<name>.Items" in the first section named `section`, up to the end of its line.
std::optional<QStringView> FindItemsValue(const QString& text, const QString& section,
                                          const QString& name) {
  const QString key = name + QStringLiteral(".Items");
  bool in_section = false;
  bool section_passed = false;
  std::optional<QStringView> found;
  // Each header sets in_section afresh; a header that follows the matched section sets
  // section_passed, so a later section of the same name is never searched, and `found` keeps the
  // first matching key.
  base::ForEachLine(text, [&](QStringView text_line, bool /*ends_with_break*/) {
    if (found || section_passed)
      return;
    const ProfileLine line = ClassifyProfileLine(text_line);
    if (line.kind == ProfileLineKind::kSection) {
      section_passed = in_section;
      in_section = SameProfileName(line.name, section);
    } else if (in_section && line.kind == ProfileLineKind::kKey &&
               SameProfileName(line.name, key)) {
      found = line.value;
    }
  });
  return found;
}

}  // namespace

QString ReadRawSettingsText(const QString& settings_path) {
  const std::optional<std::string> bytes = ReadSideFileBytes(settings_path);
  return bytes ? RawSettingsText(*bytes) : QString();
}

QString RawSettingsText(std::string_view settings_bytes) {
  // Decoding and joining again gives one text with CR LF breaks, whatever the file's encoding and
  // line breaks.
  return JoinLines(SplitTextIntoLines(DecodeSideFile(settings_bytes).text));
}

QString ExtractBetween(const QString& text, const QString& start_marker,
                       const QString& end_marker) {
  const qsizetype start = text.indexOf(start_marker);
  // With no end marker anywhere the result is empty; otherwise the end is looked for only after
  // the start marker, so "*>x<*y*>" gives "y".
  if (start < 0 || !text.contains(end_marker))
    return QString();
  const qsizetype from = start + start_marker.size();
  const qsizetype end = text.indexOf(end_marker, from);
  if (end < 0)
    return QString();
  return text.sliced(from, end - from);
}

QString WriteItemList(const QStringList& items) {
  QString out = kItemStart;
  for (const QString& item : items)
    out += item + kItemEnd + kItemStart;
  return out + kListEnd;
}

QString WriteCheckList(const QList<StoredListItem>& items) {
  QString out = kItemStart;
  for (const StoredListItem& item : items)
    out += item.text + (item.checked ? kChecked : kUnchecked) + kItemEnd + kItemStart;
  return out + kListEnd;
}

std::optional<QList<StoredListItem>> ReadStoredList(const QString& raw_settings_text,
                                                    const QString& section, const QString& name,
                                                    StoredListForm form) {
  const std::optional<QStringView> value = FindItemsValue(raw_settings_text, section, name);
  if (!value)
    return std::nullopt;
  // The body starts with the "=" of its key line and runs to the list's end mark, which must
  // stand on the same line; "=<*" alone is a stored empty list.
  QString body = u'=' + value->toString();
  const qsizetype list_end = body.indexOf(kListEnd);
  if (list_end < 0)
    return std::nullopt;
  body.truncate(list_end);
  // Three characters or fewer is at most "=<*": the stored empty list.
  if (body.size() <= 3)
    return std::nullopt;

  QList<StoredListItem> items;
  // Each pass takes the first entry and removes it: "=<*12*><*5*><*" gives "12" and leaves
  // "=<*5*><*", then "5" leaves "=<*", which has no "*>" and ends the loop.
  do {
    const QString entry = ExtractBetween(body, kItemStart, kItemEnd);
    const QString pattern = kItemStart + entry + kItemEnd;
    const qsizetype at = body.indexOf(pattern, 0, Qt::CaseInsensitive);
    if (at < 0)
      break;  // nothing would be removed: an item text held "*>"
    body.remove(at, pattern.size());
    StoredListItem item;
    if (form == StoredListForm::kItemList) {
      item.text = entry;
    } else {
      // For "abc--->[check+check]", the "!!!" put in front is a start marker that is always there,
      // so the text is "abc" and checked is true; an entry without "--->[" gives an empty text and
      // is skipped.
      item.checked = entry.contains(kChecked);
      item.text =
          ExtractBetween(QStringLiteral("!!!") + entry, QStringLiteral("!!!"), kCheckMarker);
    }
    if (!item.text.isEmpty())
      items.append(item);
  } while (body.contains(kItemStart) && body.contains(kItemEnd));
  return items;
}
