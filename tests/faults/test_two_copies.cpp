// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QLocalServer>
#include <QLockFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "app/single_copy.h"

// Two starts of the built program in one program folder: the later one must bring the running
// window forward and end without writing anything, so that no copy saves over the other's
// numbers. Each program folder holds a copy of the real executable, since the program folder is
// the folder of the executable.

namespace {

constexpr int kPatienceMs = 20000;  // bounds a hang; measures nothing
const QByteArray kSettings =
    "[mainForm]\r\nNumbers_Memo.File=Numbers_Memo\r\nDotsPerPage_SE.Value=200\r\n"
    "Debug_CheckBox.Checked=0\r\n";
const QByteArray kMemo = "5 12 8 29";
// What a running copy prints once it has brought its window to the front for a later start.
const QByteArray kBroughtForward = "brought the window to the front for a later start";

constexpr uid_t kOtherUser = 65534;

// A program folder with its own copy of the executable, optionally with a saved state; in a
// temporary folder of its own, or in the existing folder `at`.
class ProgramFolder {
 public:
  explicit ProgramFolder(bool withSavedState = false, const QString& at = {})
      : path_(at.isEmpty() ? dir_.path() : at) {
    QFile::copy(QStringLiteral(TARVELON_PROGRAM), Program());
    if (withSavedState) {
      Write(QStringLiteral("settings.dat"), kSettings);
      QDir(path_).mkdir(QStringLiteral("System"));
      Write(QStringLiteral("System/Numbers_Memo.txt"), kMemo);
    }
  }
  ~ProgramFolder() {
    // A killed copy leaves its socket behind in the temporary folder.
    QLocalServer::removeServer(app::SingleCopy::ServerName(path_));
  }

  QString Path() const { return path_; }
  QString Program() const { return path_ + QStringLiteral("/tarvelon"); }
  QString LockPath() const { return path_ + u'/' + app::SingleCopy::LockFileName(); }

  // The process id the folder's lock file names, 0 without one.
  qint64 LockOwner() const {
    qint64 pid = 0;
    QString host, app;
    QLockFile lock(LockPath());
    return lock.getLockInfo(&pid, &host, &app) ? pid : 0;
  }

  // Every file and folder below the program folder with its contents.
  QMap<QString, QByteArray> Snapshot() const {
    QMap<QString, QByteArray> entries;
    QDirIterator it(path_, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      QFile file(path);
      entries[QDir(path_).relativeFilePath(path)] =
          it.fileInfo().isDir()
              ? QByteArray("<folder>")
              : (file.open(QIODevice::ReadOnly) ? file.readAll() : "<unreadable>");
    }
    return entries;
  }

 private:
  void Write(const QString& name, const QByteArray& bytes) {
    QFile file(path_ + u'/' + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  QTemporaryDir dir_;
  QString path_;
};

// A process whose whole output so far is kept, read as it comes.
class ProcessWithOutput {
 public:
  QByteArray Output() {
    output_ += process_.readAll();
    return output_;
  }

 protected:
  QProcess process_;
  QByteArray output_;
};

// One start of the program, from a working directory of its own; its output is kept.
class Copy : public ProcessWithOutput {
 public:
  // `extra` adds to the environment of the test. `asOtherUser` runs it as the unprivileged user
  // kOtherUser, for whom a folder of root's is read-only.
  Copy(const ProgramFolder& folder, const QString& workingDirectory,
       const QProcessEnvironment& extra = {}, bool asOtherUser = false) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(extra);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tarvelon.copies.info=true"));
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setWorkingDirectory(workingDirectory);
    if (asOtherUser) {
      process_.start(QStringLiteral("setpriv"),
                     {QStringLiteral("--reuid=%1").arg(kOtherUser),
                      QStringLiteral("--regid=%1").arg(kOtherUser),
                      QStringLiteral("--clear-groups"), folder.Program()});
    } else {
      process_.start(folder.Program(), {});
    }
  }
  ~Copy() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(kPatienceMs);
    }
  }

  QProcess& Process() { return process_; }
  qint64 Pid() const { return process_.processId(); }
  bool Running() const { return process_.state() == QProcess::Running; }
};

// Sets the lock file's modification time `seconds` back.
void AgeFile(const QString& path, int seconds) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadWrite));
  QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-seconds),
                           QFileDevice::FileModificationTime));
}

