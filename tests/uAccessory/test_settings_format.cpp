// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QTest>

#include "uAccessory/settings_format.h"
#include "uAccessory/uaccessory_internal.h"

namespace {

// A read list as text: "none" for no stored list, else the items joined by "|", each check-list
// item followed by "+" (checked) or "-" (clear).
QString Describe(const std::optional<QList<StoredListItem>>& items, StoredListForm form) {
  // An absent list prints as "none", which the rows use for "the stored items stay as they are". A
  // present but empty list joins zero parts into "", so the two outcomes stay apart.
  if (!items)
    return QStringLiteral("none");
  QStringList parts;
  for (const StoredListItem& item : *items)
    parts << item.text + (form == StoredListForm::kCheckList ? (item.checked ? "+" : "-") : "");
  return parts.join('|');
}

}  // namespace

// Each slot with a matching _data slot runs once per row added there, and QFETCH takes that row's
// columns by name.
class TestSettingsFormat : public QObject {
  Q_OBJECT

 private slots:
  void ExtractsBetween_data();
  void ExtractsBetween();
  void WritesLists_data();
  void WritesLists();
  void ReadsStoredLists_data();
  void ReadsStoredLists();
  void CheckListRoundTrip();
  void ItemListRoundTrip();
};

// ExtractBetween gives the text between the first match of start and the first match of end after
// it. If either is not found it gives an empty string, the same as an empty middle.
void TestSettingsFormat::ExtractsBetween_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("start");
  QTest::addColumn<QString>("end");
  QTest::addColumn<QString>("expected");

  // "=" is found at index 1 and the first "]]]" after it ends the slice, so the whole item body
  // "<*a*><*" comes back, inner markers included.
  QTest::newRow("item body") << "x=<*a*><*]]]"
                             << "="
                             << "]]]"
                             << "<*a*><*";
  // The "]]]" before "a=" is not counted; nothing follows the start, so the result is empty.
  QTest::newRow("end only before start") << "]]]a="
                                         << "a="
                                         << "]]]"
                                         << "";
  QTest::newRow("no start") << "abc]]]"
                            << "x="
                            << "]]]"
                            << "";
  QTest::newRow("no end") << "x=abc"
                          << "x="
                          << "]]]"
                          << "";
  // Only the first pair counts: "b" is returned and the later "<d>" is never looked at.
  QTest::newRow("first start, first end after it") << "a<b>c<d>"
                                                   << "<"
                                                   << ">"
                                                   << "b";
  QTest::newRow("empty between") << "<>"
                                 << "<"
                                 << ">"
                                 << "";
  // Matching is case-sensitive here: "a=" skips "A=1;" and the slice is "2".
  QTest::newRow("case matters") << "A=1;a=2;"
                                << "a="
                                << ";"
                                << "2";
  // Markers of several characters work the same way: the slice begins right after the whole start
  // marker.
  QTest::newRow("prefix marker") << "!!!text--->[check"
                                 << "!!!"
                                 << "--->["
                                 << "text";
}

void TestSettingsFormat::ExtractsBetween() {
  QFETCH(QString, text);
  QFETCH(QString, start);
  QFETCH(QString, end);
  QFETCH(QString, expected);
  QCOMPARE(ExtractBetween(text, start, end), expected);
}

// An empty checks column selects WriteItemList. Any other row goes through WriteCheckList with
// checks paired to texts by index.
void TestSettingsFormat::WritesLists_data() {
  QTest::addColumn<QStringList>("texts");
  QTest::addColumn<QList<bool>>("checks");  // empty: an item list
  QTest::addColumn<QString>("expected");

  // One case a line.
  const auto row = [](const char* name, const QStringList& texts, const QList<bool>& checks,
                      const QString& expected) {
    QTest::newRow(name) << texts << checks << expected;
  };

  // Each item is wrapped as "<*text*>" and the list is closed by "<*]]]", so the last "<*" opens
  // no item.
  row("two items", QStringList{"12", "5"}, QList<bool>{}, "<*12*><*5*><*]]]");
  // A list with no items is just the closing "<*]]]", which ReadStoredList later treats as no
  // stored list at all.
  row("no items", QStringList{}, QList<bool>{}, "<*]]]");
  // One empty item gives "<**>" before the close; read back, this form clears the list instead of
  // leaving it alone.
  row("one empty item", QStringList{""}, QList<bool>{}, "<**><*]]]");
  // A check-list item's text is followed by "--->[check+check]" or "--->[check-check]" for its
  // flag, all inside the same "<*" and "*>".
  row("check list", QStringList{"a", "b"}, QList<bool>{true, false},
      "<*a--->[check+check]*><*b--->[check-check]*><*]]]");
}

