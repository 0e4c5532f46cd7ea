// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/program_folder.h"
#include "base/qt_text.h"
#include "main_form_fixture.h"
#include "test_files.h"
#include "test_main.h"

// A program folder whose name is not UTF-8: a Cyrillic name unpacked from an archive made
// elsewhere (CP1251, CP866), Latin-1, a lone invalid byte. Its files are found, saved and locked
// in that very folder, reached by its bytes; no other folder is ever made beside it, and messages
// show the name with U+FFFD where a byte is not UTF-8.

namespace {

// Reads and writes files by their bytes: QFile would take the names for UTF-8.
bool WriteAt(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0)
    return false;
  const bool whole = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  return ::close(fd) == 0 && whole;
}

std::string ReadAt(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return "<missing>";
  std::string bytes;
  char buffer[4096];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<std::size_t>(got));
  ::close(fd);
  return bytes;
}

// The names in a folder, as bytes, sorted.
std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..")
        names.push_back(name);
    }
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

const std::string kSettings =
    "[mainForm]\r\nNumbers_Memo.File=Numbers_Memo\r\nDotsPerPage_SE.Value=300\r\n"
    "Debug_CheckBox.Checked=0\r\n";

}  // namespace

Q_DECLARE_METATYPE(std::string)

class TestFolderNames : public QObject {
  Q_OBJECT

 private slots:
  void cleanup();
  void PathsKeepTheirBytes_data();
  void PathsKeepTheirBytes();
  void FolderRestoresAndSavesInPlace_data();
  void FolderRestoresAndSavesInPlace();
  void MessagesShowTheNameReadably();
  void ProgramLocksAndSavesInPlace();

 private:
  // A folder of that name in a temporary folder of its own, with its trailing '/'.
  std::string MakeFolder(const std::string& name) {
    parent_ = std::make_unique<QTemporaryDir>();
    const std::string folder = parent_->path().toStdString() + "/" + name;
    ::mkdir(folder.c_str(), 0755);
    ::mkdir((folder + "/System").c_str(), 0755);
    return folder + "/";
  }

  std::unique_ptr<QTemporaryDir> parent_;
};

// QTemporaryDir takes its contents' names for UTF-8 and cannot remove these: they go by bytes.
void TestFolderNames::cleanup() {
  if (!parent_)
    return;
  std::error_code ignored;
  std::filesystem::remove_all(parent_->path().toStdString(), ignored);
  parent_.reset();
}

void TestFolderNames::PathsKeepTheirBytes_data() {
  QTest::addColumn<std::string>("bytes");
  QTest::addColumn<QString>("shown");
  QTest::newRow("UTF-8") << std::string("/tmp/Номера/") << QString("/tmp/Номера/");
  QTest::newRow("Latin-1") << std::string("/tmp/caf\xe9/") << QString("/tmp/caf\uFFFD/");
  QTest::newRow("CP1251") << std::string("/tmp/\xcd\xee\xec\xe5\xf0\xe0/")
                          << QString("/tmp/\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD/");
  QTest::newRow("a lone invalid byte") << std::string(
                                              "a\xff"
                                              "b")
                                       << QString(
                                              "a\uFFFD"
                                              "b");
  QTest::newRow("a sequence cut short") << std::string("\xd0") << QString("\uFFFD");
  QTest::newRow("an overlong slash") << std::string("\xc0\xaf") << QString("\uFFFD\uFFFD");
  QTest::newRow("a surrogate in UTF-8")
      << std::string("\xed\xa0\x80") << QString("\uFFFD\uFFFD\uFFFD");
  QTest::newRow("outside the first plane")
      << std::string("\xf0\x9f\x8e\xb2 \xf0") << QString("🎲 \uFFFD");
}

// Decoded and encoded again, a path is the same bytes; shown, each byte that is not UTF-8 is one
// U+FFFD. Qt's own decodeName loses the bytes for good.
void TestFolderNames::PathsKeepTheirBytes() {
  QFETCH(std::string, bytes);
  QFETCH(QString, shown);
  const QString path = base::PathFromBytes(bytes);
  QCOMPARE(base::PathBytes(path), bytes);
  QCOMPARE(base::ShownPath(path), shown);
}

void TestFolderNames::FolderRestoresAndSavesInPlace_data() {
  QTest::addColumn<std::string>("name");
  QTest::newRow("Latin-1 caf\\xe9") << std::string("caf\xe9");
  QTest::newRow("CP1251 Номера") << std::string("\xcd\xee\xec\xe5\xf0\xe0");
  QTest::newRow("CP866 Номера") << std::string("\x8d\xae\xac\xa5\xe0\xa0");
  QTest::newRow("a lone invalid byte") << std::string("list\xff");
}

