/*
 * Turns errors into report documents, with limits on repeats and volume and a local queue for
 * writes that failed. submit and upload both lead to runUpload, which applies the limits, builds
 * the fields and calls writeReport; a failure that may pass goes to enqueue. setBusinessId and
 * flush lead to runFlush, which replays the queue through the same writeReport. Both paths share
 * uploadTimes_. State is tested and changed between suspensions without locks, so calls must come
 * from one thread.
 */
#include "core/data/firebase/firestore_crash_sink.h"

#include "core/data/firebase/cloud_app.h"
#include "core/reporting/crash_scrub.h"
#include "core/reporting/error_reporter.h"
#include "core/errors/error_text.h"
#include "core/errors/error_types.h"
#include "core/platform/clock.h"
#include "core/platform/device_preferences.h"
#include "core/providers/completer.h"
#include "core/providers/process_state.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>

#include <typeinfo>

namespace quorvel {

namespace {

// The sink installed in a process state, a part of it.
std::shared_ptr<FirestoreCrashSink>& installedSink(ProcessState& process) {
  return process.part<std::shared_ptr<FirestoreCrashSink>>();
}

std::string cut(const QString& text, qsizetype length) { return text.left(length).toStdString(); }

std::string typeNameOf(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return typeid(e).name();
  } catch (...) {
  }
  return "unknown";
}

// The error must not be null. Only permission-denied counts as final; a timeout, for one, is worth
// another try.
bool isPermanentRejection(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const CloudException& e) {
    return e.code() == "permission-denied";
  } catch (...) {
    return false;
  }
}

cloud::Value valueOf(const nlohmann::ordered_json& json) {
  if (json.is_boolean()) return cloud::Value(json.get<bool>());
  // Integers are tested first because is_number also accepts them and would turn 3 into 3.0.
  if (json.is_number_integer()) return cloud::Value(json.get<std::int64_t>());
  if (json.is_number()) return cloud::Value(json.get<double>());
  if (json.is_string()) return cloud::Value(json.get<std::string>());
  return cloud::Value();
}

// writeReport does not await this task, so it takes the batch and the completer by value and lets
// no exception out. The time limit may have completed the outcome already, hence the checks.
QCoro::Task<void> commitBatch(cloud::WriteBatch batch, Completer<bool> outcome) {
  try {
    auto commit = batch.commit();
    co_await commit;
    if (!outcome.isCompleted()) outcome.complete(true);
  } catch (...) {
    if (!outcome.isCompleted()) outcome.completeError(CaughtError::current("crash report write"));
  }
}

}  // namespace

std::shared_ptr<FirestoreCrashSink> FirestoreCrashSink::create(AppSource app,
                                                               std::shared_ptr<DevicePreferences> preferences,
                                                               VersionSource version) {
  return std::shared_ptr<FirestoreCrashSink>(
      new FirestoreCrashSink(std::move(app), std::move(preferences), std::move(version)));
}

void FirestoreCrashSink::install(ProcessState& process, AppSource app) {
  if (installedSink(process)) return;
  auto sink = create(std::move(app), DevicePreferences::forDevice(process),
                     [] { return std::pair<std::string, std::string>(QUORVEL_VERSION, QUORVEL_BUILD_NUMBER); });
  installedSink(process) = sink;
  process.part<ProcessCrashSink>().sink = sink;  // where the error reporter finds it
  // Queued on the application object, which must exist by now: the version and device id are read
  // once the event loop runs, and the lambda keeps the sink alive until then.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [sink] { sink->loadContext(); }, Qt::QueuedConnection);
}

void FirestoreCrashSink::businessId(ProcessState& process, const std::optional<std::string>& businessId) {
  if (auto sink = installedSink(process)) sink->setBusinessId(businessId);
}

std::shared_ptr<FirestoreCrashSink> FirestoreCrashSink::installed(ProcessState& process) {
  return installedSink(process);
}

void FirestoreCrashSink::loadContext() {
  try {
    const auto [version, build] = version_();
    // "2.2.0" and "21" become "2.2.0+21".
    appVersion_ = version + "+" + build;
  } catch (...) {
    // The placeholder stays.
  }
  // Outside the try, so a failing version source does not stop the device id from being read.
  refreshDeviceId();
}