// Starts a later copy in `folder`, which must end by itself with code 0 and leave the folder
// and the working directory exactly as they were. What it printed goes to `output`.
void ExpectLaterStartEndsWritingNothing(const ProgramFolder& folder,
                                        const QProcessEnvironment& extra = {}, int exitCode = 0,
                                        QByteArray* output = nullptr, bool asOtherUser = false) {
  const QMap<QString, QByteArray> before = folder.Snapshot();
  QTemporaryDir elsewhere;
  QVERIFY(::chmod(QFile::encodeName(elsewhere.path()).constData(), 0777) == 0);
  Copy later(folder, elsewhere.path(), extra, asOtherUser);
  const bool ended = later.Process().waitForFinished(kPatienceMs);
  if (output)
    *output = later.Output();
  QVERIFY2(ended, (QByteArray("the later start kept running: ") + later.Output()).constData());
  QCOMPARE(later.Process().exitStatus(), QProcess::NormalExit);
  QCOMPARE(later.Process().exitCode(), exitCode);
  QCOMPARE(folder.Snapshot(), before);
  QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
           QStringList());
}

// Waits until `copy` holds `folder`'s lock.
void WaitUntilHolding(Copy& copy, const ProgramFolder& folder) {
  QTRY_COMPARE_WITH_TIMEOUT(folder.LockOwner(), copy.Pid(), kPatienceMs);
}

// An environment variable set for the length of one test and put back after it.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const QByteArray& value, bool set = true)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    if (set)
      qputenv(name, value);
    else
      qunsetenv(name);
  }
  ~ScopedVariable() {
    if (had_)
      qputenv(name_, old_);
    else
      qunsetenv(name_);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

// A process of another user listening on a local socket at `path`: it reports "listening", then
// for each connection "connected" and every byte it received, in Python's notation.
class OtherUsersListener : public ProcessWithOutput {
 public:
  explicit OtherUsersListener(const QString& path) {
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(
        QStringLiteral("setpriv"),
        {QStringLiteral("--reuid=%1").arg(kOtherUser), QStringLiteral("--regid=%1").arg(kOtherUser),
         QStringLiteral("--clear-groups"), QStringLiteral("/usr/bin/python3"), QStringLiteral("-c"),
         QStringLiteral("import socket, sys\n"
                        "s = socket.socket(socket.AF_UNIX)\n"
                        "s.bind(sys.argv[1])\n"
                        "s.listen()\n"
                        "print('listening', flush=True)\n"
                        "while True:\n"
                        "    c, _ = s.accept()\n"
                        "    print('connected', flush=True)\n"
                        "    c.settimeout(5)\n"
                        "    data = b''\n"
                        "    try:\n"
                        "        while chunk := c.recv(4096):\n"
                        "            data += chunk\n"
                        "    except OSError:\n"
                        "        pass\n"
                        "    print('received', repr(data), flush=True)\n"),
         path});
  }
  ~OtherUsersListener() {
    process_.kill();
    process_.waitForFinished(kPatienceMs);
  }
  bool Listening() {
    QDeadlineTimer deadline(kPatienceMs);
    while (!Output().contains("listening\n") && !deadline.hasExpired()) {
      if (process_.state() == QProcess::NotRunning)
        return false;
      process_.waitForReadyRead(100);
    }
    return Output().contains("listening\n");
  }
};

// Records the messages of the running copy's log in this process.
QStringList& CopiesLog() {
  static QStringList log;
  return log;
}

void RecordCopiesLog(QtMsgType, const QMessageLogContext& context, const QString& message) {
  if (context.category && QByteArray(context.category) == "tarvelon.copies")
    CopiesLog() << message;
}

// The value of XDG_ACTIVATION_TOKEN in this process at the moment `window` was activated.
class TokenAtActivation : public QObject {
 public:
  explicit TokenAtActivation(QWidget* window) { window->installEventFilter(this); }
  std::optional<QByteArray> seen;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::WindowActivate)
      seen = qgetenv("XDG_ACTIVATION_TOKEN");
    return false;
  }
};

// The environment with which a start's messages and question go to its output instead of a box
// (which no one would close in these tests), the question answered with `answer`.
QProcessEnvironment Answering(const QString& answer) {
  QProcessEnvironment env;
  env.insert(QStringLiteral("TARVELON_TEST_START_ANSWER"), answer);
  return env;
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(file.write(bytes), bytes.size());
}