// The stored list and value come back, the typed numbers go into the same folder at the close,
// and the next start shows them; nothing is made beside the folder.
void TestFolderNames::FolderRestoresAndSavesInPlace() {
  QFETCH(std::string, name);
  const std::string folder = MakeFolder(name);
  QVERIFY(WriteAt(folder + "settings.dat", kSettings));
  QVERIFY(WriteAt(folder + "System/Numbers_Memo.txt", "5 12"));
  const std::string parent = parent_->path().toStdString();
  {
    MainFormFixture f;
    base::SetProgramFolderForTesting(folder);
    TmainForm& form = f.OpenShown();
    QCOMPARE(form.Numbers_Memo->Text(), QString("5 12"));
    QCOMPARE(form.DotsPerPage_SE->Value(), 300);
    QCOMPARE(f.recorder.Events(), QStringList());
    f.Type(form.Numbers_Memo, " 7");
    QVERIFY(form.close());
    QCOMPARE(f.recorder.Events(), QStringList());
  }
  QCOMPARE(ReadAt(folder + "System/Numbers_Memo.txt"), std::string("5 12 7"));
  QCOMPARE(ReadAt(folder + "settings.dat"), kSettings);
  QCOMPARE(NamesIn(parent), std::vector<std::string>{name});
  {
    MainFormFixture f;
    base::SetProgramFolderForTesting(folder);
    TmainForm& form = f.OpenShown();
    QCOMPARE(form.Numbers_Memo->Text(), QString("5 12 7"));
  }
}

// A save that fails names the folder readably, with U+FFFD for the byte that is not UTF-8.
void TestFolderNames::MessagesShowTheNameReadably() {
  const std::string folder = MakeFolder("caf\xe9");
  QVERIFY(::mkdir((folder + "settings.dat.tmp").c_str(), 0755) == 0);
  MainFormFixture f;
  base::SetProgramFolderForTesting(folder);
  TmainForm& form = f.OpenShown();
  f.recorder.Clear();
  QVERIFY(!form.close());
  QCOMPARE(f.recorder.Events().size(), 1);
  QVERIFY2(f.recorder.Events()[0].contains(QString("caf\uFFFD/settings.dat")),
           qPrintable(f.recorder.Events()[0]));
  QVERIFY(::rmdir((folder + "settings.dat.tmp").c_str()) == 0);
  QVERIFY(form.close());
}

// The built program copied into such a folder takes its lock there, saves there on SIGTERM, and
// a second start in the same folder finds the first and ends, writing nothing.
void TestFolderNames::ProgramLocksAndSavesInPlace() {
  const std::string folder = MakeFolder("\xcd\xee\xec\xe5\xf0\xe0");
  const std::string program = folder + "tarvelon";
  QVERIFY(WriteAt(program, ReadAt(TARVELON_PROGRAM)));
  QVERIFY(::chmod(program.c_str(), 0755) == 0);
  QVERIFY(WriteAt(folder + "System/Numbers_Memo.txt", "5 12 "));
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  // QProcess would take the program's path for UTF-8: a shell runs it by its bytes, given to
  // printf as octal escapes.
  QString escaped;
  for (const unsigned char byte : program)
    escaped += QString("\\%1").arg(byte, 3, 8, QChar('0'));
  const auto start = [&](QProcess& process) {
    process.setProcessEnvironment(environment);
    process.setProgram("/bin/sh");
    process.setArguments({"-c", "exec \"$(printf '%b' \"$1\")\"", "sh", escaped});
    process.start();
    return process.waitForStarted();
  };
  QProcess first;
  QVERIFY(start(first));
  QTRY_VERIFY_WITH_TIMEOUT(ReadAt(folder + "tarvelon.lock") != "<missing>", 15000);
  QProcess second;
  QVERIFY(start(second));
  QVERIFY(second.waitForFinished(30000));
  QCOMPARE(second.exitCode(), 0);
  ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
  QVERIFY(first.waitForFinished(30000));
  QCOMPARE(first.exitCode(), 0);
  QCOMPARE(ReadAt(folder + "System/Numbers_Memo.txt"), std::string("5 12"));
  QVERIFY(ReadAt(folder + "settings.dat").find("DotsPerPage_SE.Value=100") != std::string::npos);
  QCOMPARE(NamesIn(parent_->path().toStdString()),
           std::vector<std::string>{"\xcd\xee\xec\xe5\xf0\xe0"});
}

TARVELON_TEST_MAIN_WITH_OUR_APP(TestFolderNames)

#include "test_folder_names.moc"
