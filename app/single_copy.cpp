// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/single_copy.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <unistd.h>

#include <qpa/qplatformnativeinterface.h>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QLocale>
#include <QLoggingCategory>
#include <QScreen>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "base/qt_text.h"
#include "ui/question.h"
#include "ui/user_notice.h"

namespace app {
namespace {

// Off unless enabled with QT_LOGGING_RULES="tarvelon.copies.info=true"; tests read it to see
// that a running copy handled a later start's request.
Q_LOGGING_CATEGORY(copiesLog, "tarvelon.copies", QtWarningMsg)

// The one request a later start sends: this line, then for each token it was given a tab and
// NAME=value, then a line feed.
constexpr char kComeToFront[] = "come to the front";
constexpr char kTokenName[] = "XDG_ACTIVATION_TOKEN";
constexpr char kStartupIdName[] = "DESKTOP_STARTUP_ID";
// A token is an opaque printable string; a longer request is no request of ours.
constexpr qsizetype kLongestToken = 1024;
constexpr qsizetype kLongestRequest = 4 * kLongestToken;
// A later start that finds the folder locked keeps trying to reach the holder this long: the
// holder may have taken the lock a moment ago and not be listening yet.
constexpr int kReachMs = 5000;
constexpr int kStepMs = 2000;
// A copy that creates its lock file writes its contents a moment after creating it: an unreadable
// lock younger than this may still be being written and is looked at again before it is taken.
constexpr qint64 kBeingWrittenMs = 1000;
// How often a start tries to take the lock after taking over one that protected nothing: each
// try removes one such lock, and another start may be doing the same at that moment.
constexpr int kTakeTries = 4;

// The folder's canonical path as bytes, links resolved, so that every way of naming one folder
// meets the same socket; taken as bytes, so that folders named in other encodings never meet.
QByteArray CanonicalFolder(const QString& folder) {
  const std::string bytes = base::PathBytes(folder);
  if (char* resolved = ::realpath(bytes.c_str(), nullptr)) {
    const QByteArray canonical(resolved);
    std::free(resolved);
    return canonical;
  }
  return QByteArray::fromStdString(
      base::PathBytes(QDir::cleanPath(QFileInfo(folder).absoluteFilePath())));
}

// The folder as Qt's file classes (QLockFile, QFileInfo) can take it. They encode a path as
// UTF-8, which a folder named in another encoding (a Cyrillic name from an archive made
// elsewhere) does not survive; such a folder is reached through a descriptor of it instead, by
// the path /proc/self/fd/<n>, plain ASCII. The descriptor stays open for the life of the process,
// as long as the lock in that folder may be used.
QString QtUsableFolder(const QString& folder) {
  const std::string bytes = base::PathBytes(folder);
  if (QFile::encodeName(folder).toStdString() == bytes)
    return folder;
  const int fd = ::open(bytes.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return folder;  // no folder to lock: the lock file says why, as for any folder
  return QStringLiteral("/proc/self/fd/%1/").arg(fd);
}

// Whether `path` is a folder of this process's user.
bool IsOwnFolder(const QByteArray& path) {
  struct stat info {};
  return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
         info.st_uid == ::geteuid();
}

// The file a server name stands for, as Qt resolves it: a bare name lies in the temporary folder.
QString SocketPath(const QString& name) {
  return QDir::isAbsolutePath(name) ? name : QDir::tempPath() + u'/' + name;
}

// Whether a file other than this user's stands at the socket's place; a missing one is not.
bool SomeoneElsesFile(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && info.st_uid != ::geteuid();
}

// Whether the process at the other end of `socket` runs as this process's user, as the kernel
// tells it for the connected socket.
bool PeerIsThisUser(const QLocalSocket& socket) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer,
                      &size) == 0 &&
         peer.uid == ::geteuid();
}

bool IsUsableToken(const QByteArray& token) {
  if (token.isEmpty() || token.size() > kLongestToken)
    return false;
  return std::all_of(token.begin(), token.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte != 0x7F;
  });
}

