#pragma once

// Crash reports as cloud documents. Uploads only for a signed-in user; drops repeats (same
// context, type and text start within 10 minutes) and floods (20 accepted in the last hour);
// keeps reports whose write failed in a queue of at most 20 in the device preferences and sends
// them when a restaurant becomes current. Before a restaurant exists reports go to the sign-up
// area and are never queued.

#include "core/data/firestore/value.h"
#include "core/reporting/crash_sink.h"
#include "core/platform/instant.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace quorvel {

class DevicePreferences;
class ProcessState;
namespace cloud {
class CloudApp;
}

class FirestoreCrashSink final : public CrashSink, public std::enable_shared_from_this<FirestoreCrashSink> {
 public:
  // The cloud app when one is initialised (none before).
  using AppSource = std::function<std::shared_ptr<cloud::CloudApp>()>;
  // The running program's version and build ("2.2.0", "21"); may throw.
  using VersionSource = std::function<std::pair<std::string, std::string>()>;

  static constexpr const char* kQueueKey = "crash_report_queue_v1";
  static constexpr std::size_t kQueueLimit = 20;
  static constexpr int kHourlyLimit = 20;
  static constexpr std::chrono::minutes kRepeatWindow{10};
  static constexpr std::chrono::hours kFloodWindow{1};
  // A write that has not settled by then counts as failed (and is queued).
  static constexpr std::chrono::seconds kWriteLimit{30};
  static constexpr const char* kPlaceholderVersion = "0.0.0+0";

  static std::shared_ptr<FirestoreCrashSink> create(AppSource app, std::shared_ptr<DevicePreferences> preferences,
                                                    VersionSource version);
  // Creates the sink of `process` (kept there, in its ProcessCrashSink too, where the error
  // reporter of a process reporting into it finds it) and starts loading the context; nothing when
  // `process` has one already.
  static void install(ProcessState& process, AppSource app);
  // The current restaurant of the sink installed in `process` (nothing before install).
  static void businessId(ProcessState& process, const std::optional<std::string>& businessId);
  static std::shared_ptr<FirestoreCrashSink> installed(ProcessState& process);

  void submit(std::exception_ptr error, QString stack, QString context, bool fatal) override;
  QCoro::Task<void> upload(std::exception_ptr error, QString stack, QString context, bool fatal) override;
  // Queued at once in the device preferences (when a restaurant is current), so the next start
  // sends it: an upload could not finish before the process ends.
  void submitBeforeExit(std::exception_ptr error, QString stack, QString context) override;

  // Sets the current restaurant; a new, non-empty one starts a flush of the queue.
  void setBusinessId(const std::optional<std::string>& businessId);
  // Sends the queued reports (one flush at a time); never fails.
  QCoro::Task<void> flush();
  // Reads the version and the device id.
  void loadContext();

  // The full report document from the seven upload fields.
  static cloud::ValueMap reportDocument(const nlohmann::ordered_json& fields, const std::string& dayKey,
                                        const std::string& uid);
  static std::string errorReportDayKey(Instant time);

  const std::string& appVersion() const { return appVersion_; }
  const std::string& deviceId() const { return deviceId_; }
  nlohmann::ordered_json queue() const;

 private:
  FirestoreCrashSink(AppSource app, std::shared_ptr<DevicePreferences> preferences, VersionSource version)
      : app_(std::move(app)), preferences_(std::move(preferences)), version_(std::move(version)) {}

  static QCoro::Task<void> runUpload(std::shared_ptr<FirestoreCrashSink> self, std::exception_ptr error,
                                     QString stack, QString context, bool fatal);
  static QCoro::Task<void> runFlush(std::shared_ptr<FirestoreCrashSink> self);
  // One batch: the report under a new id and the day's quota; fails after kWriteLimit.
  static QCoro::Task<void> writeReport(std::shared_ptr<cloud::CloudApp> app, std::optional<std::string> businessId,
                                       nlohmann::ordered_json fields);
  // The seven upload fields of a report.
  nlohmann::ordered_json uploadFields(const QString& text, const QString& stack, const QString& context, bool fatal);
  void refreshDeviceId();
  bool underHourlyLimit(Instant now);
  void enqueue(const std::string& businessId, const nlohmann::ordered_json& fields);
  void writeQueue(const nlohmann::ordered_json& queue);

  AppSource app_;
  std::shared_ptr<DevicePreferences> preferences_;
  VersionSource version_;
  std::optional<std::string> businessId_;
  std::string appVersion_ = kPlaceholderVersion;
  std::string deviceId_ = "unknown-device";
  std::map<std::string, Instant> recentSignatures_;
  std::deque<Instant> uploadTimes_;
  bool flushing_ = false;
};

}  // namespace quorvel
