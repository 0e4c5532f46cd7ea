// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QSemaphore>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "base/file_replacement.h"
#include "main_form_fixture.h"
#include "test_files.h"
#include "test_main.h"

// The window saves while it runs: an Enter at once, any other change of a stored value once the
// person pauses, exactly the bytes a close would write, nothing when nothing changed, and a
// failure told once, at a pause.

namespace {

constexpr int kPause = TBackgroundSave::kPauseMs;

QByteArray SettingsText(const QByteArray& value, const QByteArray& checked = "0") {
  return "[mainForm]\r\nNumbers_Memo.File=Numbers_Memo\r\nDotsPerPage_SE.Value=" + value +
         "\r\nDebug_CheckBox.Checked=" + checked + "\r\n";
}

// A file's identity and last change: a replacement renames a new file over it.
struct Stamp {
  ino_t inode = 0;
  timespec changed{};
  bool operator==(const Stamp& other) const {
    return inode == other.inode && changed.tv_sec == other.changed.tv_sec &&
           changed.tv_nsec == other.changed.tv_nsec;
  }
};

Stamp StampOf(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0)
    return {};
  return {info.st_ino, info.st_mtim};
}

// Holds the next replacement of a file just before its rename, on the writing thread, until the
// test lets it go; then it goes on, or fails as a write that found the disk full would.
class HeldWrite {
 public:
  explicit HeldWrite(bool fail = false) : fail_(fail) {
    base::SetBeforeRenameHookForTesting([this](const std::string&) {
      if (used_.exchange(true))
        return;
      reached_.release();
      released_.acquire();
      if (fail_)
        throw std::runtime_error("No space left on device");
    });
  }
  ~HeldWrite() {
    Release();
    base::SetBeforeRenameHookForTesting({});
  }
  // Waits, with the event loop running, until the write is held.
  bool Reached() {
    return QTest::qWaitFor([this] { return reached_.tryAcquire(); }, 10'000);
  }
  void Release() {
    if (!let_go_.exchange(true))
      released_.release();
  }

 private:
  bool fail_;
  std::atomic<bool> used_{false};
  std::atomic<bool> let_go_{false};
  QSemaphore reached_;
  QSemaphore released_;
};

// A main window restored from "5 12 7" and 100 points per page, files exactly as it would save
// them, saving while it runs, its start-up save done.
struct SavingWindow : MainFormFixture {
  TmainForm& OpenSaving(const QByteArray& memo = "5 12 7",
                        const QByteArray& settings = SettingsText("100")) {
    if (!WriteBytes(Memo(), memo) || !WriteBytes(Settings(), settings))
      qFatal("cannot write the stored files");
    OpenShown();
    form->StartSavingWhileRunning();
    Settle();
    recorder.Clear();
    return *form;
  }
  TBackgroundSave& Saver() { return *form->SavingWhileRunning(); }
  // Waits until nothing is pending or being written.
  void Settle() {
    if (!QTest::qWaitFor([this] { return !Saver().Busy(); }, 10'000))
      qWarning("the saves while running never settled");
  }
  QString Memo() const { return folder.filePath("System/Numbers_Memo.txt"); }
  void EnterNumbers(const QString& text) {
    Type(form->Numbers_Memo, text);
    Enter();
  }
};

}  // namespace

class TestSavingWhileRunning : public QObject {
  Q_OBJECT