QByteArray Request(const ActivationTokens& tokens) {
  QByteArray request = kComeToFront;
  if (IsUsableToken(tokens.xdg_activation_token))
    request += '\t' + QByteArray(kTokenName) + '=' + tokens.xdg_activation_token;
  if (IsUsableToken(tokens.desktop_startup_id))
    request += '\t' + QByteArray(kStartupIdName) + '=' + tokens.desktop_startup_id;
  return request + '\n';
}

// The tokens of a request line; nothing when the line is no request.
std::optional<ActivationTokens> ParseRequest(QByteArray line) {
  if (line.endsWith('\n'))
    line.chop(1);
  const QList<QByteArray> fields = line.split('\t');
  if (fields.first() != kComeToFront)
    return std::nullopt;
  ActivationTokens tokens;
  for (const QByteArray& field : fields.mid(1)) {
    const qsizetype equals = field.indexOf('=');
    const QByteArray name = field.left(equals), value = field.mid(equals + 1);
    if (equals < 0 || !IsUsableToken(value))
      continue;
    if (name == kTokenName)
      tokens.xdg_activation_token = value;
    else if (name == kStartupIdName)
      tokens.desktop_startup_id = value;
  }
  return tokens;
}

// An X11 startup id ends in "_TIME" and the X server time of the user's action that launched
// the program. Qt asks the window manager for the focus with the time of the last event the
// program saw; a launch later than that is the user's newer wish, so its time goes with the
// request, as the window manager's focus-stealing prevention expects.
void UseStartupTime(const QByteArray& startup_id, QWidget* window) {
  const qsizetype at = startup_id.lastIndexOf("_TIME");
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  if (at < 0 || !native || QGuiApplication::platformName() != QLatin1String("xcb"))
    return;
  bool ok = false;
  const quint32 time = startup_id.mid(at + 5).toUInt(&ok);
  QScreen* screen = window->screen();
  const auto set_time = native->nativeResourceFunctionForScreen("setapptime");
  const auto set_user_time = native->nativeResourceFunctionForScreen("setappusertime");
  if (!ok || !screen || !set_time || !set_user_time)
    return;
  const auto now = static_cast<quint32>(
      reinterpret_cast<quintptr>(native->nativeResourceForScreen("apptime", screen)));
  // X server times wrap around; a difference within half the range tells which is later.
  if (static_cast<qint32>(time - now) <= 0)
    return;
  // The interface hands out every function under one generic type; these two take the screen
  // and a time (through the untyped function pointer, which the compiler allows).
  using SetTime = void (*)(QScreen*, quint32);
  using Untyped = void (*)();
  reinterpret_cast<SetTime>(reinterpret_cast<Untyped>(set_user_time))(screen, time);
  reinterpret_cast<SetTime>(reinterpret_cast<Untyped>(set_time))(screen, time);
}

// Whether a process holds the lock file at `path`. QLockFile keeps an flock on its lock file for
// as long as it holds it (to keep others from removing it), so a living copy's lock is always
// held; a lock no process holds protects nothing. Unknown when the file cannot be opened or its
// file system has no such locks.
enum class Holder { kSomeProcess, kNoProcess, kUnknown };
Holder HolderOf(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return Holder::kUnknown;
  Holder holder = Holder::kUnknown;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
    holder = Holder::kNoProcess;
  else if (errno == EWOULDBLOCK)
    holder = Holder::kSomeProcess;
  ::close(fd);
  return holder;
}

// Removes the lock file at `path` if no process holds it, as QLockFile removes a stale lock of
// its own: under an flock of the file, and only while the name still stands for the file that
// was opened (another start may have replaced it with a lock of its own meanwhile). QLockFile
// offers no way to remove a lock it does not judge stale, hence this.
bool RemoveUnheldLock(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  struct stat opened {
  }, named{};
  const bool removed = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
                       ::stat(name.constData(), &named) == 0 && opened.st_dev == named.st_dev &&
                       opened.st_ino == named.st_ino && ::unlink(name.constData()) == 0;
  ::close(fd);
  return removed;
}

// Milliseconds since the file at `path` was last written.
qint64 AgeMs(const QString& path) {
  return QFileInfo(path).lastModified().msecsTo(QDateTime::currentDateTime());
}