void TestSettingsFormat::WritesLists() {
  QFETCH(QStringList, texts);
  QFETCH(QList<bool>, checks);
  QFETCH(QString, expected);
  // Rows with checks must give one flag per text, since the loop below indexes checks by each
  // text's position.
  if (checks.isEmpty()) {
    QCOMPARE(WriteItemList(texts), expected);
    return;
  }
  QList<StoredListItem> items;
  for (qsizetype i = 0; i < texts.size(); ++i)
    items.append({texts[i], checks[i]});
  QCOMPARE(WriteCheckList(items), expected);
}

// Each raw row is settings text with a "[F]" section and "<name>.Items" keys on CR LF lines. The
// expected column is Describe's form of what ReadStoredList gives for section "F".
void TestSettingsFormat::ReadsStoredLists_data() {
  QTest::addColumn<QString>("raw");
  QTest::addColumn<QString>("name");  // in the section "F"
  QTest::addColumn<bool>("check_list");
  QTest::addColumn<QString>("expected");

  QTest::newRow("two items") << "[F]\r\nC.Items=<*12*><*5*><*]]]\r\n"
                             << "C" << false << "12|5";
  // "<*]]]" alone yields no list, so the caller keeps its current items, unlike the row below.
  QTest::newRow("empty list leaves items alone") << "[F]\r\nC.Items=<*]]]\r\n"
                                                 << "C" << false << "none";
  // A single empty item makes the list present but empty, which clears the items.
  QTest::newRow("one empty item clears") << "[F]\r\nC.Items=<**><*]]]\r\n"
                                         << "C" << false << "";
  // Empty items between others are dropped rather than kept as blank entries.
  QTest::newRow("empty items skipped") << "[F]\r\nC.Items=<*a*><**><*b*><*]]]\r\n"
                                       << "C" << false << "a|b";
  QTest::newRow("no key") << "[F]\r\nC.Text=x\r\n"
                          << "C" << false << "none";
  // The end mark must be on the key's own line: without "]]]" the value is not read at all.
  QTest::newRow("no end mark") << "[F]\r\nC.Items=<*a*><*\r\n"
                               << "C" << false << "none";
  QTest::newRow("end mark on a later line is not taken")
      << "[F]\r\nC.Items=<*a*><*\r\nD.Items=<*d*><*]]]\r\n"
      << "C" << false << "none";
  // The key must match the whole name before ".Items", so "AB.Items" is not taken for "B.Items".
  QTest::newRow("AB is not B") << "[F]\r\nAB.Items=<*x*><*]]]\r\nB.Items=<*y*><*]]]\r\n"
                               << "B" << false << "y";
  QTest::newRow("AB alone gives B nothing") << "[F]\r\nAB.Items=<*x*><*]]]\r\n"
                                            << "B" << false << "none";
  // Keys are looked up only under "[F]"; the same key under "[G]" is skipped even though it comes
  // first.
  QTest::newRow("only in the form's own section")
      << "[G]\r\nC.Items=<*g*><*]]]\r\n[F]\r\nC.Items=<*f*><*]]]\r\n"
      << "C" << false << "f";
  QTest::newRow("other form's section only") << "[G]\r\nC.Items=<*g*><*]]]\r\n[F]\r\n"
                                             << "C" << false << "none";
  // A key counts only at the start of a line; "C.Items=" inside another entry's value is just
  // text.
  QTest::newRow("value text is not a key") << "[F]\r\nD.Text=C.Items=<*v*><*]]]\r\n"
                                           << "C" << false << "none";
  // A line starting with ";" is a comment, so its key is not found.
  QTest::newRow("commented out") << "[F]\r\n;C.Items=<*v*><*]]]\r\n"
                                 << "C" << false << "none";
  // Section and key names match without regard to case, unlike the ExtractBetween rows above.
  QTest::newRow("names without case") << "[f]\r\nc.items=<*v*><*]]]\r\n"
                                      << "C" << false << "v";
  // Items written as "a*>b" and "c": the text after the stray "*>" is lost, the reading ends.
  QTest::newRow("item holding *> ends") << "[F]\r\nC.Items=<*a*>b*><*c*><*]]]\r\n"
                                        << "C" << false << "a|c";
  QTest::newRow("last item holding *> ends") << "[F]\r\nC.Items=<*a*>b*><*]]]\r\n"
                                             << "C" << false << "a";
  // A "*>" before the first item's "<*" does not stop the reading: "a" is still read.
  QTest::newRow("stray *> ends") << "[F]\r\nC.Items=*><*a*><*]]]\r\n"
                                 << "C" << false << "a";
  // With the end mark present but no item markers, the list is present and empty, so it clears.
  QTest::newRow("no markers clears") << "[F]\r\nC.Items=abcd]]]\r\n"
                                     << "C" << false << "";
  // A check list needs no CR LF after its value; "+" or "-" in the marker sets the checked flag.
  QTest::newRow("check list") << "[F]\r\nC.Items=<*a--->[check+check]*><*b--->[check-check]*><*]]]"
                              << "C" << true << "a+|b-";
  // An entry with the marker but no text is dropped, and the entries around it keep their flags.
  QTest::newRow("check entry without text")
      << "[F]\r\nC.Items=<*a--->[check+check]*><*--->[check-check]*><*b--->[check-check]*><*]]]"
      << "C" << true << "a+|b-";
  // In check-list form an entry without the marker is dropped. If none remain, the list is present
  // but empty, as in the next row.
  QTest::newRow("check entry without marker dropped")
      << "[F]\r\nC.Items=<*hand edited*><*b--->[check+check]*><*]]]\r\n"
      << "C" << true << "b+";
  QTest::newRow("check list of one unmarked entry clears") << "[F]\r\nC.Items=<*x*><*]]]\r\n"
                                                           << "C" << true << "";
}

