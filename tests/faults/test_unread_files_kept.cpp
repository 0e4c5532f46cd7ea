// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <sys/stat.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "main_form_fixture.h"
#include "test_files.h"
#include "test_main.h"

// A file that could not be read at start stays as it is at every save (the not-restored rule),
// but what the person types in that session is not dropped: a save writes it beside the file,
// under ".unsaved" (".unsaved.2", ".unsaved.3", ... when that name is taken: an earlier copy is
// never replaced), and says where in one message. Saves while running keep replacing the one
// copy they chose and tell it once.
//
// Tests run as root, where a file of mode 000 is still readable; a named pipe, a folder or a
// symbolic link at the file's place is not read by the program, so they stand in for a file the
// user may not read.

namespace {

const QByteArray kSettings =
    "; kept\r\n[mainForm]\r\nNumbers_Memo.File=Numbers_Memo\r\n  DotsPerPage_SE.Value = $12C\r\n"
    "Debug_CheckBox.Checked=1\r\n";
const QByteArray kNumbers = "5 12";
const QByteArray kEarlier = "an earlier copy\r\n";

// The name of the n-th copy kept beside `path`: ".unsaved", then ".unsaved.2" and on.
QString KeptName(const QString& path, int n) {
  return n == 1 ? path + ".unsaved" : path + ".unsaved." + QString::number(n);
}

// The copies beside `path`, sorted by name.
QStringList KeptCopies(const QString& path) {
  const QFileInfo info(path);
  return QDir(info.absolutePath())
      .entryList({info.fileName() + ".unsaved*"}, QDir::Files | QDir::Hidden, QDir::Name);
}

QStringList Messages(const QStringList& events) {
  QStringList messages;
  for (const QString& event : events) {
    if (event.startsWith("message: "))
      messages << event;
  }
  return messages;
}

}  // namespace

class TestUnreadFilesKept : public QObject {
  Q_OBJECT

 private slots:
  void TypedTextKeptBeside_data();
  void TypedTextKeptBeside();
  void SettingsKeptBeside_data();
  void SettingsKeptBeside();
  void SettingsFolderWithoutSideFile();
  void SavesWhileRunningKeepOneCopy();
  void EmptyBoxKeepsNothing();
};

void TestUnreadFilesKept::TypedTextKeptBeside_data() {
  QTest::addColumn<QString>("obstacle");
  QTest::addColumn<int>("earlier");  // copies kept by earlier sessions
  QTest::newRow("a link, no earlier copy") << "link" << 0;
  QTest::newRow("a pipe, no earlier copy") << "pipe" << 0;
  QTest::newRow("a link, one earlier copy") << "link" << 1;
  QTest::newRow("a pipe, two earlier copies") << "pipe" << 2;
}

void TestUnreadFilesKept::TypedTextKeptBeside() {
  QFETCH(QString, obstacle);
  QFETCH(int, earlier);

  MainFormFixture f;
  QTemporaryDir elsewhere_folder;
  const QString elsewhere = elsewhere_folder.filePath("numbers.txt");
  QVERIFY(WriteBytes(elsewhere, kNumbers));
  const QString settings = f.Settings();
  const QString memo_file = f.folder.filePath("System/Numbers_Memo.txt");
  QVERIFY(WriteBytes(settings, kSettings));
  QVERIFY(PutObstacle(memo_file, obstacle, elsewhere));
  for (int n = 1; n <= earlier; ++n)
    QVERIFY(WriteBytes(KeptName(memo_file, n), kEarlier + QByteArray::number(n)));

  TmainForm& form = f.OpenShown();
  QCOMPARE(f.recorder.Events().size(), 1);
  QVERIFY2(f.recorder.Events()[0].startsWith("error: Cannot open file \"" + memo_file + "\". "),
           qPrintable(f.recorder.Events()[0]));
  QCOMPARE(form.Numbers_Memo->Text(), QString());

  f.recorder.Clear();
  f.Type(form.Numbers_Memo, " 7 8");
  f.Enter();
  const QString typed = form.Numbers_Memo->Text();
  QVERIFY2(typed.contains("7 8"), qPrintable(typed));
  QVERIFY(form.close());

  // The unread file and everything stored stay; the text is in the first free name beside it.
  QVERIFY(IsObstacle(memo_file, obstacle));
  QCOMPARE(ReadBytes(elsewhere), kNumbers);
  QCOMPARE(ReadBytes(settings), kSettings);
  const QString kept = KeptName(memo_file, earlier + 1);
  QCOMPARE(ReadBytes(kept), typed.toUtf8());
  for (int n = 1; n <= earlier; ++n)
    QCOMPARE(ReadBytes(KeptName(memo_file, n)), kEarlier + QByteArray::number(n));
  QCOMPARE(KeptCopies(memo_file).size(), earlier + 1);
  // No temporary file is left beside them.
  QStringList others = QDir(f.folder.filePath("System")).entryList(QDir::Files | QDir::Hidden);
  others.removeAll("Numbers_Memo.txt");
  QCOMPARE(others, KeptCopies(memo_file));

  const QStringList events = f.recorder.Events();
  QCOMPARE(events.size(), 1);
  QVERIFY2(events[0].startsWith("message: ") && events[0].contains("«" + memo_file + "»") &&
               events[0].contains("«" + kept + "»"),
           qPrintable(events[0]));
}

