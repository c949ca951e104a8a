#include "core/platform/folder_roots.h"

#include "core/errors/error_types.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace quorvel {
namespace {

QString cleanAbsolute(const QString& path) { return QDir::cleanPath(QDir(path).absolutePath()); }

QString standardLocation(QStandardPaths::StandardLocation location, const char* name) {
  const QString path = QStandardPaths::writableLocation(location);
  if (path.isEmpty()) throw FileSystemException(std::string("The ") + name + " folder is not available on this device.");
  return cleanAbsolute(path);
}

}  // namespace

std::optional<FolderRoots::Override>& FolderRoots::currentOverride() {
  static std::optional<Override> value;
  return value;
}

QString FolderRoots::documents() {
  if (const auto& o = currentOverride()) return o->documents;
  return standardLocation(QStandardPaths::DocumentsLocation, "Documents");
}

QString FolderRoots::applicationSupport() {
  if (const auto& o = currentOverride()) return o->applicationSupport;
  return standardLocation(QStandardPaths::AppDataLocation, "application support");
}

ScopedFolderRoots::ScopedFolderRoots() : temporary_(std::make_unique<QTemporaryDir>()) {
  if (!temporary_->isValid()) {
    throw FileSystemException("Could not create a temporary folder: " + temporary_->errorString().toStdString());
  }
  const QDir base(temporary_->path());
  const QString documents = base.filePath(QStringLiteral("Documents"));
  const QString support = base.filePath(QStringLiteral("Application Support"));
  QDir().mkpath(documents);
  QDir().mkpath(support);
  own_ = FolderRoots::Override{cleanAbsolute(documents), cleanAbsolute(support)};
  previous_ = FolderRoots::currentOverride();
  FolderRoots::currentOverride() = own_;
}

ScopedFolderRoots::ScopedFolderRoots(const QString& documents, const QString& applicationSupport)
    : own_{cleanAbsolute(documents), cleanAbsolute(applicationSupport)}, previous_(FolderRoots::currentOverride()) {
  FolderRoots::currentOverride() = own_;
}

ScopedFolderRoots::~ScopedFolderRoots() { FolderRoots::currentOverride() = previous_; }

}  // namespace quorvel