void FirestoreCrashSink::refreshDeviceId() {
  if (deviceId_ != "unknown-device" || !preferences_) return;
  try {
    const auto stored = preferences_->getString("print_station_device_id");
    if (stored && !QString::fromStdString(*stored).trimmed().isEmpty()) deviceId_ = *stored;
  } catch (...) {
    // Left unknown until it can be read.
  }
}

// Days are cut in UTC, so 23:30 in a zone five hours behind already belongs to the next day's
// quota.
std::string FirestoreCrashSink::errorReportDayKey(Instant time) {
  return time.toUtcDateTime().date().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

cloud::ValueMap FirestoreCrashSink::reportDocument(const nlohmann::ordered_json& fields, const std::string& dayKey,
                                                   const std::string& uid) {
  cloud::ValueMap document;
  for (const auto& [key, value] : fields.items()) document.set(key, valueOf(value));
  // Set after the copied fields, so a payload cannot replace these four. createdAt is the time of
  // the write, which for a queued report can be long after the error.
  document.set("uid", uid);
  document.set("createdAt", cloud::FieldValue::serverTimestamp());
  document.set("readByAdmin", false);
  document.set("quotaDay", dayKey);
  return document;
}

void FirestoreCrashSink::submit(std::exception_ptr error, QString stack, QString context, bool fatal) {
  runUpload(shared_from_this(), std::move(error), std::move(stack), std::move(context), fatal);
}

QCoro::Task<void> FirestoreCrashSink::upload(std::exception_ptr error, QString stack, QString context, bool fatal) {
  return runUpload(shared_from_this(), std::move(error), std::move(stack), std::move(context), fatal);
}

nlohmann::ordered_json FirestoreCrashSink::uploadFields(const QString& text, const QString& stack,
                                                        const QString& context, bool fatal) {
  refreshDeviceId();
  // Text is scrubbed before it is cut, since a sensitive piece cut in half might no longer be
  // recognised.
  return nlohmann::ordered_json{
      {"message", cut(ErrorReporter::scrubbed(text), 1900)},
      {"stack", cut(ErrorReporter::scrubbed(stack), 5500)},
      {"context", cut(ErrorReporter::scrubbed(context), 190)},
      {"fatal", fatal},
      {"platform", "windows"},
      {"appVersion", cut(QString::fromStdString(appVersion_), 38)},
      {"deviceId", cut(QString::fromStdString(deviceId_), 78)},
  };
}

// Works without suspending and skips the sign-in, repeat and hourly checks, so a crash is recorded
// even when those would drop it; only the queue length bounds it.
void FirestoreCrashSink::submitBeforeExit(std::exception_ptr error, QString stack, QString context) {
  // Reports are queued only under a restaurant, as a failed upload would be.
  if (!businessId_ || businessId_->empty()) return;
  try {
    enqueue(*businessId_, uploadFields(errorText(error), stack, context, true));
  } catch (...) {
    ErrorReporter::deviceLog(QStringLiteral("Crash sink failed: ") + errorText(std::current_exception()));
  }
}

// Times are appended in order, so only the front needs testing. With 20 entries and the oldest 61
// minutes old, that one goes, 19 remain and the answer is true; at exactly 60 minutes it still
// counts.
bool FirestoreCrashSink::underHourlyLimit(Instant now) {
  while (!uploadTimes_.empty() && now.since(uploadTimes_.front()) > kFloodWindow) uploadTimes_.pop_front();
  return uploadTimes_.size() < std::size_t(kHourlyLimit);
}

QCoro::Task<void> FirestoreCrashSink::runUpload(std::shared_ptr<FirestoreCrashSink> self, std::exception_ptr error,
                                                QString stack, QString context, bool fatal) {
  std::optional<std::string> businessId;
  std::shared_ptr<cloud::CloudApp> app;
  nlohmann::ordered_json fields;
  try {
    app = self->app_ ? self->app_() : nullptr;
    if (!app || !app->auth()->currentUser()) co_return;

    // The limits are tested and recorded before the first suspension, so reports that arrive
    // together see each other.
    const QString text = errorText(error);
    const std::string signature =
        context.toStdString() + "|" + typeNameOf(error) + "|" + text.left(160).toStdString();
    const Instant now = Clock::current().now();
    // Only accepted reports set the time, so repeats do not stretch the window: accepted at minute
    // 0, dropped at 9, accepted again at 11.
    std::erase_if(self->recentSignatures_, [&](const auto& entry) { return now.since(entry.second) > kRepeatWindow; });
    if (self->recentSignatures_.contains(signature)) co_return;
    // Tested before the signature is stored, so a report refused here can still be accepted once
    // the hour has room.
    if (!self->underHourlyLimit(now)) co_return;
    self->recentSignatures_[signature] = now;
    // Counts the attempt, whether or not the write succeeds.
    self->uploadTimes_.push_back(now);

    fields = self->uploadFields(text, stack, context, fatal);
    businessId = self->businessId_;
  } catch (...) {
    ErrorReporter::deviceLog(QStringLiteral("Crash sink failed: ") + errorText(std::current_exception()));
    co_return;
  }

  std::exception_ptr failure;
  try {
    auto write = writeReport(app, businessId, fields);
    co_await write;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  ErrorReporter::deviceLog(QStringLiteral("Crash report upload failed: ") + errorText(failure));
  if (businessId && !businessId->empty() && !isPermanentRejection(failure)) self->enqueue(*businessId, fields);
}

QCoro::Task<void> FirestoreCrashSink::writeReport(std::shared_ptr<cloud::CloudApp> app,
                                                  std::optional<std::string> businessId,
                                                  nlohmann::ordered_json fields) {
  const auto user = app->auth()->currentUser();
  const std::string uid = user ? user->uid : std::string();
  const std::string dayKey = errorReportDayKey(Clock::current().now());
  const auto& client = app->firestore();
  cloud::DocumentReference report;
  cloud::DocumentReference quota;
  // With restaurant r7 on day d the report goes under errorReports/r7/reports and the count to
  // errorReports/r7/reportQuota/d; without one the count is kept per user, in
  // signupReportQuota/uid/days/d.
  if (businessId && !businessId->empty()) {
    const auto area = client->collection("errorReports").doc(*businessId);
    report = area.collection("reports").newDoc();
    quota = area.collection("reportQuota").doc(dayKey);
  } else {
    report = client->collection("signupErrorReports").newDoc();
    quota = client->collection("signupReportQuota").doc(uid).collection("days").doc(dayKey);
  }
  cloud::WriteBatch batch = client->batch();
  batch.set(report, reportDocument(fields, dayKey, uid));
  batch.merge(quota, cloud::ValueMap{{"count", cloud::FieldValue::increment(std::int64_t(1))},
                                     {"lastReportId", report.id()}});

  Completer<bool> outcome;
  commitBatch(std::move(batch), outcome);  // runs on by itself; a late answer is dropped
  // Timer and commit race for the same completer: the first to finish decides, and the other finds
  // it completed. Without the timer a commit that never answers would hold the caller, and in
  // runFlush the whole queue.
  auto limit = Clock::current().startTimer(kWriteLimit, [outcome]() mutable {
    if (!outcome.isCompleted())
      outcome.completeError(CaughtError::of(
          CloudException("deadline-exceeded", "The crash report write did not settle within 30 seconds."),
          "crash report write"));
  });
  co_await outcome.future();
}

nlohmann::ordered_json FirestoreCrashSink::queue() const {
  nlohmann::ordered_json entries = nlohmann::ordered_json::array();
  if (!preferences_) return entries;
  try {
    const auto stored = preferences_->getJson(kQueueKey);
    nlohmann::ordered_json decoded;
    // The queue may be stored as JSON text or as JSON itself. Text is parsed without exceptions:
    // bad input gives a discarded value, which is no array and so reads as empty.
    if (stored && stored->is_string()) {
      decoded = nlohmann::ordered_json::parse(stored->get<std::string>(), nullptr, false);
    } else if (stored) {
      decoded = *stored;
    }
    if (!decoded.is_array()) return entries;
    for (const auto& element : decoded)
      if (element.is_object()) entries.push_back(element);
  } catch (...) {
    // An unreadable queue reads as empty.
  }
  return entries;
}

void FirestoreCrashSink::writeQueue(const nlohmann::ordered_json& queue) {
  preferences_->setJson(kQueueKey, queue);
}

void FirestoreCrashSink::enqueue(const std::string& businessId, const nlohmann::ordered_json& fields) {
  try {
    if (!preferences_) throw StateError("no device preferences");
    // One synchronous read-modify-write: nothing else can run in between.
    nlohmann::ordered_json entries = queue();
    // With 20 entries stored, the new one makes 21 and the oldest is dropped.
    entries.push_back(nlohmann::ordered_json{{"businessId", businessId}, {"payload", fields}});
    while (entries.size() > kQueueLimit) entries.erase(entries.begin());
    writeQueue(entries);
  } catch (...) {
    ErrorReporter::deviceLog(QStringLiteral("Crash report queue write failed: ") +
                             errorText(std::current_exception()));
  }
}

void FirestoreCrashSink::setBusinessId(const std::optional<std::string>& businessId) {
  const auto previous = businessId_;
  businessId_ = businessId;
  // Setting the same restaurant again starts nothing, but leaving it and coming back does. The
  // flush is not limited to this restaurant: each entry is sent under the id stored with it.
  if (businessId && !businessId->empty() && businessId != previous) runFlush(shared_from_this());
}

QCoro::Task<void> FirestoreCrashSink::flush() { return runFlush(shared_from_this()); }

QCoro::Task<void> FirestoreCrashSink::runFlush(std::shared_ptr<FirestoreCrashSink> self) {
  if (self->flushing_) co_return;
  self->flushing_ = true;
  try {
    auto app = self->app_ ? self->app_() : nullptr;
    if (app && app->auth()->currentUser() && self->preferences_) {
      // Sends the entries queued when the flush began, in order, and removes each from the
      // stored queue with its own read-modify-write (nothing suspends in between), so a report
      // queued meanwhile is kept for the next flush.
      const nlohmann::ordered_json pending = self->queue();
      for (const auto& entry : pending) {
        // Asked per entry because each success uses a slot of the hour shared with new reports;
        // when none is left, the rest stays queued.
        if (!self->underHourlyLimit(Clock::current().now())) break;
        const auto businessId = entry.find("businessId");
        const auto payload = entry.find("payload");
        // Stays true for an entry without a usable id or payload, which is thus removed unsent.
        bool remove = true;
        if (businessId != entry.end() && businessId->is_string() && !businessId->get<std::string>().empty() &&
            payload != entry.end() && payload->is_object()) {
          std::exception_ptr failure;
          try {
            auto write = writeReport(app, businessId->get<std::string>(), *payload);
            co_await write;
            self->uploadTimes_.push_back(Clock::current().now());
          } catch (...) {
            failure = std::current_exception();
          }
          if (failure && !isPermanentRejection(failure)) remove = false;
        }
        // Stops at the first failure that may pass: with 20 entries and 30 seconds each, trying on
        // could take ten minutes.
        if (!remove) break;
        // Read again because enqueue may have added or dropped entries during the write. The match
        // is by content, as positions may have shifted; one equal entry goes per send, and if it
        // was already pushed out the queue stays as it is.
        nlohmann::ordered_json current = self->queue();
        for (auto it = current.begin(); it != current.end(); ++it) {
          if (*it == entry) {
            current.erase(it);
            break;
          }
        }
        self->writeQueue(current);
      }
    }
  } catch (...) {
    ErrorReporter::deviceLog(QStringLiteral("Crash report queue flush failed: ") +
                             errorText(std::current_exception()));
  }
  // Reached from every path past the check at the top, caught errors included; otherwise no later
  // flush would start.
  self->flushing_ = false;
}

}  // namespace quorvel
