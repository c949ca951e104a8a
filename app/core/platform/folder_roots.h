#pragma once

#include <QString>

#include <optional>

namespace quorvel {

// The two well-known folders the till writes to: the user's Documents folder (exported sales
// records, mails) and the application support folder (sales files, device preferences, cloud
// store). A part of the ProcessState: the host's state has the platform's folders; a test builds
// its state over folders of its own, so no test writes into the real home folder.
class FolderRoots {
 public:
  // The platform's folders, looked up on each use.
  FolderRoots() = default;
  // Folders of the caller's choosing, made absolute.
  FolderRoots(const QString& documents, const QString& applicationSupport);

  // Absolute paths, without a trailing separator. Not created here: writers create what they need.
  // Throw FileSystemException when the platform has no such folder.
  QString documents() const;
  QString applicationSupport() const;

 private:
  std::optional<QString> documents_;
  std::optional<QString> applicationSupport_;
};

}  // namespace quorvel
