#include "folder_change_journal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quorvel::testing {
namespace {

int journalFd = -1;
std::string rootPath;
long changesLeft = 0;  // before the kill; none when 0

std::string canonical(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

std::string absolute(const char* path) {
  std::string text(path);
  if (!text.empty() && text.front() == '/') return text;
  char cwd[PATH_MAX];
  return std::string(::getcwd(cwd, sizeof cwd) ? cwd : "") + "/" + text;
}

// The path with its folder resolved (the name itself may not exist yet, or any more).
std::string resolvedName(const char* path) {
  std::string text = absolute(path);
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  const auto slash = text.rfind('/');
  return canonical(text.substr(0, slash == 0 ? 1 : slash)) + text.substr(slash);
}

bool belowRoot(const std::string& path) { return path.compare(0, rootPath.size(), rootPath) == 0; }

void note(const std::string& line) {
  const std::string text = line + "\n";
  if (::write(journalFd, text.data(), text.size()) != ssize_t(text.size())) ::_exit(5);
}

void noteChange(const std::string& line) {
  note(line);
  if (changesLeft > 0 && --changesLeft == 0) ::kill(::getpid(), SIGKILL);
}

void noteSync(int fd) {
  if (journalFd < 0) return;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode)) return;
  char target[PATH_MAX];
  const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
  if (length <= 0) return;
  const std::string folder(target, std::size_t(length));
  if (belowRoot(folder)) note("sync\t" + folder);
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

void recordFolderChanges(const QString& root, const QString& journal, long killAfter) {
  changesLeft = killAfter;
  rootPath = canonical(QFile::encodeName(root).toStdString());
  journalFd = ::open(QFile::encodeName(journal).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
}

}  // namespace quorvel::testing

extern "C" int mkdir(const char* path, mode_t mode) {
  static const auto system = quorvel::testing::next<int (*)(const char*, mode_t)>("mkdir");
  const int result = system(path, mode);
  using namespace quorvel::testing;
  if (result == 0 && journalFd >= 0) {
    const std::string made = resolvedName(path);
    if (belowRoot(made)) noteChange("mkdir\t" + made);
  }
  return result;
}

extern "C" int rename(const char* from, const char* to) {
  static const auto system = quorvel::testing::next<int (*)(const char*, const char*)>("rename");
  using namespace quorvel::testing;
  const std::string oldName = journalFd >= 0 ? resolvedName(from) : std::string();
  const int result = system(from, to);
  if (result == 0 && journalFd >= 0) {
    const std::string newName = resolvedName(to);
    if (belowRoot(oldName) || belowRoot(newName)) noteChange("rename\t" + oldName + "\t" + newName);
  }
  return result;
}

extern "C" int fsync(int fd) {
  static const auto system = quorvel::testing::next<int (*)(int)>("fsync");
  quorvel::testing::noteSync(fd);
  return system(fd);
}

extern "C" int fdatasync(int fd) {
  static const auto system = quorvel::testing::next<int (*)(int)>("fdatasync");
  quorvel::testing::noteSync(fd);
  return system(fd);
}

namespace quorvel::testing {
namespace {

struct Change {
  enum class Kind { made, renamed, synced } kind;
  QString path;  // the folder made or flushed; a rename's old name
  QString to;    // a rename's new name
};

QString folderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

// Whether a flush of `folder` follows change `index`.
bool flushedAfter(const std::vector<Change>& changes, std::size_t index, const QString& folder) {
  for (std::size_t i = index + 1; i < changes.size(); ++i)
    if (changes[i].kind == Change::Kind::synced && changes[i].path == folder) return true;
  return false;
}

}  // namespace

void cutPower(const QString& journal) {
  QFile in(journal);
  std::vector<Change> changes;
  if (in.open(QIODevice::ReadOnly)) {
    while (!in.atEnd()) {
      const QStringList fields = QString::fromUtf8(in.readLine()).chopped(1).split(QLatin1Char('\t'));
      if (fields.front() == QStringLiteral("mkdir")) changes.push_back({Change::Kind::made, fields.at(1), {}});
      if (fields.front() == QStringLiteral("sync")) changes.push_back({Change::Kind::synced, fields.at(1), {}});
      if (fields.front() == QStringLiteral("rename"))
        changes.push_back({Change::Kind::renamed, fields.at(1), fields.at(2)});
    }
  }
  for (std::size_t index = changes.size(); index-- > 0;) {
    const Change& change = changes[index];
    if (change.kind == Change::Kind::made) {
      if (!flushedAfter(changes, index, folderOf(change.path))) QDir(change.path).removeRecursively();
    } else if (change.kind == Change::Kind::renamed) {
      const bool newKept = flushedAfter(changes, index, folderOf(change.to));
      const bool oldGone = flushedAfter(changes, index, folderOf(change.path));
      if (!QFileInfo::exists(change.to) || (newKept && oldGone)) continue;
      if (QFileInfo::exists(change.path)) continue;  // the old name was taken again since
      if (newKept) {
        QFile::copy(change.to, change.path);
      } else if (oldGone) {
        QFile::remove(change.to);
      } else {
        QFile::rename(change.to, change.path);
      }
    }
  }
}

}  // namespace quorvel::testing