void TestUnreadFilesKept::SettingsKeptBeside_data() {
  QTest::addColumn<QString>("obstacle");
  QTest::addColumn<int>("earlier");
  QTest::newRow("a folder, no earlier copy") << "folder" << 0;
  QTest::newRow("a pipe, no earlier copy") << "pipe" << 0;
  QTest::newRow("a link, one earlier copy") << "link" << 1;
}

void TestUnreadFilesKept::SettingsKeptBeside() {
  QFETCH(QString, obstacle);
  QFETCH(int, earlier);

  MainFormFixture f;
  QTemporaryDir elsewhere_folder;
  const QString elsewhere = elsewhere_folder.filePath("settings.dat");
  QVERIFY(WriteBytes(elsewhere, kSettings));
  const QString settings = f.Settings();
  const QString memo_file = f.folder.filePath("System/Numbers_Memo.txt");
  QVERIFY(WriteBytes(memo_file, kNumbers));
  QVERIFY(PutObstacle(settings, obstacle, elsewhere));
  for (int n = 1; n <= earlier; ++n)
    QVERIFY(WriteBytes(KeptName(settings, n), kEarlier));

  // The start says it could not read settings.dat, and still finds the list under its own name.
  TmainForm& form = f.OpenShown();
  QCOMPARE(f.recorder.Events().size(), 1);
  QVERIFY2(f.recorder.Events()[0].startsWith("error: Cannot open file \"" + settings + "\". "),
           qPrintable(f.recorder.Events()[0]));
  QCOMPARE(form.Numbers_Memo->Text(), QString::fromUtf8(kNumbers));
  QCOMPARE(form.DotsPerPage_SE->Text(), QString("100"));

  f.recorder.Clear();
  form.Numbers_Memo->SetSelStart(form.Numbers_Memo->TextLength());
  f.Type(form.Numbers_Memo, " 7 8");
  f.Enter();
  form.DotsPerPage_SE->SetValue(300);
  const QString typed = form.Numbers_Memo->Text();
  QVERIFY2(typed.startsWith("5 12 7 8"), qPrintable(typed));
  QVERIFY(form.close());

  // The side file was read, so it is written as always; settings.dat's values go beside it.
  QCOMPARE(ReadBytes(memo_file), typed.toUtf8());
  QVERIFY(IsObstacle(settings, obstacle));
  QCOMPARE(ReadBytes(elsewhere), kSettings);
  const QString kept = KeptName(settings, earlier + 1);
  QCOMPARE(ReadBytes(kept), QByteArray("[mainForm]\r\nNumbers_Memo.File=Numbers_Memo\r\n"
                                       "DotsPerPage_SE.Value=300\r\nDebug_CheckBox.Checked=0\r\n"));
  for (int n = 1; n <= earlier; ++n)
    QCOMPARE(ReadBytes(KeptName(settings, n)), kEarlier);
  QCOMPARE(KeptCopies(settings).size(), earlier + 1);

  const QStringList events = f.recorder.Events();
  QCOMPARE(events.size(), 1);
  QVERIFY2(events[0].startsWith("message: ") && events[0].contains("«" + settings + "»") &&
               events[0].contains("«" + kept + "»"),
           qPrintable(events[0]));
}

