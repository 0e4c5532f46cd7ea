// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <iterator>

#include "base/program_folder.h"
#include "test_files.h"
#include "uAccessory/settings_format.h"
#include "uAccessory/side_files.h"
#include "uAccessory/uaccessory_internal.h"

// Registers the encoding enum so it can be a column type for addColumn and QFETCH.
Q_DECLARE_METATYPE(base::TextEncoding)

class TestSideFiles : public QObject {
  Q_OBJECT

 private slots:
  // Runs before each test function and before each data row. It makes a fresh temporary folder and
  // sets it as the program folder, so every row starts with no side files.
  void init();
  // Sets the testing program folder back to an empty string once each row is done.
  void cleanup();

  void PathsLieInTheSettingsFolder();
  void CreatesFoldersWithMissingParents();
  void WritesMemoFiles_data();
  void WritesMemoFiles();
  void WritesListFiles_data();
  void WritesListFiles();
  void ReadsWithTheMark_data();
  void ReadsWithTheMark();
  void ReadsListLines_data();
  void ReadsListLines();
  void MarkedFileWrittenBackWithItsMark();
  void MissingFileIsNothing();
  void ReadsRawSettingsText_data();
  void ReadsRawSettingsText();
  void FailedWriteRaisesAndKeepsTheFile();
  void UnreadableFileRaises();
  void BlockedFolderRaises();
  void LeadingByteOrderMarkCharacterSurvives_data();
  void LeadingByteOrderMarkCharacterSurvives();
  void KeepsAFileWithUndecodableBytesOnce_data();
  void KeepsAFileWithUndecodableBytesOnce();
  void BoxTextBytesAsTheWholeTextConverted_data();
  void BoxTextBytesAsTheWholeTextConverted();
  void WritesOnlyChangedBytes();

 private:
  // The folder of the settings file, which the side files lie in.
  QString Folder() const { return dir_->path() + "/"; }

  // Replaced by each init; the previous QTemporaryDir is destroyed then, which removes its folder
  // and files.
  std::unique_ptr<QTemporaryDir> dir_;
};

void TestSideFiles::init() {
  dir_ = std::make_unique<QTemporaryDir>();
  base::SetProgramFolderForTesting(dir_->path().toStdString());
}

void TestSideFiles::cleanup() {
  base::SetProgramFolderForTesting(std::string());
}

void TestSideFiles::PathsLieInTheSettingsFolder() {
  // Memo side files go in "System/" and list side files in "System/Settings/". Both are named
  // "<name>.txt" under the settings folder.
  const QString root = dir_->path() + "/";
  QCOMPARE(MemoSideFolder(Folder()), root + "System/");
  QCOMPARE(ListSideFolder(Folder()), root + "System/Settings/");
  QCOMPARE(MemoSideFilePath(Folder(), "Numbers_Memo"), root + "System/Numbers_Memo.txt");
  QCOMPARE(ListSideFilePath(Folder(), "UserAgentListBox"),
           root + "System/Settings/UserAgentListBox.txt");
}

void TestSideFiles::CreatesFoldersWithMissingParents() {
  // The side folders do not exist yet in a fresh temporary folder.
  QVERIFY(!QFileInfo::exists(MemoSideFolder(Folder())));
  // One call for a list file creates both "System" and "System/Settings", a missing parent
  // included.
  CreateSideFolderFor(ListSideFilePath(Folder(), "List"));
  QVERIFY(QFileInfo(ListSideFolder(Folder())).isDir());
  WriteMemoSideFile(MemoSideFilePath(Folder(), "Numbers_Memo"), "5 12");
  // A second call for an existing folder must neither fail nor disturb the memo file already
  // there.
  CreateSideFolderFor(MemoSideFilePath(Folder(), "Memo"));  // already there: nothing happens
  QCOMPARE(ReadBytes(MemoSideFilePath(Folder(), "Numbers_Memo")), QByteArray("5 12"));
}