// Why no lock file could be made in `folder`, for the error stream. QLockFile reports a full
// disk only as an unknown error, so the folder's file system is asked.
QString WhyNoLock(const QString& folder, const QLockFile& lock) {
  const QByteArray name = QFile::encodeName(folder);
  struct statvfs space {};
  if (::statvfs(name.constData(), &space) == 0) {
    if (space.f_flag & ST_RDONLY)
      return QStringLiteral("its file system is read-only");
    if (space.f_bavail == 0 || (space.f_files != 0 && space.f_favail == 0))
      return QStringLiteral("no space is left on its disk");
  }
  if (::access(name.constData(), W_OK | X_OK) != 0)
    return QStringLiteral("the folder cannot be written (%1)")
        .arg(QString::fromLocal8Bit(std::strerror(errno)));
  return lock.error() == QLockFile::PermissionError ? QStringLiteral("permission denied")
                                                    : QStringLiteral("an unknown error");
}

// The folder as the person knows it, for messages.
QString ShownFolder(const QString& folder) {
  return QDir::toNativeSeparators(QDir::cleanPath(folder));
}

// The start's messages and question written to the error stream and answered as told: what
// ScriptStartNoticesFromEnvironment installs for tests of the built program.
class ScriptedStartNotices final : public ui::TUserNotice, public ui::TQuestion {
 public:
  explicit ScriptedStartNotices(ui::Answer answer) : answer_(answer) {
    ui::InstallUserNoticeForTesting(this);
    ui::InstallQuestionForTesting(this);
  }
  ~ScriptedStartNotices() override {
    ui::InstallUserNoticeForTesting(nullptr);
    ui::InstallQuestionForTesting(nullptr);
  }
  ScriptedStartNotices(const ScriptedStartNotices&) = delete;
  ScriptedStartNotices& operator=(const ScriptedStartNotices&) = delete;

  void Beep() override {}
  void ShowMessage(const QString& text) override { Say("message: " + text); }
  void ShowError(const QString& text) override { Say("error: " + text); }
  ui::Answer Ask(const QString& text, const QString& accept, const QString& decline) override {
    Say("question: " + text + " [" + accept + " / " + decline + "] " +
        (answer_ == ui::Answer::kAccept ? accept : decline));
    return answer_;
  }

 private:
  static void Say(const QString& text) {
    std::fprintf(stderr, "tarvelon: %s\n", text.toUtf8().constData());
    std::fflush(stderr);
  }
  ui::Answer answer_;
};
}  // namespace

std::shared_ptr<void> ScriptStartNoticesFromEnvironment() {
  const QByteArray answer = qgetenv("TARVELON_TEST_START_ANSWER");
  if (answer != "accept" && answer != "decline")
    return nullptr;
  return std::make_shared<ScriptedStartNotices>(answer == "accept" ? ui::Answer::kAccept
                                                                   : ui::Answer::kDecline);
}

ActivationTokens ActivationTokens::FromEnvironment() {
  return {qgetenv(kTokenName), qgetenv(kStartupIdName)};
}

SingleCopy::SingleCopy(const QString& dataFolder)
    : folder_(QtUsableFolder(dataFolder)),
      shown_folder_(ShownFolder(base::ShownPath(dataFolder))),
      lock_path_(QDir(folder_).filePath(LockFileName())),
      server_name_(ServerName(dataFolder)),
      lock_(lock_path_) {
  // A lock is stale only when its owner is gone, never because of its age: a copy may run for
  // days, and on a file system without working file locks the age would be all Qt goes by.
  lock_.setStaleLockTime(0);
  // Only the user who runs the copy may ask it to come to the front.
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  QObject::connect(&server_, &QLocalServer::newConnection, [this] { OnConnection(); });
}

QString SingleCopy::ServerName(const QString& dataFolder) {
  const QByteArray hash =
      QCryptographicHash::hash(CanonicalFolder(dataFolder), QCryptographicHash::Sha256);
  const QString name = QStringLiteral("tarvelon-") + QString::fromLatin1(hash.toHex().left(32));
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  const QString in_runtime = QFile::decodeName(runtime) + u'/' + name;
  // A socket's path must fit the kernel's address structure.
  if (runtime.startsWith('/') && IsOwnFolder(runtime) &&
      QFile::encodeName(in_runtime).size() < qsizetype(sizeof(sockaddr_un::sun_path))) {
    return in_runtime;
  }
  return name;
}