// Fills the file system of `folder` with one file until nothing more fits.
void FillUp(const QString& folder) {
  QFile filler(folder + QStringLiteral("/filler"));
  QVERIFY(filler.open(QIODevice::WriteOnly));
  const QByteArray chunk(4096, 'x');
  while (filler.write(chunk) == chunk.size() && filler.flush()) {
  }
  filler.close();
}

// A tmpfs mounted over `folder` for as long as the object lives; it needs root.
class SmallFileSystem {
 public:
  SmallFileSystem(const QString& folder, qint64 bytes) : folder_(QFile::encodeName(folder)) {
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    mounted_ = ::mount("tmpfs", folder_.constData(), "tmpfs", 0, options.constData()) == 0;
    error_ = std::strerror(errno);
  }
  ~SmallFileSystem() {
    if (mounted_)
      ::umount2(folder_.constData(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  bool Mounted() const { return mounted_; }
  QByteArray Error() const { return "a tmpfs cannot be mounted (needs root): " + error_; }

 private:
  QByteArray folder_;
  bool mounted_ = false;
  QByteArray error_;
};

// Whether a process holds the lock file at `path` as QLockFile does, naming `pid`.
bool LockHeldBy(const QString& path, qint64 pid) {
  qint64 owner = 0;
  QString host, app;
  return QLockFile(path).getLockInfo(&owner, &host, &app) && owner == pid;
}

// Waits until `copy` has printed `text`, or has ended.
bool WaitForOutput(Copy& copy, const QByteArray& text) {
  QDeadlineTimer deadline(kPatienceMs);
  while (!copy.Output().contains(text) && !deadline.hasExpired() &&
         copy.Process().state() != QProcess::NotRunning)
    copy.Process().waitForReadyRead(100);
  return copy.Output().contains(text);
}
}  // namespace

class TestTwoCopies : public QObject {
  Q_OBJECT

 private slots:
  void laterStartBringsTheRunningCopyForward_data();
  void laterStartBringsTheRunningCopyForward();
  void differentFoldersRunSideBySide();
  void lockOfAKilledCopyIsTakenOver();
  void requestActivatesTheRunningWindow();
  void laterStartHandsOverItsTokens_data();
  void laterStartHandsOverItsTokens();
  void socketLiesInTheUsersRuntimeFolder_data();
  void socketLiesInTheUsersRuntimeFolder();
  void anotherUsersSocketIsNotSpokenTo_data();
  void anotherUsersSocketIsNotSpokenTo();
  void anotherUsersSocketDoesNotBlockAStart();
  void leftLockIsJudged_data();
  void leftLockIsJudged();
  void unreachableCopyIsNamed();
  void lockThatCannotBeMade_data();
  void lockThatCannotBeMade();
};

void TestTwoCopies::laterStartBringsTheRunningCopyForward_data() {
  QTest::addColumn<bool>("savedState");
  QTest::addColumn<int>("lockAgeSeconds");
  // An old lock of a living copy is still its lock: a copy may run for days.
  QTest::newRow("first start, fresh lock") << false << 0;
  QTest::newRow("saved numbers, lock a day old") << true << 24 * 3600;
}

void TestTwoCopies::laterStartBringsTheRunningCopyForward() {
  QFETCH(bool, savedState);
  QFETCH(int, lockAgeSeconds);
  ProgramFolder folder(savedState);
  QTemporaryDir elsewhere;
  Copy first(folder, elsewhere.path());
  WaitUntilHolding(first, folder);
  if (QTest::currentTestFailed())
    return;
  if (lockAgeSeconds > 0)
    AgeFile(folder.LockPath(), lockAgeSeconds);

  ExpectLaterStartEndsWritingNothing(folder);
  if (QTest::currentTestFailed())
    return;
  QTRY_VERIFY_WITH_TIMEOUT(first.Output().contains(kBroughtForward), kPatienceMs);
  QVERIFY(first.Running());
  QCOMPARE(folder.LockOwner(), first.Pid());
  if (savedState) {
    QCOMPARE(folder.Snapshot().value(QStringLiteral("settings.dat")), kSettings);
    QCOMPARE(folder.Snapshot().value(QStringLiteral("System/Numbers_Memo.txt")), kMemo);
  }
}

void TestTwoCopies::differentFoldersRunSideBySide() {
  ProgramFolder a, b;
  QTemporaryDir elsewhere;
  Copy inA(a, elsewhere.path());
  Copy inB(b, elsewhere.path());
  WaitUntilHolding(inA, a);
  WaitUntilHolding(inB, b);
  if (QTest::currentTestFailed())
    return;
  QVERIFY(app::SingleCopy::ServerName(a.Path()) != app::SingleCopy::ServerName(b.Path()));

  // A later start in A reaches the copy in A only.
  ExpectLaterStartEndsWritingNothing(a);
  if (QTest::currentTestFailed())
    return;
  QTRY_VERIFY_WITH_TIMEOUT(inA.Output().contains(kBroughtForward), kPatienceMs);
  QVERIFY(!inB.Output().contains(kBroughtForward));
  QVERIFY(inA.Running());
  QVERIFY(inB.Running());
  QCOMPARE(b.LockOwner(), inB.Pid());
}

void TestTwoCopies::lockOfAKilledCopyIsTakenOver() {
  ProgramFolder folder(true);
  QTemporaryDir elsewhere;
  qint64 deadPid = 0;
  {
    Copy killed(folder, elsewhere.path());
    WaitUntilHolding(killed, folder);
    if (QTest::currentTestFailed())
      return;
    deadPid = killed.Pid();
    killed.Process().kill();  // SIGKILL: no chance to remove the lock or the socket
    QVERIFY(killed.Process().waitForFinished(kPatienceMs));
  }
  QCOMPARE(folder.LockOwner(), deadPid);  // the stale lock is really there

  Copy next(folder, elsewhere.path());
  WaitUntilHolding(next, folder);
  if (QTest::currentTestFailed())
    return;
  QVERIFY(next.Running());
  // The new holder also answers under the name the killed copy left behind.
  ExpectLaterStartEndsWritingNothing(folder);
  if (QTest::currentTestFailed())
    return;
  QTRY_VERIFY_WITH_TIMEOUT(next.Output().contains(kBroughtForward), kPatienceMs);
}

// This process plays the running copy with a window of its own that is not active; the real
// program started in the same folder must make it the active window.
void TestTwoCopies::requestActivatesTheRunningWindow() {
  ProgramFolder folder;
  app::SingleCopy running(folder.Path());
  QCOMPARE(running.Take(), app::SingleCopy::Claim::kFirst);
  QWidget window, other;
  window.setWindowTitle(QStringLiteral("running copy"));
  running.BringForwardOnRequest(&window);
  window.show();
  other.show();
  other.activateWindow();
  QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &other, kPatienceMs);

  ExpectLaterStartEndsWritingNothing(folder);
  if (QTest::currentTestFailed())
    return;
  QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &window, kPatienceMs);
}

