/*
 * Answers where the till's two folders are. A path given at construction wins; otherwise the
 * platform is asked, so a folder it lacks surfaces as an exception at the call, not at
 * construction.
 */
#include "core/platform/folder_roots.h"

#include "core/errors/error_types.h"

#include <QDir>
#include <QStandardPaths>

namespace quorvel {
namespace {

QString cleanAbsolute(const QString& path) { return QDir::cleanPath(QDir(path).absolutePath()); }

// Qt gives an empty string for a location it cannot determine. It is caught before cleanAbsolute,
// which would turn it into the working directory.
QString standardLocation(QStandardPaths::StandardLocation location, const char* name) {
  const QString path = QStandardPaths::writableLocation(location);
  if (path.isEmpty()) throw FileSystemException(std::string("The ") + name + " folder is not available on this device.");
  return cleanAbsolute(path);
}

}  // namespace

FolderRoots::FolderRoots(const QString& documents, const QString& applicationSupport)
    : documents_(cleanAbsolute(documents)), applicationSupport_(cleanAbsolute(applicationSupport)) {}

QString FolderRoots::documents() const {
  return documents_ ? *documents_ : standardLocation(QStandardPaths::DocumentsLocation, "Documents");
}

QString FolderRoots::applicationSupport() const {
  return applicationSupport_ ? *applicationSupport_
                             : standardLocation(QStandardPaths::AppDataLocation, "application support");
}

}  // namespace quorvel