QString SingleCopy::LockFileName() {
  return QStringLiteral("tarvelon.lock");
}

SingleCopy::Claim SingleCopy::Take(const ActivationTokens& tokens) {
  for (int tries = 0; tries < kTakeTries; ++tries) {
    // tryLock removes a lock whose owner has died on this machine and takes it.
    if (lock_.tryLock(0)) {
      Listen();
      return Claim::kFirst;
    }
    if (lock_.error() != QLockFile::LockFailedError)
      return WithoutLock(tokens, WhyNoLock(folder_, lock_));
    if (const std::optional<Claim> claim = JudgeLeftLock(tokens))
      return *claim;
  }
  // Lock after lock taken over and replaced at once: other starts are racing for the folder.
  return TellUnreachable(0);
}

std::optional<SingleCopy::Claim> SingleCopy::JudgeLeftLock(const ActivationTokens& tokens) {
  qint64 pid = 0;
  QString host, app_name;
  const bool readable = lock_.getLockInfo(&pid, &host, &app_name);
  const Holder holder = HolderOf(lock_path_);
  if (readable && !host.isEmpty() && host != QSysInfo::machineHostName()) {
    // Whether that copy still runs cannot be told from here: the person decides. A process
    // that holds the file (a network file system passing the lock on) settles it: it runs.
    const QDateTime written = QFileInfo(lock_path_).lastModified();
    if (holder != Holder::kSomeProcess) {
      const QString question =
          QStringLiteral(
              "Tarvelon уже запущен на компьютере «%1» (папка заблокирована %2).\n\n"
              "Если там он уже закрыт или завершился со сбоем, его блокировку можно снять. "
              "Если он ещё работает, одна копия запишет свои номера поверх номеров другой.\n\n"
              "Папка: %3\n\nЗапустить всё равно?")
              .arg(host, QLocale(QLocale::Russian).toString(written, "dd.MM.yyyy в HH:mm"),
                   shown_folder_);
      if (ui::Ask(question, QStringLiteral("Запустить"), QStringLiteral("Выйти")) !=
          ui::Answer::kAccept) {
        return Claim::kDeclined;
      }
      if (RemoveUnheldLock(lock_path_))
        return std::nullopt;
    }
    std::fprintf(stderr, "tarvelon: the lock %s is held by process %lld on the machine %s\n",
                 QFile::encodeName(lock_path_).constData(), pid, host.toUtf8().constData());
    ui::ShowMessage(QStringLiteral("Tarvelon уже запущен на компьютере «%1» для папки «%2», и её "
                                   "блокировку снять не удалось.")
                        .arg(host, shown_folder_));
    return Claim::kOtherSilent;
  }
  if (holder == Holder::kSomeProcess || (holder == Holder::kUnknown && readable)) {
    // A living copy of this machine (or, where the file system cannot tell, QLockFile's word
    // that its process lives).
    if (AskOtherToComeToFront(tokens, kReachMs))
      return Claim::kAskedOther;
    return TellUnreachable(readable ? pid : 0);
  }
  // Empty, unreadable, or named after a process that holds no lock: it protects nothing. A file
  // this young may be another start's lock that is being written: look again first.
  if (!readable && AgeMs(lock_path_) < kBeingWrittenMs) {
    QThread::msleep(static_cast<unsigned long>(kBeingWrittenMs));
    return std::nullopt;
  }
  if (RemoveUnheldLock(lock_path_) || !QFileInfo::exists(lock_path_))
    return std::nullopt;
  // It cannot be removed (the folder cannot be written): no lock can be made either.
  return WithoutLock(tokens, WhyNoLock(folder_, lock_));
}

SingleCopy::Claim SingleCopy::WithoutLock(const ActivationTokens& tokens, const QString& why) {
  // A copy that runs without a lock listens all the same; one that holds a lock was looked
  // for above. Either, if it is there, is the folder's copy.
  if (QFileInfo::exists(SocketPath(server_name_)) && AskOtherToComeToFront(tokens, 0))
    return Claim::kAskedOther;
  if (HolderOf(lock_path_) == Holder::kSomeProcess) {
    qint64 pid = 0;
    QString host, app_name;
    return TellUnreachable(lock_.getLockInfo(&pid, &host, &app_name) ? pid : 0);
  }
  std::fprintf(stderr,
               "tarvelon: no lock could be taken in %s: %s; running without one, so a copy "
               "started there later that cannot reach this one would not be kept out\n",
               QFile::encodeName(shown_folder_).constData(), why.toLocal8Bit().constData());
  Listen();
  return Claim::kFirst;
}