void TestTwoCopies::laterStartHandsOverItsTokens_data() {
  QTest::addColumn<QByteArray>("token");      // XDG_ACTIVATION_TOKEN of the later start
  QTest::addColumn<QByteArray>("startupId");  // DESKTOP_STARTUP_ID of the later start
  QTest::addColumn<QByteArray>("tokenUsed");  // what the running copy activates with
  QTest::addColumn<QByteArray>("startupIdReceived");
  QTest::newRow("none") << QByteArray() << QByteArray() << QByteArray() << QByteArray();
  QTest::newRow("a Wayland activation token")
      << QByteArray("tarvelon-test-token-1") << QByteArray() << QByteArray("tarvelon-test-token-1")
      << QByteArray();
  QTest::newRow("an X11 startup id")
      << QByteArray() << QByteArray("launcher-42-host-tarvelon-0_TIME123456") << QByteArray()
      << QByteArray("launcher-42-host-tarvelon-0_TIME123456");
  QTest::newRow("both") << QByteArray("t2") << QByteArray("s2_TIME7") << QByteArray("t2")
                        << QByteArray("s2_TIME7");
  // A value that could break the request line is not handed over.
  QTest::newRow("a token with a tab")
      << QByteArray("bad\ttoken") << QByteArray("ok") << QByteArray() << QByteArray("ok");
}