void TestSettingsFormat::ReadsStoredLists() {
  QFETCH(QString, raw);
  QFETCH(QString, name);
  QFETCH(bool, check_list);
  QFETCH(QString, expected);
  // Describe gets the same form as the reader, so "+" or "-" is added only for check-list rows.
  const StoredListForm form = check_list ? StoredListForm::kCheckList : StoredListForm::kItemList;
  QCOMPARE(Describe(ReadStoredList(raw, "F", name, form), form), expected);
}

void TestSettingsFormat::CheckListRoundTrip() {
  // Cyrillic letters and a character outside the first plane must survive along with each checked
  // flag; the comparison is on whole StoredListItem values.
  const QList<StoredListItem> items{{"a", true}, {"b", false}, {"Жёлтый и 🎲", true}};
  const QString raw = "[F]\r\nL.Items=" + WriteCheckList(items) + "\r\n";
  QCOMPARE(ReadStoredList(raw, "F", "L", StoredListForm::kCheckList), items);
}

void TestSettingsFormat::ItemListRoundTrip() {
  // These texts hold "<", ">", "]]", spaces and "*" without forming "*>" or "]]]", so each must
  // come back unchanged and in order.
  const QStringList texts{"12", "5", "a b", "<x>", "]]", "*"};
  const QString raw = "[F]\r\nL.Items=" + WriteItemList(texts) + "\r\n";
  const auto read = ReadStoredList(raw, "F", "L", StoredListForm::kItemList);
  // A list with items must come back present, not as the "none" case.
  QVERIFY(read.has_value());
  QStringList back;
  for (const StoredListItem& item : *read)
    back << item.text;
  QCOMPARE(back, texts);
}

QTEST_GUILESS_MAIN(TestSettingsFormat)
#include "test_settings_format.moc"