 private slots:
  void EnterIsOnDiskAtOnce();
  void ChangeIsSavedAfterThePause_data();
  void ChangeIsSavedAfterThePause();
  void NothingChangedWritesNothing();
  void ChangeDuringAWriteLeadsToOneMoreSave();
  void FailureIsToldOnceUntilASaveSucceeds();
  void FailureWaitsForThePause();
  void FullDiskFailsOnceThenSaves();
};

// A first start without any file: the number entered is on disk within a second of its Enter,
// as the close would have written it, without waiting for a pause.
void TestSavingWhileRunning::EnterIsOnDiskAtOnce() {
  SavingWindow f;
  f.OpenShown();
  f.form->StartSavingWhileRunning();
  f.form->Numbers_Memo->setFocus();
  f.EnterNumbers("5 12 7");
  QTRY_COMPARE_WITH_TIMEOUT(ReadBytes(f.Memo()), QByteArray("5 12 7 "), 1000);
  QCOMPARE(ReadBytes(f.Settings()), SettingsText("100"));
  f.Settle();
  QVERIFY(f.form->close());
  QCOMPARE(ReadBytes(f.Memo()), QByteArray("5 12 7 "));
}

void TestSavingWhileRunning::ChangeIsSavedAfterThePause_data() {
  QTest::addColumn<QString>("change");
  QTest::addColumn<QByteArray>("memo");
  QTest::addColumn<QByteArray>("settings");
  QTest::newRow("typed without Enter")
      << "type" << QByteArray("5 12 7 30 31") << SettingsText("100");
  QTest::newRow("pasted") << "paste" << QByteArray("5 12 7 8 9") << SettingsText("100");
  QTest::newRow("typed, saved, typed on and undone")
      << "undo" << QByteArray("5 12 7") << SettingsText("100");
  QTest::newRow("points per page stepped") << "step" << QByteArray("5 12 7") << SettingsText("200");
  QTest::newRow("log box checked") << "check" << QByteArray("5 12 7") << SettingsText("100", "1");
}

// Any other change of a stored value is saved once the person pauses: not while typing, and
// within two seconds of the last change.
void TestSavingWhileRunning::ChangeIsSavedAfterThePause() {
  QFETCH(QString, change);
  QFETCH(QByteArray, memo);
  QFETCH(QByteArray, settings);

  SavingWindow f;
  TmainForm& form = f.OpenSaving();
  form.Numbers_Memo->setFocus();
  QTest::keyClick(form.Numbers_Memo, Qt::Key_End, Qt::ControlModifier);
  if (change == "type") {
    f.Type(form.Numbers_Memo, " 30 31");
  } else if (change == "paste") {
    QGuiApplication::clipboard()->setText(" 8 9");
    QTest::keyClick(form.Numbers_Memo, Qt::Key_V, Qt::ControlModifier);
  } else if (change == "undo") {
    f.Type(form.Numbers_Memo, " 3");
    QTest::qWait(kPause + 500);  // saved, then the undo is a change of its own
    f.Type(form.Numbers_Memo, "4");
    QTest::keyClick(form.Numbers_Memo, Qt::Key_Z, Qt::ControlModifier);
  } else if (change == "step") {
    form.DotsPerPage_SE->setFocus();
    QTest::keyClick(form.DotsPerPage_SE, Qt::Key_Up);
  } else if (change == "check") {
    form.Debug_CheckBox->setChecked(true);
  }
  QTest::qWait(kPause / 2);
  if (change != "undo")
    QCOMPARE(ReadBytes(f.Memo()) + ReadBytes(f.Settings()), "5 12 7" + SettingsText("100"));
  QTRY_COMPARE_WITH_TIMEOUT(ReadBytes(f.Memo()) + ReadBytes(f.Settings()), memo + settings, 2000);
  QCOMPARE(f.recorder.Events(), QStringList());
}

// Neither the saves while running nor the close write a file whose bytes would not change.
void TestSavingWhileRunning::NothingChangedWritesNothing() {
  SavingWindow f;
  TmainForm& form = f.OpenSaving();
  const Stamp memo = StampOf(f.Memo());
  const Stamp settings = StampOf(f.Settings());
  form.Show_Btn->click();  // a rebuild that writes back what it read
  QTest::qWait(kPause + 500);
  f.Settle();
  QVERIFY(form.close());
  QVERIFY(StampOf(f.Memo()) == memo);
  QVERIFY(StampOf(f.Settings()) == settings);
  QCOMPARE(f.Saver().Written().files, 0);
  QCOMPARE(QDir(f.folder.path()).entryList({"*.tmp"}), QStringList());
}

// Enters that come while a save is being written lead to exactly one more save after it, which
// holds the last of them; never a queue of saves.
void TestSavingWhileRunning::ChangeDuringAWriteLeadsToOneMoreSave() {
  SavingWindow f;
  TmainForm& form = f.OpenSaving();
  const int before = f.Saver().Saves();
  form.Numbers_Memo->setFocus();
  QTest::keyClick(form.Numbers_Memo, Qt::Key_End, Qt::ControlModifier);
  {
    HeldWrite held;
    f.EnterNumbers(" 9");
    QVERIFY(held.Reached());
    f.EnterNumbers("1");
    f.EnterNumbers("2");
    f.Type(form.Numbers_Memo, "3");
    QCOMPARE(ReadBytes(f.Memo()), QByteArray("5 12 7"));
    held.Release();
    f.Settle();
  }
  QCOMPARE(f.Saver().Saves() - before, 2);
  QCOMPARE(ReadBytes(f.Memo()), QByteArray("5 12 7 9 1 2 3"));
  QCOMPARE(f.recorder.Events(), QStringList());
}

// A save that cannot write is told once, as a close tells it; further failures stay quiet until
// a save succeeds, and the next failure after that is told again. The window goes on.
void TestSavingWhileRunning::FailureIsToldOnceUntilASaveSucceeds() {
  SavingWindow f;
  TmainForm& form = f.OpenSaving();
  form.Numbers_Memo->setFocus();
  QTest::keyClick(form.Numbers_Memo, Qt::Key_End, Qt::ControlModifier);
  // A folder where the side file's temporary file must go: its replacement fails.
  const QString obstacle = f.Memo() + ".tmp";
  QVERIFY(QDir().mkpath(obstacle));

  f.EnterNumbers(" 9");
  QTRY_COMPARE(f.Saver().Failures(), 1);
  QCOMPARE(f.recorder.Events().size(), 1);
  QVERIFY2(f.recorder.Events()[0].startsWith("error: Cannot create file \"" + f.Memo() + "\""),
           qPrintable(f.recorder.Events()[0]));
  f.EnterNumbers("1");
  QTRY_COMPARE(f.Saver().Failures(), 2);
  QCOMPARE(f.recorder.Events().size(), 1);
  QCOMPARE(ReadBytes(f.Memo()), QByteArray("5 12 7"));

  QVERIFY(QDir(obstacle).removeRecursively());
  f.EnterNumbers("2");
  QTRY_COMPARE(ReadBytes(f.Memo()), QByteArray("5 12 7 9 1 2 "));
  QCOMPARE(f.recorder.Events().size(), 1);

  QVERIFY(QDir().mkpath(obstacle));
  f.EnterNumbers("3");
  QTRY_COMPARE(f.Saver().Failures(), 3);
  QCOMPARE(f.recorder.Events().size(), 2);
  QCOMPARE(form.Numbers_Memo->Text(), QString("5 12 7 9 1 2 3 "));
}

// A failure that comes while the person types waits for the pause; none cuts into a word.
void TestSavingWhileRunning::FailureWaitsForThePause() {
  SavingWindow f;
  TmainForm& form = f.OpenSaving();
  form.Numbers_Memo->setFocus();
  QTest::keyClick(form.Numbers_Memo, Qt::Key_End, Qt::ControlModifier);
  {
    HeldWrite held(/*fail=*/true);
    f.EnterNumbers(" 9");
    QVERIFY(held.Reached());
    f.Type(form.Numbers_Memo, "1");
    held.Release();
    QTRY_COMPARE(f.Saver().Failures(), 1);
  }
  QTest::qWait(kPause / 4);
  f.Type(form.Numbers_Memo, "2");
  QTest::qWait(kPause / 2);
  QCOMPARE(f.recorder.Events(), QStringList());
  QTRY_COMPARE_WITH_TIMEOUT(f.recorder.Events(), QStringList("error: No space left on device."),
                            2000);
  f.Settle();
  QCOMPARE(ReadBytes(f.Memo()), QByteArray("5 12 7 9 12"));
}

// A real full disk: a small file system filled up. The save fails and is told once; once space
// is freed, the saves while running try again by themselves and succeed.
void TestSavingWhileRunning::FullDiskFailsOnceThenSaves() {
  SavingWindow f;
  const QByteArray folder = QFile::encodeName(f.folder.path());
  QVERIFY2(::mount("tmpfs", folder.constData(), "tmpfs", 0, "size=256k") == 0,
           qPrintable(QString("a tmpfs cannot be mounted (needs root): ") + std::strerror(errno)));
  struct Unmount {
    QByteArray folder;
    ~Unmount() { ::umount2(folder.constData(), MNT_DETACH); }
  } unmount{folder};

  TmainForm& form = f.OpenSaving();
  const QString filler = f.folder.filePath("filler");
  {
    QFile file(filler);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    while (file.write(block) == block.size() && file.flush()) {
    }
  }
  form.Numbers_Memo->setFocus();
  QTest::keyClick(form.Numbers_Memo, Qt::Key_End, Qt::ControlModifier);
  // A long line of numbers, more than the little space left after the filler.
  QString numbers;
  for (int i = 0; i < 4000; ++i)
    numbers += QStringLiteral(" 17");
  form.Numbers_Memo->AppendText(numbers);
  f.Enter();
  QTRY_COMPARE(f.Saver().Failures(), 1);
  QCOMPARE(f.recorder.Events().size(), 1);
  QVERIFY2(f.recorder.Events()[0].contains("No space left on device"),
           qPrintable(f.recorder.Events()[0]));
  QCOMPARE(ReadBytes(f.Memo()), QByteArray("5 12 7"));

  QVERIFY(QFile::remove(filler));
  const QByteArray expected = ("5 12 7" + numbers + " ").toUtf8();
  QTRY_COMPARE_WITH_TIMEOUT(ReadBytes(f.Memo()), expected, TBackgroundSave::kRetryMs + 2000);
  QCOMPARE(f.recorder.Events().size(), 1);
  QCOMPARE(QDir(f.folder.filePath("System")).entryList({"*.tmp"}), QStringList());
  f.form.reset();
}

TARVELON_TEST_MAIN_WITH_OUR_APP(TestSavingWhileRunning)

#include "test_saving_while_running.moc"
