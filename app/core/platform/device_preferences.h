#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

class FolderRoots;
class ProcessState;

// The device's own key-value store ("print_station_device_id", "printing_enabled",
// "store_hours::<id>", ...): one JSON object in one file, rewritten whole and atomically
// (QSaveFile) on every change, so a power cut leaves the old or the new file, never half of one.
//
// Values keep their JSON kind: strings, booleans, integers, reals (12.0 stays a real), lists of
// strings, or any JSON value. A typed getter gives std::nullopt for a missing key and throws
// FormatException("preference <key> is not a <kind>") when the key holds another kind, so a
// mix-up is never read as "missing". Integers and reals are kept apart: getInt never reads a
// real and getDouble never reads an integer.
//
// A file that is not a JSON object is moved aside to "<file>.damaged-<UTC time>" (its content is
// kept for inspection), a warning is logged, and the store starts empty; damagedCopyPath() says
// where the old file went. A file that cannot be read at all throws FileSystemException rather
// than being overwritten. A failed write throws FileSystemException and leaves the store as it
// was before the call.
//
// One thread (the UI thread) uses it; there are no locks.
class DevicePreferences {
 public:
  // Opens (or starts) the store kept in `filePath`; the folder is created on the first write.
  explicit DevicePreferences(QString filePath);

  // The app's store, "device_preferences.json" in the process's application support folder. Everyone in the
  // process shares one instance per file while any of them holds it: the open files are a part of
  // the process state.
  static std::shared_ptr<DevicePreferences> forDevice(ProcessState& process);
  static QString deviceFilePath(const FolderRoots& roots);

  const QString& filePath() const { return filePath_; }
  // Where a damaged file found on opening was moved; empty when none was.
  const QString& damagedCopyPath() const { return damagedCopyPath_; }

  bool contains(std::string_view key) const;
  std::vector<std::string> keys() const;  // in the order they were first written

  std::optional<std::string> getString(std::string_view key) const;
  std::optional<bool> getBool(std::string_view key) const;
  std::optional<std::int64_t> getInt(std::string_view key) const;
  std::optional<double> getDouble(std::string_view key) const;
  std::optional<std::vector<std::string>> getStringList(std::string_view key) const;
  // Any stored value, whatever its kind.
  std::optional<nlohmann::ordered_json> getJson(std::string_view key) const;

  void setString(std::string_view key, std::string_view value);
  void setBool(std::string_view key, bool value);
  void setInt(std::string_view key, std::int64_t value);
  // Throws ArgumentError for NaN or an infinity (JSON has no such numbers).
  void setDouble(std::string_view key, double value);
  void setStringList(std::string_view key, const std::vector<std::string>& value);
  // Throws ArgumentError for a null value (use remove) or a value holding a NaN or an infinity.
  void setJson(std::string_view key, const nlohmann::ordered_json& value);

  // Removing a missing key is not an error and writes nothing.
  void remove(std::string_view key);

 private:
  const nlohmann::ordered_json* find(std::string_view key) const;
  void put(std::string_view key, nlohmann::ordered_json value);
  void load();
  void save(const nlohmann::ordered_json& values) const;

  QString filePath_;
  QString damagedCopyPath_;
  nlohmann::ordered_json values_ = nlohmann::ordered_json::object();
};

}  // namespace quorvel
