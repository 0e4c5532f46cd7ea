// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <sys/mount.h>

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

#include "main_form_fixture.h"
#include "test_files.h"
#include "test_main.h"

// No folder the program may write: the program folder read-only, and the per-user folder neither
// there nor creatable (a read-only home). The start says so once, naming both folders; the window
// works; the saves while running fail quietly, since the person was told; the close refuses as
// before, and goes through once a folder can be written.
//
// Root may write anywhere but on a read-only mount, so both folders are read-only tmpfs mounts.

namespace {

// A tmpfs mounted at `folder` for the length of a test, read-only until made writable.
class ReadOnlyMount {
 public:
  explicit ReadOnlyMount(const QString& folder) : folder_(QFile::encodeName(folder)) {
    mounted_ = ::mount("tmpfs", folder_.constData(), "tmpfs", MS_RDONLY, "size=256k") == 0;
  }
  ~ReadOnlyMount() {
    if (mounted_)
      ::umount2(folder_.constData(), MNT_DETACH);
  }
  ReadOnlyMount(const ReadOnlyMount&) = delete;
  ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;

  bool Mounted() const { return mounted_; }
  bool MakeWritable() {
    return ::mount("tmpfs", folder_.constData(), "tmpfs", MS_REMOUNT, "size=256k") == 0;
  }

 private:
  QByteArray folder_;
  bool mounted_ = false;
};

// XDG_DATA_HOME set for the length of a test.
class DataHome {
 public:
  explicit DataHome(const QString& path)
      : had_(qEnvironmentVariableIsSet("XDG_DATA_HOME")), old_(qgetenv("XDG_DATA_HOME")) {
    qputenv("XDG_DATA_HOME", QFile::encodeName(path));
  }
  ~DataHome() {
    if (had_)
      qputenv("XDG_DATA_HOME", old_);
    else
      qunsetenv("XDG_DATA_HOME");
  }
  DataHome(const DataHome&) = delete;
  DataHome& operator=(const DataHome&) = delete;

 private:
  bool had_;
  QByteArray old_;
};

}  // namespace

class TestNoWritableFolder : public QObject {
  Q_OBJECT

 private slots:
  void SaidOnceAtStart();
};

void TestNoWritableFolder::SaidOnceAtStart() {
  QTemporaryDir home;
  DataHome data_home(home.path());
  MainFormFixture f;
  ReadOnlyMount program(f.folder.path());
  ReadOnlyMount user(home.path());
  QVERIFY2(program.Mounted() && user.Mounted(),
           qPrintable(QString("a tmpfs cannot be mounted (needs root): ") + std::strerror(errno)));
  const QString program_folder = f.folder.path() + "/";
  const QString user_folder = home.path() + "/tarvelon/";

  // An empty list beeps at start, as always; one message tells about the folders.
  TmainForm& form = f.OpenShown();
  QStringList events = f.recorder.Events();
  events.removeAll("beep");
  QCOMPARE(events.size(), 1);
  const QString said = events[0];
  QVERIFY2(said.startsWith("message: ") && said.contains("«" + program_folder + "»") &&
               said.contains("«" + user_folder + "»"),
           qPrintable(said));

  // The window works; its saves fail without a word.
  form.StartSavingWhileRunning();
  f.recorder.Clear();
  f.Type(form.Numbers_Memo, "7 8");
  f.Enter();
  QTRY_VERIFY(form.SavingWhileRunning()->Failures() >= 1);
  QTest::qWait(TBackgroundSave::kPauseMs + 200);
  events = f.recorder.Events();
  events.removeAll("beep");
  QCOMPARE(events, QStringList());
  QVERIFY(form.Series1->Count() > 0);

  // The close refuses as it always has, saying why; once the user's folder can be written, it
  // goes through and keeps the numbers there.
  QVERIFY(!form.close());
  QCOMPARE(f.recorder.Events().size(), 1);
  QVERIFY2(f.recorder.Events()[0].startsWith("error: "), qPrintable(f.recorder.Events()[0]));
  QVERIFY(user.MakeWritable());
  const QString typed = form.Numbers_Memo->Text();
  QVERIFY(form.close());
  QCOMPARE(ReadBytes(user_folder + "System/Numbers_Memo.txt"), typed.toUtf8());
  f.form.reset();
}

TARVELON_TEST_MAIN_WITH_OUR_APP(TestNoWritableFolder)

#include "test_no_writable_folder.moc"
