#pragma once

#include <QString>

#include <memory>
#include <optional>

class QTemporaryDir;

namespace quorvel {

// The two well-known folders the till writes to: the user's Documents folder (exported sales
// records) and the application support folder (sales files, device preferences, cloud store).
// Tests point both elsewhere with ScopedFolderRoots, so no test writes into the real home folder.
class FolderRoots {
 public:
  // Absolute paths, without a trailing separator. Not created here: writers create what they need.
  // Throw FileSystemException when the platform has no such folder.
  static QString documents();
  static QString applicationSupport();

 private:
  friend class ScopedFolderRoots;
  struct Override {
    QString documents;
    QString applicationSupport;
  };
  static std::optional<Override>& currentOverride();
};

// RAII: redirects both roots for its lifetime and restores the previous ones (overrides nest).
// The default constructor makes a fresh temporary folder holding "Documents" and
// "Application Support" and removes it afterwards.
class ScopedFolderRoots {
 public:
  ScopedFolderRoots();
  ScopedFolderRoots(const QString& documents, const QString& applicationSupport);
  ~ScopedFolderRoots();
  ScopedFolderRoots(const ScopedFolderRoots&) = delete;
  ScopedFolderRoots& operator=(const ScopedFolderRoots&) = delete;

  QString documents() const { return own_.documents; }
  QString applicationSupport() const { return own_.applicationSupport; }

 private:
  std::unique_ptr<QTemporaryDir> temporary_;
  FolderRoots::Override own_;
  std::optional<FolderRoots::Override> previous_;
};

}  // namespace quorvel