// This process plays the running copy; the real program started with a desktop's tokens must
// hand them over, and the running copy must activate its window with the Wayland token in
// XDG_ACTIVATION_TOKEN, where Qt's Wayland platform takes it from.
void TestTwoCopies::laterStartHandsOverItsTokens() {
  QFETCH(QByteArray, token);
  QFETCH(QByteArray, startupId);
  QFETCH(QByteArray, tokenUsed);
  QFETCH(QByteArray, startupIdReceived);
  const ScopedVariable no_token("XDG_ACTIVATION_TOKEN", {}, false);
  ProgramFolder folder;
  app::SingleCopy running(folder.Path());
  QCOMPARE(running.Take(), app::SingleCopy::Claim::kFirst);
  QWidget window, other;
  running.BringForwardOnRequest(&window);
  window.show();
  other.show();
  other.activateWindow();
  QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &other, kPatienceMs);
  TokenAtActivation observer(&window);
  CopiesLog().clear();
  QLoggingCategory::setFilterRules(QStringLiteral("tarvelon.copies.info=true"));
  const QtMessageHandler previous = qInstallMessageHandler(RecordCopiesLog);

  QProcessEnvironment tokens;
  if (!token.isEmpty())
    tokens.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QString::fromLatin1(token));
  if (!startupId.isEmpty())
    tokens.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QString::fromLatin1(startupId));
  ExpectLaterStartEndsWritingNothing(folder, tokens);
  QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &window, kPatienceMs);
  qInstallMessageHandler(previous);
  QLoggingCategory::setFilterRules(QString());

  QVERIFY(observer.seen.has_value());
  QCOMPARE(*observer.seen, tokenUsed);
  const QString handed =
      QStringLiteral(
          "a later start handed over XDG_ACTIVATION_TOKEN=%1 "
          "DESKTOP_STARTUP_ID=%2")
          .arg(QString::fromLatin1(tokenUsed), QString::fromLatin1(startupIdReceived));
  QVERIFY2(CopiesLog().contains(handed), qPrintable(CopiesLog().join(u'\n')));
}

void TestTwoCopies::socketLiesInTheUsersRuntimeFolder_data() {
  QTest::addColumn<QString>("runtime");  // "own", "other user's" or "unset"
  QTest::addColumn<bool>("inRuntime");
  QTest::newRow("the user's runtime folder") << "own" << true;
  QTest::newRow("a folder of another user") << "other user's" << false;
  QTest::newRow("unset") << "unset" << false;
}

// The running copy listens in $XDG_RUNTIME_DIR when that is the user's own folder, in the
// temporary folder otherwise; a later start finds it there.
void TestTwoCopies::socketLiesInTheUsersRuntimeFolder() {
  QFETCH(QString, runtime);
  QFETCH(bool, inRuntime);
  QTemporaryDir runtime_dir, temporary;
  const ScopedVariable tmpdir("TMPDIR", temporary.path().toLocal8Bit());
  if (runtime == "other user's")
    QVERIFY(::chown(runtime_dir.path().toLocal8Bit().constData(), kOtherUser, kOtherUser) == 0);
  const ScopedVariable xdg_runtime("XDG_RUNTIME_DIR", runtime_dir.path().toLocal8Bit(),
                                   runtime != "unset");
  ProgramFolder folder;
  const QString name = app::SingleCopy::ServerName(folder.Path());
  const QString expected =
      (inRuntime ? runtime_dir.path() : temporary.path()) + u'/' + QFileInfo(name).fileName();

  app::SingleCopy running(folder.Path());
  QCOMPARE(running.Take(), app::SingleCopy::Claim::kFirst);
  QWidget window;
  running.BringForwardOnRequest(&window);
  QVERIFY2(QFileInfo(expected).exists(), qPrintable(expected + " is missing"));
  QCOMPARE(
      QDir(inRuntime ? temporary.path() : runtime_dir.path()).entryList(QDir::System | QDir::Files),
      QStringList());
  CopiesLog().clear();
  QLoggingCategory::setFilterRules(QStringLiteral("tarvelon.copies.info=true"));
  const QtMessageHandler previous = qInstallMessageHandler(RecordCopiesLog);
  ExpectLaterStartEndsWritingNothing(folder);
  QTRY_VERIFY_WITH_TIMEOUT(
      CopiesLog().contains("brought the window to the front for a later start"), kPatienceMs);
  qInstallMessageHandler(previous);
  QLoggingCategory::setFilterRules(QString());
}