void TestSideFiles::WritesMemoFiles_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QByteArray>("bytes");

  // Memo text is written as UTF-8 without a mark by default, and trailing blanks are not trimmed.
  QTest::newRow("5 12") << "5 12" << QByteArray("5 12");
  QTest::newRow("trailing blank kept") << "5 12 36 " << QByteArray("5 12 36 ");
  QTest::newRow("empty") << "" << QByteArray("");
  // Every LF, CR LF or lone CR is written as CR LF, so "\r\n" does not become two breaks.
  QTest::newRow("lines as crlf") << "a\nb\r\nc\rd\n" << QByteArray("a\r\nb\r\nc\r\nd\r\n");
  QTest::newRow("cyrillic as utf-8") << "Жёлтый 🎲" << QByteArray("Жёлтый 🎲");
}

void TestSideFiles::WritesMemoFiles() {
  QFETCH(QString, text);
  QFETCH(QByteArray, bytes);
  CreateSideFolderFor(MemoSideFilePath(Folder(), "Memo"));
  const QString path = MemoSideFilePath(Folder(), "Numbers_Memo");
  WriteMemoSideFile(path, text);
  QCOMPARE(ReadBytes(path), bytes);
  const std::optional<SideFileText> back = ReadMemoSideFile(path);
  QVERIFY(back.has_value());
  // The text read back has its breaks as CR LF, matching WithCrLf of what was written.
  QCOMPARE(back->text, WithCrLf(text));
  // A file written with the default encoding reads back as exactly that encoding.
  QCOMPARE(back->encoding, SideFileEncoding{});
}

void TestSideFiles::WritesListFiles_data() {
  QTest::addColumn<QStringList>("items");
  QTest::addColumn<QByteArray>("bytes");

  // Each item is followed by CR LF, the last one included, so no items means zero bytes.
  QTest::newRow("a b") << QStringList{"a", "b"} << QByteArray("a\r\nb\r\n");
  QTest::newRow("none") << QStringList{} << QByteArray("");
  // One empty item is a single bare CR LF, which the reader turns back into one empty line.
  QTest::newRow("one empty item") << QStringList{""} << QByteArray("\r\n");
  QTest::newRow("empty item inside") << QStringList{"a", "", "b"} << QByteArray("a\r\n\r\nb\r\n");
}

void TestSideFiles::WritesListFiles() {
  QFETCH(QStringList, items);
  QFETCH(QByteArray, bytes);
  CreateSideFolderFor(ListSideFilePath(Folder(), "List"));
  const QString path = ListSideFilePath(Folder(), "List");
  WriteListSideFile(path, items);
  QCOMPARE(ReadBytes(path), bytes);
  // value() throws if the file reads as absent, which fails the test.
  QCOMPARE(ReadListSideFile(path).value().lines, items);
}

// The bytes are written directly, so the reader has to detect any byte order mark itself. The text
// column shows memo breaks as CR LF.
void TestSideFiles::ReadsWithTheMark_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("text");  // as a memo: line breaks as CR LF
  QTest::addColumn<base::TextEncoding>("encoding");
  QTest::addColumn<bool>("has_mark");

  const auto utf8 = base::TextEncoding::kUtf8;
  // Without a mark the bytes are read as UTF-8 and has_mark is false.
  QTest::newRow("no mark") << QByteArray("Жa\nb") << "Жa\r\nb" << utf8 << false;
  QTest::newRow("utf-8 mark") << Utf8Mark("Жa\rb\r\n") << "Жa\r\nb\r\n" << utf8 << true;
  QTest::newRow("utf-16le") << Utf16Le("Жa\r\nb") << "Жa\r\nb" << base::TextEncoding::kUtf16Le
                            << true;
  QTest::newRow("utf-16be") << Utf16Be("Жa\nb") << "Жa\r\nb" << base::TextEncoding::kUtf16Be
                            << true;
  // Bytes that are not valid UTF-8 and carry no mark are still read as UTF-8: the bad byte becomes
  // U+FFFD, then "(" follows.
  QTest::newRow("invalid utf-8") << QByteArray("a\xC3(") << "a" + QString(QChar(0xFFFD)) + "("
                                 << utf8 << false;
  // A UTF-16LE mark with nothing after it gives empty text but keeps the detected encoding.
  QTest::newRow("mark only") << QByteArray("\xFF\xFE") << "" << base::TextEncoding::kUtf16Le
                             << true;
}

void TestSideFiles::ReadsWithTheMark() {
  QFETCH(QByteArray, bytes);
  QFETCH(QString, text);
  QFETCH(base::TextEncoding, encoding);
  QFETCH(bool, has_mark);
  const QString path = dir_->filePath("memo.txt");
  WriteBytes(path, bytes);
  const std::optional<SideFileText> read = ReadMemoSideFile(path);
  QVERIFY(read.has_value());
  QCOMPARE(read->text, text);
  QCOMPARE(read->encoding.encoding, encoding);
  QCOMPARE(read->encoding.has_mark, has_mark);
}

