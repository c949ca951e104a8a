/*
 * Keeps a JSON object in memory and mirrors it to one file. The constructor loads the file,
 * getters read only the memory copy, and setters pass through put(), which writes a changed copy
 * to disk before adopting it. So memory does not run ahead of the file when a write fails.
 * forDevice() shares one instance per path, which matters because each save rewrites the whole
 * file from that instance's values: two instances on one path would overwrite each other's
 * changes.
 */
#include "core/platform/device_preferences.h"

#include "core/providers/process_state.h"

#include "core/errors/error_types.h"
#include "core/errors/exceptions.h"
#include "core/platform/clock.h"
#include "core/platform/folder_roots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

#include <cmath>
#include <limits>
#include <map>

namespace quorvel {
namespace {

Q_LOGGING_CATEGORY(preferencesLog, "quorvel.preferences")

using Json = nlohmann::ordered_json;

[[noreturn]] void throwWrongKind(std::string_view key, const char* kind) {
  throw FormatException("preference " + std::string(key) + " is not a " + kind);
}

// Walks arrays and objects recursively, because dump() writes a NaN or infinity as null and the
// number would be lost without an error.
bool holdsOnlyFiniteNumbers(const Json& value) {
  if (value.is_number_float()) return std::isfinite(value.get<double>());
  if (value.is_structured()) {
    for (const auto& item : value) {
      if (!holdsOnlyFiniteNumbers(item)) return false;
    }
  }
  return true;
}

// "<file>.damaged-20240131T235959Z", with a counter when that name is taken already.
QString freeDamagedName(const QString& filePath) {
  const QString stamp = Clock::current().now().toUtcDateTime().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
  const QString base = filePath + QStringLiteral(".damaged-") + stamp;
  QString candidate = base;
  // The counter starts at 2, so a second damaged file in the same second ends in "Z-2".
  for (int n = 2; QFileInfo::exists(candidate); ++n) candidate = base + QLatin1Char('-') + QString::number(n);
  return candidate;
}

}  // namespace

DevicePreferences::DevicePreferences(QString filePath) : filePath_(std::move(filePath)) { load(); }

QString DevicePreferences::deviceFilePath(const FolderRoots& roots) {
  return QDir(roots.applicationSupport()).filePath(QStringLiteral("device_preferences.json"));
}

namespace {

// The preference files open in a process, by path. Weak entries: the store is re-read from disk
// once nobody holds it, and a test's temporary folder roots get their own instance.
struct OpenDevicePreferences {
  std::map<QString, std::weak_ptr<DevicePreferences>> files;
};

}  // namespace

std::shared_ptr<DevicePreferences> DevicePreferences::forDevice(ProcessState& process) {
  auto& open = process.part<OpenDevicePreferences>().files;
  const QString path = deviceFilePath(process.part<FolderRoots>());
  // Indexing adds an empty entry for a new path; its lock() gives null, as an expired one does,
  // and both go on to create the store. If the constructor throws, the entry stays empty and the
  // next call tries again.
  if (auto existing = open[path].lock()) return existing;
  auto created = std::make_shared<DevicePreferences>(path);
  open[path] = created;
  return created;
}

void DevicePreferences::load() {
  QFile file(filePath_);
  // A missing file is a normal first start: values_ stays the empty object, and nothing is written
  // until the first change.
  if (!file.exists()) return;
  if (!file.open(QIODevice::ReadOnly)) {
    throw FileSystemException("Could not read the device preferences: " + file.errorString().toStdString());
  }
  const QByteArray bytes = file.readAll();
  // readAll() can return partial bytes on an error. Without this check they would fail to parse,
  // and a good file would be moved aside as damaged.
  if (file.error() != QFileDevice::NoError) {
    throw FileSystemException("Could not read the device preferences: " + file.errorString().toStdString());
  }
  // Closed before the possible rename below, since Windows can refuse to rename an open file.
  file.close();

  // With exceptions off, bad input gives a discarded value that is not an object. An empty file,
  // broken text and a valid array such as [1] therefore all take the damaged path.
  Json parsed = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, /*allow_exceptions=*/false);
  if (parsed.is_object()) {
    values_ = std::move(parsed);
    return;
  }
  // Keep the damaged file for inspection and start empty, so the till still runs.
  const QString aside = freeDamagedName(filePath_);
  if (!QFile::rename(filePath_, aside)) {
    throw FileSystemException("The device preferences file is damaged and could not be moved aside: " +
                              filePath_.toStdString());
  }
  damagedCopyPath_ = aside;
  qCWarning(preferencesLog).noquote() << "Device preferences file was damaged; moved to" << aside
                                      << "and started empty";
}