void TestTwoCopies::anotherUsersSocketIsNotSpokenTo_data() {
  QTest::addColumn<bool>("fileMadeOurs");
  QTest::addColumn<QByteArray>("listenerSees");
  // Its socket file is seen to be another user's: no connection at all.
  QTest::newRow("another user's socket") << false << QByteArray();
  // The file looks like ours, but the kernel names the listening process's user: connected to,
  // nothing sent.
  QTest::newRow("another user's listener behind a file of ours")
      << true << QByteArray("connected\nreceived b''\n");
}

// The folder is locked as by a running copy, and another user listens under the copy's socket
// name in the shared temporary folder: the later start hands that listener nothing and ends.
void TestTwoCopies::anotherUsersSocketIsNotSpokenTo() {
  QFETCH(bool, fileMadeOurs);
  QFETCH(QByteArray, listenerSees);
  QTemporaryDir temporary;
  QVERIFY(::chmod(temporary.path().toLocal8Bit().constData(), 01777) == 0);
  const ScopedVariable tmpdir("TMPDIR", temporary.path().toLocal8Bit());
  const ScopedVariable no_runtime("XDG_RUNTIME_DIR", {}, false);
  ProgramFolder folder;
  QLockFile held(folder.LockPath());
  QVERIFY(held.tryLock(0));
  const QString socket = temporary.filePath(app::SingleCopy::ServerName(folder.Path()));
  OtherUsersListener listener(socket);
  QVERIFY2(listener.Listening(), listener.Output().constData());
  if (fileMadeOurs)
    QVERIFY(::chown(socket.toLocal8Bit().constData(), ::geteuid(), ::getegid()) == 0);

  QProcessEnvironment tokens;
  tokens.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("secret-token"));
  // Reaching no copy of its own, the start says so and ends.
  tokens.insert(Answering(QStringLiteral("decline")));
  QByteArray output;
  ExpectLaterStartEndsWritingNothing(folder, tokens, 0, &output);
  QVERIFY2(output.contains("message: Tarvelon уже запущен для папки"), output.constData());
  if (QTest::currentTestFailed())
    return;
  if (!listenerSees.isEmpty())
    QTRY_VERIFY_WITH_TIMEOUT(listener.Output().contains("received"), kPatienceMs);
  QCOMPARE(listener.Output(), "listening\n" + listenerSees);
}

// Another user listening under the socket name first does not keep the program from starting.
void TestTwoCopies::anotherUsersSocketDoesNotBlockAStart() {
  QTemporaryDir temporary;
  QVERIFY(::chmod(temporary.path().toLocal8Bit().constData(), 01777) == 0);
  const ScopedVariable tmpdir("TMPDIR", temporary.path().toLocal8Bit());
  const ScopedVariable no_runtime("XDG_RUNTIME_DIR", {}, false);
  ProgramFolder folder;
  OtherUsersListener listener(temporary.filePath(app::SingleCopy::ServerName(folder.Path())));
  QVERIFY2(listener.Listening(), listener.Output().constData());
  QTemporaryDir elsewhere;
  Copy first(folder, elsewhere.path());
  WaitUntilHolding(first, folder);
  if (QTest::currentTestFailed())
    return;
  QTRY_VERIFY_WITH_TIMEOUT(first.Output().contains("another user's socket stands at"), kPatienceMs);
  QVERIFY(first.Running());
  QCOMPARE(listener.Output(), QByteArray("listening\n"));
}