void TestSideFiles::ReadsListLines_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QStringList>("lines");

  // Lines end at CR LF, a lone CR or a lone LF. A break at the very end adds no empty last line.
  QTest::newRow("crlf, cr and lf") << QByteArray("a\r\nb\rc\nd") << QStringList{"a", "b", "c", "d"};
  QTest::newRow("break at the end") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
  QTest::newRow("lf at the end") << QByteArray("a\n") << QStringList{"a"};
  QTest::newRow("blank line kept") << QByteArray("a\r\n\r\nb") << QStringList{"a", "", "b"};
  // In "a\n\n" the second break ends an empty line, so one empty item follows "a".
  QTest::newRow("two breaks at the end") << QByteArray("a\n\n") << QStringList{"a", ""};
  // LF then CR is not one pair but two breaks, with an empty line between them.
  QTest::newRow("lf cr is two breaks") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
  QTest::newRow("empty") << QByteArray("") << QStringList{};
  // A single break is one empty line, the form WritesListFiles gives for one empty item.
  QTest::newRow("only a break") << QByteArray("\r\n") << QStringList{""};
  QTest::newRow("utf-16le") << Utf16Le("Ж\r\nb\r\n") << QStringList{"Ж", "b"};
}

void TestSideFiles::ReadsListLines() {
  QFETCH(QByteArray, bytes);
  QFETCH(QStringList, lines);
  const QString path = dir_->filePath("list.txt");
  WriteBytes(path, bytes);
  QCOMPARE(ReadListSideFile(path).value().lines, lines);
}

// The encoding a read returns is passed back to the write, so a marked file keeps its mark and
// encoding. This is checked for a UTF-8 memo and for a UTF-16BE list.
void TestSideFiles::MarkedFileWrittenBackWithItsMark() {
  CreateSideFolderFor(MemoSideFilePath(Folder(), "Memo"));
  const QString memo = MemoSideFilePath(Folder(), "Numbers_Memo");
  WriteBytes(memo, Utf8Mark("5 12"));
  const std::optional<SideFileText> loaded = ReadMemoSideFile(memo);
  QVERIFY(loaded.has_value());
  QCOMPARE(loaded->text, QString("5 12"));
  WriteMemoSideFile(memo, loaded->text + " Ж", loaded->encoding);
  QCOMPARE(ReadBytes(memo), Utf8Mark("5 12 Ж"));

  CreateSideFolderFor(ListSideFilePath(Folder(), "List"));
  const QString list = ListSideFilePath(Folder(), "List");
  WriteBytes(list, Utf16Be("a\r\n"));
  const std::optional<SideFileLines> items = ReadListSideFile(list);
  QVERIFY(items.has_value());
  WriteListSideFile(list, items->lines + QStringList{"b"}, items->encoding);
  QCOMPARE(ReadBytes(list), Utf16Be("a\r\nb\r\n"));
}

void TestSideFiles::MissingFileIsNothing() {
  // A missing side file reads as no value rather than as empty text or raising.
  QVERIFY(!ReadMemoSideFile(MemoSideFilePath(Folder(), "Numbers_Memo")).has_value());
  QVERIFY(!ReadListSideFile(ListSideFilePath(Folder(), "List")).has_value());
  // A missing settings file reads as an empty QString.
  QCOMPARE(ReadRawSettingsText(dir_->filePath("settings.dat")), QString());
}

void TestSideFiles::ReadsRawSettingsText_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("text");

  // Raw settings text has every line ended with CR LF, the last one included even when the file
  // had no final break.
  QTest::newRow("lines joined with crlf") << QByteArray("[F]\nA=1\rB=2") << "[F]\r\nA=1\r\nB=2\r\n";
  QTest::newRow("crlf kept") << QByteArray("[F]\r\nA=1\r\n") << "[F]\r\nA=1\r\n";
  QTest::newRow("empty") << QByteArray("") << "";
  // A UTF-16LE file is decoded, so the list value can be searched as ordinary text.
  QTest::newRow("utf-16le") << Utf16Le("[F]\r\nL.Items=<*Ж*><*]]]\r\n")
                            << "[F]\r\nL.Items=<*Ж*><*]]]\r\n";
}