SingleCopy::Claim SingleCopy::TellUnreachable(qint64 pid) const {
  const QByteArray process = pid > 0 ? "process " + QByteArray::number(pid)
                                     : QByteArray("a process the lock does not name");
  std::fprintf(stderr, "tarvelon: already running for %s as %s, which could not be reached\n",
               QFile::encodeName(shown_folder_).constData(), process.constData());
  std::fflush(stderr);
  ui::ShowMessage(
      QStringLiteral("Tarvelon уже запущен для папки «%1». Его окно не удалось вывести вперёд: "
                     "переключитесь на него сами.")
          .arg(shown_folder_));
  return Claim::kOtherSilent;
}

void SingleCopy::BringForwardOnRequest(QWidget* window) {
  window_ = window;
  if (pending_ && window_) {
    BringForward(*pending_);
    pending_.reset();
  }
}

void SingleCopy::Listen() {
  // Holding the folder, a server of this name that is ours is a leftover of a copy that died.
  // Another user's socket in the shared temporary folder stays; this copy then cannot be
  // reached, and later starts end without speaking to that socket.
  if (SomeoneElsesFile(SocketPath(server_name_))) {
    qCInfo(copiesLog) << "another user's socket stands at" << SocketPath(server_name_);
    return;
  }
  QLocalServer::removeServer(server_name_);
  server_.listen(server_name_);
}

void SingleCopy::OnConnection() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!PeerIsThisUser(*socket)) {
      socket->abort();
      continue;
    }
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
      if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kLongestRequest)
          socket->abort();
        return;
      }
      const std::optional<ActivationTokens> tokens = ParseRequest(socket->readLine());
      if (tokens) {
        qCInfo(copiesLog) << "a later start asked for the window";
        // Before the window exists (a message at start is still open) the newest request waits
        // for it.
        if (window_)
          BringForward(*tokens);
        else
          pending_ = tokens;
      }
      socket->disconnectFromServer();
    });
  }
}

void SingleCopy::BringForward(const ActivationTokens& tokens) {
  qCInfo(copiesLog, "a later start handed over %s=%s %s=%s", kTokenName,
         tokens.xdg_activation_token.constData(), kStartupIdName,
         tokens.desktop_startup_id.constData());
  BringToFront(window_, tokens);
  qCInfo(copiesLog) << "brought the window to the front for a later start";
}

bool SingleCopy::AskOtherToComeToFront(const ActivationTokens& tokens, int patienceMs) const {
  QDeadlineTimer deadline(patienceMs);
  do {
    // Another user's socket is never connected to, and is no copy of ours: the start ends.
    if (SomeoneElsesFile(SocketPath(server_name_)))
      return false;
    QLocalSocket socket;
    socket.connectToServer(server_name_);
    if (socket.waitForConnected(kStepMs)) {
      // The file's owner may have changed since it was looked at: the kernel's word on the
      // process at the other end settles it before anything is sent.
      if (!PeerIsThisUser(socket))
        return false;
      socket.write(Request(tokens));
      // The holder closes the connection once it has read the request.
      const bool sent = socket.waitForBytesWritten(kStepMs);
      if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kStepMs);
      if (sent)
        return true;
    }
    QThread::msleep(50);
  } while (!deadline.hasExpired());
  return false;
}

void BringToFront(QWidget* window, const ActivationTokens& tokens) {
  // Qt's Wayland platform asks the compositor to activate a window with the token it finds in
  // XDG_ACTIVATION_TOKEN at that moment, and removes it once used.
  if (!tokens.xdg_activation_token.isEmpty())
    qputenv(kTokenName, tokens.xdg_activation_token);
  if (!tokens.desktop_startup_id.isEmpty())
    UseStartupTime(tokens.desktop_startup_id, window);
  if (window->isMinimized())
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->raise();
  window->activateWindow();
}

}  // namespace app