void TestTwoCopies::leftLockIsJudged_data() {
  QTest::addColumn<QByteArray>("lock");  // the lock file found in the folder
  QTest::addColumn<QString>("answer");   // the answer to a question, if one is asked
  QTest::addColumn<bool>("starts");
  QTest::addColumn<bool>("asked");
  const QByteArray here = QSysInfo::machineHostName().toUtf8();
  const QByteArray elsewhere = "4242\ntarvelon\nother-machine\n";
  // The answer "decline" where no question belongs: a wrong question would keep it from starting.
  QTest::newRow("empty (a power cut)") << QByteArray() << "decline" << true << false;
  QTest::newRow("damaged") << QByteArray(
                                  "\x7f"
                                  "ELF\x02\x01\0\0garbage\xff\xfe",
                                  18)
                           << "decline" << true << false;
  QTest::newRow("no process id where it belongs") << "tarvelon\n4242\n" + here + "\n"
                                                  << "decline" << true << false;
  // A living process of this machine is named, by its process id and name (this test), as a
  // crashed copy's process id may come to name another copy of the program; it holds no lock.
  const QByteArray living = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                            QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() +
                            '\n' + here + '\n';
  QTest::newRow("this machine, a living process that holds no lock")
      << living << "decline" << true << false;
  QTest::newRow("another machine, started anyway") << elsewhere << "accept" << true << true;
  QTest::newRow("another machine, not started") << elsewhere << "decline" << false << true;
}

// The folder holds a lock that no copy of this machine holds. A lock that says nothing is taken
// over; one written on another machine is taken over only when the person says so.
void TestTwoCopies::leftLockIsJudged() {
  QFETCH(QByteArray, lock);
  QFETCH(QString, answer);
  QFETCH(bool, starts);
  QFETCH(bool, asked);
  ProgramFolder folder(true);
  WriteFile(folder.LockPath(), lock);
  const QDateTime written(QDate(2024, 3, 5), QTime(14, 7));
  {
    QFile file(folder.LockPath());
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(written, QFileDevice::FileModificationTime));
  }
  const QMap<QString, QByteArray> before = folder.Snapshot();
  QTemporaryDir elsewhere;
  Copy copy(folder, elsewhere.path(), Answering(answer));
  if (starts) {
    WaitUntilHolding(copy, folder);
    if (QTest::currentTestFailed())
      return;
    QVERIFY(copy.Running());
    // It now holds the folder as any first copy does.
    ExpectLaterStartEndsWritingNothing(folder);
    if (QTest::currentTestFailed())
      return;
    QTRY_VERIFY_WITH_TIMEOUT(copy.Output().contains(kBroughtForward), kPatienceMs);
  } else {
    QVERIFY2(copy.Process().waitForFinished(kPatienceMs), "it kept running");
    QCOMPARE(copy.Process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(copy.Process().exitCode(), 0);
    QCOMPARE(folder.Snapshot(), before);
  }
  const QByteArray question =
      "question: Tarvelon уже запущен на компьютере «other-machine» "
      "(папка заблокирована 05.03.2024 в 14:07).";
  QVERIFY2(copy.Output().contains(question) == asked, copy.Output().constData());
  QVERIFY2(copy.Output().contains("question:") == asked, copy.Output().constData());
  QVERIFY2(!copy.Output().contains("message:"), copy.Output().constData());
}

// The copy that holds the folder listens where a later start does not look (another runtime
// folder): the later start says that Tarvelon runs for the folder, names the process on the
// error stream, and ends with code 0.
void TestTwoCopies::unreachableCopyIsNamed() {
  QTemporaryDir runtime_a, runtime_b, elsewhere;
  ProgramFolder folder(true);
  QProcessEnvironment in_a;
  in_a.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_a.path());
  Copy first(folder, elsewhere.path(), in_a);
  WaitUntilHolding(first, folder);
  if (QTest::currentTestFailed())
    return;
  QProcessEnvironment in_b = Answering(QStringLiteral("decline"));
  in_b.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_b.path());
  QByteArray output;
  ExpectLaterStartEndsWritingNothing(folder, in_b, 0, &output);
  if (QTest::currentTestFailed())
    return;
  QVERIFY2(
      output.contains("message: Tarvelon уже запущен для папки «" + folder.Path().toUtf8() + "»"),
      output.constData());
  QVERIFY2(output.contains("process " + QByteArray::number(first.Pid())), output.constData());
  QVERIFY(!output.contains("question:"));
  QVERIFY(first.Running());
  QCOMPARE(folder.LockOwner(), first.Pid());
  QVERIFY(!first.Output().contains(kBroughtForward));
}

void TestTwoCopies::lockThatCannotBeMade_data() {
  QTest::addColumn<bool>("readOnly");    // a read-only folder, or else a full disk
  QTest::addColumn<bool>("otherFirst");  // a copy holding the lock ran before it became so
  QTest::addColumn<QByteArray>("why");   // what the error stream says when no copy runs
  QTest::newRow("full disk, no other copy") << false << false << QByteArray("no space is left");
  QTest::newRow("full disk, another copy's lock") << false << true << QByteArray();
  QTest::newRow("read-only folder, no other copy")
      << true << false << QByteArray("the folder cannot be written");
  QTest::newRow("read-only folder, another copy's lock") << true << true << QByteArray();
}