void TestSideFiles::ReadsRawSettingsText() {
  QFETCH(QByteArray, bytes);
  QFETCH(QString, text);
  const QString path = dir_->filePath("settings.dat");
  WriteBytes(path, bytes);
  QCOMPARE(ReadRawSettingsText(path), text);
}

void TestSideFiles::FailedWriteRaisesAndKeepsTheFile() {
  // Only "System" is created here; "System/Settings" stays missing for the list write further
  // down.
  CreateSideFolderFor(MemoSideFilePath(Folder(), "Memo"));
  const QString memo = MemoSideFilePath(Folder(), "Numbers_Memo");
  // The write goes first to "<path>.tmp", which then replaces the file.
  WriteBytes(memo, "old");
  // Root ignores permission bits: a folder where the temporary file must go blocks the write.
  QVERIFY(QDir().mkdir(memo + ".tmp"));
  // The message quotes the path and adds the system's text for the error, here EISDIR because the
  // temporary name is a folder.
  QCOMPARE(
      ErrorOf([&] { WriteMemoSideFile(memo, "new"); }),
      QString("Cannot create file \"%1\". %2").arg(memo, QString::fromUtf8(std::strerror(EISDIR))));
  // The failed write leaves the old bytes in place.
  QCOMPARE(ReadBytes(memo), QByteArray("old"));

  const QString in_missing_folder = ListSideFilePath(Folder(), "List");
  // The list folder was never created, so creating its file fails with ENOENT.
  QCOMPARE(ErrorOf([&] { WriteListSideFile(in_missing_folder, {"a"}); }),
           QString("Cannot create file \"%1\". %2")
               .arg(in_missing_folder, QString::fromUtf8(std::strerror(ENOENT))));
}

// A folder with the settings file's name cannot be read as a file, so ReadRawSettingsText raises,
// naming the path and EISDIR.
void TestSideFiles::UnreadableFileRaises() {
  const QString folder = dir_->filePath("settings.dat");
  QVERIFY(QDir().mkdir(folder));
  const QString expected =
      QString("Cannot open file \"%1\". %2").arg(folder, QString::fromUtf8(std::strerror(EISDIR)));
  QCOMPARE(ErrorOf([&] { ReadRawSettingsText(folder); }), expected);
  // A folder in place of a side file is no side file at all.
  QVERIFY(!ReadMemoSideFile(folder));
  QVERIFY(!ReadListSideFile(folder));
}

// A regular file named "System" keeps "System/Settings" from being made.
void TestSideFiles::BlockedFolderRaises() {
  WriteBytes(dir_->filePath("System"), "a file where the folder should be");
  // The message names the side file that could not be written, not the folder on its way.
  const QString file = ListSideFilePath(Folder(), "List");
  const QString error = ErrorOf([&] { CreateSideFolderFor(file); });
  QVERIFY2(error.startsWith(QString("Cannot create file \"%1\". ").arg(file)), qPrintable(error));
  // The message must go on past its prefix with some reason; the exact error text is not checked.
  QVERIFY(error.size() > QString("Cannot create file \"%1\". ").arg(file).size());
}

// Each row is text starting with U+FEFF or U+FFFE, written in a given encoding with or without a
// mark. That first character must be kept as text and not be taken for a mark when the file is
// read.
void TestSideFiles::LeadingByteOrderMarkCharacterSurvives_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<base::TextEncoding>("encoding");
  QTest::addColumn<bool>("has_mark");

  const QString feff(QChar(0xFEFF));
  const auto utf8 = base::TextEncoding::kUtf8;
  QTest::newRow("U+FEFF first") << feff + "5 12" << utf8 << false;
  QTest::newRow("U+FEFF only") << feff << utf8 << false;
  QTest::newRow("two U+FEFF first") << feff + feff + "5" << utf8 << false;
  // The file already has a real mark here, so the reader must strip that mark and keep the text's
  // own U+FEFF after it.
  QTest::newRow("U+FEFF first, file with mark") << feff + "5" << utf8 << true;
  QTest::newRow("U+FEFF first, utf-16le") << feff + "5" << base::TextEncoding::kUtf16Le << true;
  // Taken for a swapped mark, it would turn every character after it around.
  QTest::newRow("U+FFFE first") << QString(QChar(0xFFFE)) + "5 12" << utf8 << false;
  QTest::newRow("U+FFFE first, utf-16be")
      << QString(QChar(0xFFFE)) + "5" << base::TextEncoding::kUtf16Be << true;
}