// A folder at settings.dat's name and no list yet: the start says it cannot read it, the list
// typed is saved as always and the settings beside the folder, instead of every close refusing.
void TestUnreadFilesKept::SettingsFolderWithoutSideFile() {
  MainFormFixture f;
  const QString settings = f.Settings();
  QVERIFY(QDir().mkpath(settings));
  TmainForm& form = f.OpenShown();
  QCOMPARE(f.recorder.Events().size(), 1);
  QVERIFY2(f.recorder.Events()[0].startsWith("error: Cannot open file \"" + settings + "\". "),
           qPrintable(f.recorder.Events()[0]));
  f.recorder.Clear();
  f.Type(form.Numbers_Memo, "5 12");
  f.Enter();
  QVERIFY(form.close());
  QCOMPARE(ReadBytes(f.folder.filePath("System/Numbers_Memo.txt")), QByteArray("5 12 "));
  QVERIFY(QFileInfo(settings).isDir());
  QCOMPARE(ReadBytes(KeptName(settings, 1)),
           QByteArray("[mainForm]\r\nNumbers_Memo.File=Numbers_Memo\r\n"
                      "DotsPerPage_SE.Value=100\r\nDebug_CheckBox.Checked=0\r\n"));
  QCOMPARE(f.recorder.Events().size(), 1);
  QVERIFY2(f.recorder.Events()[0].contains("«" + KeptName(settings, 1) + "»"),
           qPrintable(f.recorder.Events()[0]));
}

void TestUnreadFilesKept::SavesWhileRunningKeepOneCopy() {
  MainFormFixture f;
  const QString memo_file = f.folder.filePath("System/Numbers_Memo.txt");
  QVERIFY(WriteBytes(f.Settings(), kSettings));
  QVERIFY(PutObstacle(memo_file, "pipe", QString()));
  const QString first = KeptName(memo_file, 1);

  TmainForm& form = f.OpenShown();
  form.StartSavingWhileRunning();
  f.recorder.Clear();
  f.Type(form.Numbers_Memo, "7 8");
  f.Enter();
  QTRY_COMPARE(ReadBytes(first), form.Numbers_Memo->Text().toUtf8());
  QTRY_COMPARE(Messages(f.recorder.Events()).size(), 1);
  QVERIFY(f.recorder.Events()[0].contains("«" + first + "»"));

  // Later saves replace that same copy, quietly.
  f.Type(form.Numbers_Memo, "9 10");
  f.Enter();
  QTRY_COMPARE(ReadBytes(first), form.Numbers_Memo->Text().toUtf8());
  f.Type(form.Numbers_Memo, "11");
  QTRY_COMPARE(ReadBytes(first), form.Numbers_Memo->Text().toUtf8());
  const QString last = form.Numbers_Memo->Text();
  QVERIFY(form.close());
  QCOMPARE(ReadBytes(first), last.toUtf8());
  QCOMPARE(KeptCopies(memo_file), QStringList{"Numbers_Memo.txt.unsaved"});
  QCOMPARE(f.recorder.Events().size(), 1);
  QVERIFY(IsObstacle(memo_file, "pipe"));

  // The next session keeps its text in a new copy, and leaves this one as it is. The closed
  // window is still there, and its restore stops before the new window: a window of which
  // nothing was restored keeps the text of its boxes all the same.
  f.recorder.Clear();
  TmainForm& again = f.OpenShown();
  f.Type(again.Numbers_Memo, "1 2");
  QVERIFY(again.close());
  QCOMPARE(ReadBytes(first), last.toUtf8());
  QCOMPARE(ReadBytes(KeptName(memo_file, 2)), again.Numbers_Memo->Text().toUtf8());
  QCOMPARE(Messages(f.recorder.Events()).size(), 1);
  QVERIFY(f.recorder.Events().last().contains("«" + KeptName(memo_file, 2) + "»"));
}

void TestUnreadFilesKept::EmptyBoxKeepsNothing() {
  // Nothing typed into a box whose file could not be read: there is nothing to keep or to say.
  MainFormFixture f;
  const QString memo_file = f.folder.filePath("System/Numbers_Memo.txt");
  QVERIFY(WriteBytes(f.Settings(), kSettings));
  QVERIFY(PutObstacle(memo_file, "pipe", QString()));
  TmainForm& form = f.OpenShown();
  f.recorder.Clear();
  QVERIFY(form.close());
  QCOMPARE(f.recorder.Events(), QStringList());
  QCOMPARE(KeptCopies(memo_file), QStringList());
  QCOMPARE(ReadBytes(f.Settings()), kSettings);
}

TARVELON_TEST_MAIN_WITH_OUR_APP(TestUnreadFilesKept)

#include "test_unread_files_kept.moc"