void DevicePreferences::save(const Json& values) const {
  std::string text;
  try {
    // The text is built in full before any file is opened, so invalid UTF-8 is refused with the
    // disk untouched.
    text = values.dump(2);
  } catch (const Json::type_error&) {
    throw ArgumentError("preference value is not valid UTF-8 text");
  }
  text.push_back('\n');

  const QFileInfo info(filePath_);
  if (!QDir().mkpath(info.absolutePath())) {
    throw FileSystemException("Could not create the folder for the device preferences: " +
                              info.absolutePath().toStdString());
  }
  QSaveFile file(filePath_);
  // Only commit() puts the new content under the real name; if an earlier step fails, the old file
  // stays in place.
  if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) != qint64(text.size()) ||
      !file.commit()) {
    throw FileSystemException("Could not save the device preferences: " + file.errorString().toStdString());
  }
}

// The pointer leads into values_ and is good only until the next put() or remove() replaces that
// object. Null means the key is missing.
const Json* DevicePreferences::find(std::string_view key) const {
  const auto it = values_.find(std::string(key));
  return it == values_.end() ? nullptr : &*it;
}

// The order is copy, change, save, then adopt: if save() throws, values_ still matches what was
// there before. Overwriting an existing key keeps its position in keys().
void DevicePreferences::put(std::string_view key, Json value) {
  Json next = values_;
  next[std::string(key)] = std::move(value);
  save(next);
  values_ = std::move(next);
}

bool DevicePreferences::contains(std::string_view key) const { return find(key) != nullptr; }

std::vector<std::string> DevicePreferences::keys() const {
  std::vector<std::string> result;
  result.reserve(values_.size());
  for (const auto& item : values_.items()) result.push_back(item.key());
  return result;
}

std::optional<std::string> DevicePreferences::getString(std::string_view key) const {
  const Json* value = find(key);
  if (!value) return std::nullopt;
  if (!value->is_string()) throwWrongKind(key, "string");
  return value->get<std::string>();
}

std::optional<bool> DevicePreferences::getBool(std::string_view key) const {
  const Json* value = find(key);
  if (!value) return std::nullopt;
  if (!value->is_boolean()) throwWrongKind(key, "boolean");
  return value->get<bool>();
}

std::optional<std::int64_t> DevicePreferences::getInt(std::string_view key) const {
  const Json* value = find(key);
  if (!value) return std::nullopt;
  // Positive integers past the int64 range parse as unsigned; they do not fit and are refused.
  if (value->is_number_unsigned() &&
      value->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max())) {
    // 9223372036854775807 is still read, while 9223372036854775808 ends here; without this check
    // get() would wrap it to a negative number.
    throwWrongKind(key, "64-bit integer");
  }
  if (!value->is_number_integer()) throwWrongKind(key, "integer");
  return value->get<std::int64_t>();
}

std::optional<double> DevicePreferences::getDouble(std::string_view key) const {
  const Json* value = find(key);
  if (!value) return std::nullopt;
  if (!value->is_number_float()) throwWrongKind(key, "real number");
  return value->get<double>();
}

std::optional<std::vector<std::string>> DevicePreferences::getStringList(std::string_view key) const {
  const Json* value = find(key);
  if (!value) return std::nullopt;
  if (!value->is_array()) throwWrongKind(key, "list of strings");
  std::vector<std::string> result;
  result.reserve(value->size());
  for (const auto& item : *value) {
    // One item of another kind refuses the whole list, not just that item. An empty array gives an
    // empty list, which differs from std::nullopt for a missing key.
    if (!item.is_string()) throwWrongKind(key, "list of strings");
    result.push_back(item.get<std::string>());
  }
  return result;
}

std::optional<Json> DevicePreferences::getJson(std::string_view key) const {
  const Json* value = find(key);
  if (!value) return std::nullopt;
  return *value;
}

void DevicePreferences::setString(std::string_view key, std::string_view value) { put(key, Json(std::string(value))); }

void DevicePreferences::setBool(std::string_view key, bool value) { put(key, Json(value)); }

void DevicePreferences::setInt(std::string_view key, std::int64_t value) { put(key, Json(value)); }

void DevicePreferences::setDouble(std::string_view key, double value) {
  if (!std::isfinite(value)) throw ArgumentError("preference " + std::string(key) + " must be a finite number");
  // dump() writes 12.0 with its fraction, so the value parses back as a real and getDouble()
  // accepts it after a restart.
  put(key, Json(value));
}

void DevicePreferences::setStringList(std::string_view key, const std::vector<std::string>& value) {
  put(key, Json(value));
}

void DevicePreferences::setJson(std::string_view key, const Json& value) {
  if (value.is_null() || value.is_discarded()) {
    throw ArgumentError("preference " + std::string(key) + " cannot be set to null; remove it instead");
  }
  // Checked here because setJson() takes nested values, where a NaN may sit deep inside a list or
  // object.
  if (!holdsOnlyFiniteNumbers(value)) {
    throw ArgumentError("preference " + std::string(key) + " must hold only finite numbers");
  }
  put(key, value);
}

void DevicePreferences::remove(std::string_view key) {
  if (!contains(key)) return;
  Json next = values_;
  next.erase(std::string(key));
  // Saved before values_ changes, as in put(), so a failed write leaves the key in place.
  save(next);
  values_ = std::move(next);
}

}  // namespace quorvel