void TestSideFiles::LeadingByteOrderMarkCharacterSurvives() {
  QFETCH(QString, text);
  QFETCH(base::TextEncoding, encoding);
  QFETCH(bool, has_mark);
  // Creating the list folder also creates "System" above it, which the memo needs.
  CreateSideFolderFor(ListSideFilePath(Folder(), "List"));
  const QString memo = MemoSideFilePath(Folder(), "Numbers_Memo");
  WriteMemoSideFile(memo, text, {encoding, has_mark});
  QCOMPARE(ReadMemoSideFile(memo).value().text, text);
  // And once more, written back the way it was read.
  WriteMemoSideFile(memo, text, ReadMemoSideFile(memo).value().encoding);
  QCOMPARE(ReadMemoSideFile(memo).value().text, text);

  const QString list = ListSideFilePath(Folder(), "List");
  // The first list line carries the same leading character, followed by a second line "7".
  WriteListSideFile(list, {text, "7"}, {encoding, has_mark});
  QCOMPARE(ReadListSideFile(list).value().lines, QStringList({text, "7"}));
}

// keep says whether reading should mark the file's old bytes to be kept because they did not
// decode cleanly.
void TestSideFiles::KeepsAFileWithUndecodableBytesOnce_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<bool>("keep");

  // "5 12 ; Комментарий" written in a single-byte Cyrillic encoding.
  QTest::newRow("a cp1251 comment")
      << QByteArray("5 12 ; \xCA\xEE\xEC\xEC\xE5\xED\xF2\xE0\xF0\xE8\xE9") << true;
  QTest::newRow("a latin-1 byte") << QByteArray("5 12 caf\xE9") << true;
  // One trailing byte left over after UTF-16LE text cannot be decoded, so keep is set.
  QTest::newRow("utf-16le with an odd byte") << Utf16Le("5 12") + "x" << true;
  QTest::newRow("valid utf-8") << QByteArray("5 12 Ж") << false;
  // A properly encoded U+FFFD in valid UTF-8 is not a decoding failure.
  QTest::newRow("valid utf-8 with U+FFFD") << QByteArray("5 12 \xEF\xBF\xBD") << false;
}

void TestSideFiles::KeepsAFileWithUndecodableBytesOnce() {
  QFETCH(QByteArray, bytes);
  QFETCH(bool, keep);
  CreateSideFolderFor(MemoSideFilePath(Folder(), "Memo"));
  const QString memo = MemoSideFilePath(Folder(), "Numbers_Memo");
  // The kept copy lies beside the memo, with ".orig" added to its full name.
  const QString original = OriginalPathFor(memo);
  QCOMPARE(original, memo + ".orig");
  WriteBytes(memo, bytes);

  const std::optional<SideFileText> loaded = ReadMemoSideFile(memo);
  QVERIFY(loaded.has_value());
  QCOMPARE(loaded->encoding.keep_original, keep);
  WriteMemoSideFile(memo, "5 12", loaded->encoding);
  // With keep set, the first write copies the old bytes to the ".orig" file; otherwise no such
  // file is expected.
  QCOMPARE(ReadBytes(original), keep ? bytes : QByteArray("<missing>"));
  QCOMPARE(ReadMemoSideFile(memo).value().text, QString("5 12"));
  // The rewritten file decodes cleanly, so a fresh read no longer asks to keep it.
  QVERIFY(!ReadMemoSideFile(memo).value().encoding.keep_original);

  // A later write, even one told to keep the old file, never replaces what was kept.
  WriteMemoSideFile(memo, "7", loaded->encoding);
  QCOMPARE(ReadBytes(original), keep ? bytes : QByteArray("<missing>"));
}

void TestSideFiles::BoxTextBytesAsTheWholeTextConverted_data() {
  QTest::addColumn<base::TextEncoding>("encoding");
  QTest::addColumn<bool>("mark");
  QTest::newRow("UTF-8") << base::TextEncoding::kUtf8 << false;
  QTest::newRow("UTF-8 with its mark") << base::TextEncoding::kUtf8 << true;
  QTest::newRow("UTF-16LE") << base::TextEncoding::kUtf16Le << true;
  QTest::newRow("UTF-16BE") << base::TextEncoding::kUtf16Be << true;
}

