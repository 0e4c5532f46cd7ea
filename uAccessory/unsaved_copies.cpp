// SPDX-FileCopyrightText: 2026 The Tarvelon developers <maintainers@tarvelon.org>
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "uAccessory/unsaved_copies.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "base/file_replacement.h"
#include "base/qt_text.h"
#include "uAccessory/file_errors.h"
#include "ui/user_notice.h"

namespace {

struct Copy {
  QString name;
  bool told = false;
};

struct Session {
  std::mutex mutex;
  std::set<QString> unread;
  std::map<QString, Copy> copies;  // by the path of the file left as it was
};

Session& TheSession() {
  static Session* session = new Session;  // never destroyed: a late save may still use it
  return *session;
}

QString CopyName(const QString& path, int n) {
  return n == 1 ? path + QStringLiteral(".unsaved")
                : path + QStringLiteral(".unsaved.") + QString::number(n);
}

base::FileError SystemError(const QString& path, int error) {
  return base::FileError(LocalPath(path), std::strerror(error));
}

// Closes a descriptor on every way out.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0)
      ::close(fd);
  }
};

// Gives the complete temporary file `temporary` the name `name` unless something stands there;
// returns 0 or the system's error (EEXIST: the name is taken).
int NameWithoutReplacing(const std::string& temporary, const std::string& name) {
  if (::syscall(SYS_renameat2, AT_FDCWD, temporary.c_str(), AT_FDCWD, name.c_str(),
                RENAME_NOREPLACE) == 0)
    return 0;
  if (errno != EINVAL && errno != ENOSYS)
    return errno;
  // A file system without RENAME_NOREPLACE: a hard link fails as well when the name is taken.
  if (::link(temporary.c_str(), name.c_str()) != 0)
    return errno;
  ::unlink(temporary.c_str());
  return 0;
}

void SyncFolderOf(const QString& path) {
  Descriptor folder{::open(LocalPath(QFileInfo(path).absolutePath()).c_str(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (folder.fd >= 0)
    ::fsync(folder.fd);
}

// Writes `bytes` into the first free name beside `path` and returns it.
QString WriteNewCopy(const QString& path, std::string_view bytes) {
  const QString temporary_name = path + QStringLiteral(".unsaved-tmp");
  const std::string temporary = LocalPath(temporary_name);
  ::unlink(temporary.c_str());  // left by a save that died; never followed, only removed
  {
    Descriptor file{
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
    if (file.fd < 0)
      throw CannotCreate(CopyName(path, 1), SystemError(CopyName(path, 1), errno));
    int error = 0;
    for (std::size_t done = 0; done < bytes.size() && error == 0;) {
      const ssize_t n = ::write(file.fd, bytes.data() + done, bytes.size() - done);
      if (n > 0)
        done += static_cast<std::size_t>(n);
      else if (n == 0)
        error = ENOSPC;
      else if (errno != EINTR)
        error = errno;
    }
    if (error == 0 && ::fsync(file.fd) != 0)
      error = errno;
    if (error != 0) {
      ::unlink(temporary.c_str());
      throw CannotCreate(CopyName(path, 1), SystemError(CopyName(path, 1), error));
    }
  }
  for (int n = 1;; ++n) {
    const QString name = CopyName(path, n);
    const int error = NameWithoutReplacing(temporary, LocalPath(name));
    if (error == 0) {
      SyncFolderOf(name);
      return name;
    }
    if (error != EEXIST) {
      ::unlink(temporary.c_str());
      throw CannotCreate(name, SystemError(name, error));
    }
  }
}

}  // namespace

void MarkUnreadAtStart(const QString& path) {
  Session& session = TheSession();
  const std::lock_guard lock(session.mutex);
  session.unread.insert(path);
}

bool WasUnreadAtStart(const QString& path) {
  Session& session = TheSession();
  const std::lock_guard lock(session.mutex);
  return session.unread.count(path) > 0;
}

void ForgetUnreadFiles() {
  Session& session = TheSession();
  const std::lock_guard lock(session.mutex);
  session.unread.clear();
  session.copies.clear();
}

QString WriteKeptCopy(const QString& path, std::string_view bytes) {
  Session& session = TheSession();
  QString name;
  {
    const std::lock_guard lock(session.mutex);
    if (const auto found = session.copies.find(path); found != session.copies.end())
      name = found->second.name;
  }
  if (name.isEmpty()) {
    name = WriteNewCopy(path, bytes);
    const std::lock_guard lock(session.mutex);
    session.copies[path].name = name;
    return name;
  }
  // The session's own copy, replaced as any file of the store is.
  if (!base::FileHolds(LocalPath(name), bytes)) {
    try {
      base::ReplaceFile(LocalPath(name), bytes);
    } catch (const base::FileError& error) {
      throw CannotCreate(name, error);
    }
  }
  return name;
}

void TellKeptCopies(const std::vector<KeptCopy>& copies) {
  Session& session = TheSession();
  for (const KeptCopy& copy : copies) {
    {
      const std::lock_guard lock(session.mutex);
      const auto found = session.copies.find(copy.path);
      if (found == session.copies.end() || found->second.told)
        continue;
      found->second.told = true;
    }
    QString text;
    switch (copy.kind) {
      case KeptCopy::Kind::kSettings:
        text = QStringLiteral(
            "Настройки не удалось сохранить в «%1»: при запуске этот файл не удалось прочитать, "
            "и он оставлен как есть. Настройки сохранены в «%2».");
        break;
      case KeptCopy::Kind::kMemo:
        text = QStringLiteral(
            "Список номеров не удалось сохранить в «%1»: при запуске этот файл не удалось "
            "прочитать, и он оставлен как есть. Список сохранён в «%2».");
        break;
      case KeptCopy::Kind::kList:
        text = QStringLiteral(
            "Список не удалось сохранить в «%1»: при запуске этот файл не удалось прочитать, "
            "и он оставлен как есть. Список сохранён в «%2».");
        break;
    }
    ui::ShowMessage(text.arg(base::ShownPath(copy.path), base::ShownPath(copy.copy)));
  }
}
