#pragma once

#include <QDateTime>
#include <QString>

#include <vector>

namespace quorvel {

// One file found in Documents among the exported records.
struct ExportedFile {
  QString name;
  QString relativeFolder;  // below Documents, parts joined by "/"
  qint64 sizeBytes = 0;
  QDateTime modified;

  // "1023 B", "1.5 KB", "2.5 MB".
  QString readableSize() const;
  bool operator==(const ExportedFile&) const = default;
};

// A listing of the sales data folder: where it is (for staff) and its files, newest first.
struct ExportedFiles {
  QString location;
  std::vector<ExportedFile> files;
  bool isEmpty() const { return files.empty(); }
  bool operator==(const ExportedFiles&) const = default;
};

}  // namespace quorvel