// The bytes of a box's text, encoded piece by piece, against the text converted whole as the
// memo gives it (each LF as CR LF, then every line break as CR LF) and encoded in one go: seeded
// random texts of line breaks in every arrangement, characters outside the first plane (whose
// halves may meet a piece's end), lone halves, a leading U+FEFF and texts longer than a piece.
void TestSideFiles::BoxTextBytesAsTheWholeTextConverted() {
  QFETCH(base::TextEncoding, encoding);
  QFETCH(bool, mark);
  // keep_original is false, so only the text conversion and encoding are compared.
  const SideFileEncoding side{encoding, mark, false};
  // The alphabet mixes lone CR and LF, so that every pairing of breaks occurs. It also has a
  // character outside the first plane as a surrogate pair, lone high and low surrogates, and
  // U+FEFF.
  const QString alphabet[] = {"5",
                              " ",
                              "\r",
                              "\n",
                              "Ж",
                              "🎲",
                              QString(QChar(0xD83C)),
                              QString(QChar(0xDFB2)),
                              QString(QChar(0xFEFF))};
  // A fixed seed gives the same texts on every run, so a failing round number can be replayed.
  QRandomGenerator random(20261213);
  for (int round = 0; round < 300; ++round) {
    // Every tenth round builds 65536 to 65543 units, longer than one piece; the others build fewer
    // than 40. The text may end one unit past length, since the pair counts as two units.
    const int length = round % 10 == 0 ? 65536 + random.bounded(8) : random.bounded(40);
    QString box;
    while (box.size() < length)
      box += alphabet[random.bounded(static_cast<int>(std::size(alphabet)))];
    QString whole = box;
    // An original "\r\n" becomes "\r\r\n" here, a lone CR then a CR LF, and WithCrLf then makes
    // every break CR LF.
    whole.replace(u'\n', QStringLiteral("\r\n"));
    const std::string expected = SideFileBytes(WithCrLf(whole), side);
    const std::string got = MemoSideFileBytes(box, side);
    // Only a mismatch fails; the message gives the round and length instead of bytes that may run
    // to 65536 units or more.
    if (got != expected)
      QFAIL(qPrintable(
          QString("round %1: the bytes differ for a text of %2 units").arg(round).arg(box.size())));
  }
}

// A file that holds the bytes already is left alone, the same file and no temporary beside it;
// other bytes, even of the same length, replace it.
void TestSideFiles::WritesOnlyChangedBytes() {
  const QString path = MemoSideFilePath(Folder(), "Numbers_Memo");
  // The first write returns true and must work without the "System" folder being created first; {}
  // is the default encoding.
  QVERIFY(WriteSideFileBytesIfChanged(path, "5 12 7", {}));
  QCOMPARE(ReadBytes(path), QByteArray("5 12 7"));
  // A replacement renames a new file over the old one: another inode.
  const auto inode = [&path] {
    // Gives the file's inode, or 0 if stat fails.
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
  };
  const auto before = inode();
  // Identical bytes return false and leave the same inode, so the file was not replaced.
  QVERIFY(!WriteSideFileBytesIfChanged(path, "5 12 7", {}));
  QCOMPARE(inode(), before);
  // Bytes of the same length that differ are still written.
  QVERIFY(WriteSideFileBytesIfChanged(path, "5 12 8", {}));
  QCOMPARE(ReadBytes(path), QByteArray("5 12 8"));
  // Shorter and then empty contents replace the file too, so nothing of the old bytes remains
  // after them.
  QVERIFY(WriteSideFileBytesIfChanged(path, "5 12", {}));
  QCOMPARE(ReadBytes(path), QByteArray("5 12"));
  QVERIFY(WriteSideFileBytesIfChanged(path, "", {}));
  QCOMPARE(ReadBytes(path), QByteArray(""));
  // No temporary file is left in the memo folder after any of these writes.
  QCOMPARE(QDir(MemoSideFolder(Folder())).entryList({"*.tmp"}), QStringList());
}

QTEST_GUILESS_MAIN(TestSideFiles)
#include "test_side_files.moc"
