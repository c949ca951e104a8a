#pragma once

// The embedded backend's one SQLite file: documents, accounts with their sessions and outbox,
// uploaded files, and the backend's own settings (the token signing key, this device's kept
// sign-in). It holds password hashes and the signing key, so it is readable by its owner only.
// Every save is one immediate transaction; the write-ahead journal with synchronous=FULL keeps a
// committed write through a power cut.

#include "core/platform/sqlite_database.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::cloud {

class BackendFile {
 public:
  // Creates the file (and its schema) when missing. FormatException for a file that is not a
  // cloud store or was written by a newer version; SqliteException when it cannot be opened.
  static std::shared_ptr<BackendFile> open(const QString& path);

  SqliteDatabase& database() { return database_; }
  const QString& path() const { return path_; }

  std::optional<std::string> setting(std::string_view key);
  // None removes the setting.
  void setSetting(std::string_view key, const std::optional<std::string>& value);
  // The key that signs ID tokens: 32 random bytes made on first use and kept in the settings.
  std::string signingKey();

 private:
  BackendFile(QString path, SqliteDatabase database) : path_(std::move(path)), database_(std::move(database)) {}
  void prepareSchema();

  QString path_;
  SqliteDatabase database_;
};

}  // namespace quorvel::cloud