// No lock file can be made in the data folder. A copy whose lock is there is deferred to;
// without one, the program runs, says why on the error stream, and still listens, so that a
// later start defers to it rather than run beside it. The full disk is a small tmpfs holding the
// program folder (needs root); the read-only folder is the user's data folder owned by root,
// the program run as the unprivileged user.
void TestTwoCopies::lockThatCannotBeMade() {
  QFETCH(bool, readOnly);
  QFETCH(bool, otherFirst);
  QFETCH(QByteArray, why);
  QTemporaryDir temporary, mount_point, data_home, elsewhere;
  for (const QTemporaryDir* dir : {&temporary, &data_home, &elsewhere})
    QVERIFY(::chmod(QFile::encodeName(dir->path()).constData(), dir == &temporary ? 01777 : 0777) ==
            0);
  const ScopedVariable tmpdir("TMPDIR", temporary.path().toLocal8Bit());
  const ScopedVariable no_runtime("XDG_RUNTIME_DIR", {}, false);
  std::optional<SmallFileSystem> disk;
  if (!readOnly) {
    disk.emplace(mount_point.path(), QFileInfo(QStringLiteral(TARVELON_PROGRAM)).size() + 1048576);
    QVERIFY2(disk->Mounted(), disk->Error().constData());
  }
  ProgramFolder folder(true, readOnly ? QString() : mount_point.path());
  QProcessEnvironment env = Answering(QStringLiteral("decline"));
  QString data = folder.Path();
  if (readOnly) {
    // The program folder is root's: the user's data folder is used, and made root's as well.
    QVERIFY(::chmod(QFile::encodeName(folder.Path()).constData(), 0755) == 0);
    data = data_home.filePath(QStringLiteral("tarvelon"));
    QVERIFY(QDir().mkdir(data));
    QVERIFY(::chmod(QFile::encodeName(data).constData(), 0777) == 0);
    env.insert(QStringLiteral("XDG_DATA_HOME"), data_home.path());
    env.insert(QStringLiteral("HOME"), data_home.path());
  }
  const QString lock = data + u'/' + app::SingleCopy::LockFileName();
  const QString socket = temporary.filePath(app::SingleCopy::ServerName(data));
  auto make_lock_impossible = [&] {
    if (readOnly)
      QVERIFY(::chmod(QFile::encodeName(data).constData(), 0755) == 0);
    else
      FillUp(mount_point.path());
  };

  std::optional<Copy> first;
  if (otherFirst) {
    first.emplace(folder, elsewhere.path(), env, readOnly);
    QTRY_VERIFY_WITH_TIMEOUT(LockHeldBy(lock, first->Pid()), kPatienceMs);
    make_lock_impossible();
  } else {
    make_lock_impossible();
    first.emplace(folder, elsewhere.path(), env, readOnly);
    const QByteArray said = "tarvelon: no lock could be taken in " + QFile::encodeName(data);
    const bool said_it = WaitForOutput(*first, said);
    QVERIFY2(said_it, (said + " was not said; the output: " + first->Output()).constData());
    QVERIFY2(first->Output().contains(why), first->Output().constData());
    QVERIFY(!QFileInfo::exists(lock));
  }
  if (QTest::currentTestFailed())
    return;
  QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(socket),
                            ("no socket; the first copy's output: " + first->Output()).constData(),
                            kPatienceMs);
  QVERIFY(first->Running());

  QByteArray output;
  ExpectLaterStartEndsWritingNothing(folder, env, 0, &output, readOnly);
  if (QTest::currentTestFailed())
    return;
  // A copy in a read-only folder may still show a message of its own; the request is seen.
  QTRY_VERIFY_WITH_TIMEOUT(first->Output().contains("a later start asked for the window"),
                           kPatienceMs);
  QVERIFY(first->Running());
  QVERIFY2(!output.contains("message:"), output.constData());
}

QTEST_MAIN(TestTwoCopies)
#include "test_two_copies.moc"
