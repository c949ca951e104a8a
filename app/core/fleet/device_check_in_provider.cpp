/*
 * Builds the check-in for the current restaurant from the app's providers and ties it to the
 * provider's life. The cloud writer, the device id and the app version are handed over as
 * functions, so the check-in itself knows nothing of providers. Creation starts the schedule, a
 * listener passes on connection changes, and disposal stops both.
 */
#include "core/fleet/device_check_in_provider.h"

#include "core/data/business/business_scope.h"
#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firebase/connection_status_provider.h"
#include "core/data/firebase/online_writer_provider.h"
#include "core/reporting/error_reporter.h"
#include "core/platform/device_id.h"
#include "core/providers/known.h"

namespace quorvel {
namespace {

constexpr const char* thisPlatform = "windows";

QCoro::Task<std::string> readStoredDeviceId(std::shared_ptr<ProcessState> process) {
  // The load itself doesn't suspend; the coroutine just gives it the task type that the reader
  // needs.
  co_return loadOrCreateDeviceId(*process);
}

QCoro::Task<AppVersion> waitForAppVersion(Ref ref) {
  auto known = awaitKnown(ref, appVersionProvider);
  co_return co_await std::move(known);
}

// One whole-document write of the check-in, online only and confirmed.
QCoro::Task<> writeCheckIn(std::shared_ptr<OnlineWriter> writer, std::shared_ptr<cloud::CloudClient> client,
                           cloud::ResourcePath path, cloud::ValueMap document) {
  const cloud::DocumentReference reference = client->doc(path);
  auto save = writer->saveVoid([reference, document](SetUpWrite& write) -> QCoro::Task<void> {
    write.put(reference, document);
    co_return;
  });
  co_await std::move(save);
}

}  // namespace

DeviceCheckIn::DeviceIdReader storedDeviceIdReader(std::shared_ptr<ProcessState> process) {
  // The lambda calls a coroutine instead of being one. Captures live in the lambda object, which
  // may be gone when a coroutine resumes, while parameters passed by value are kept in the
  // coroutine's own frame.
  return [process] { return readStoredDeviceId(process); };
}

std::shared_ptr<DeviceCheckIn> makeDeviceCheckIn(Ref& ref) {
  const std::string businessId = ref.watch(currentBusinessIdProvider);
  // Without a restaurant there is no path to write to, so the result is null and users of this
  // provider must expect that.
  if (businessId.empty()) return nullptr;
  const std::shared_ptr<OnlineWriter> writer = ref.watch(onlineWriterProvider);
  const std::shared_ptr<cloud::CloudClient> client = ref.watch(cloudClientProvider);
  const DeviceCheckIn::DeviceIdReader readDeviceId = ref.watch(deviceIdReaderProvider);
  // The version is read after this function may have returned, so the reader needs its own copy
  // and not the reference passed in.
  const Ref kept = ref;

  auto checkIn = DeviceCheckIn::create(
      businessId, thisPlatform,
      [writer, client](cloud::ResourcePath path, cloud::ValueMap document) {
        return writeCheckIn(writer, client, std::move(path), std::move(document));
      },
      readDeviceId, [kept]() { return waitForAppVersion(kept); },
      [](std::exception_ptr error, const std::string& context) {
        ErrorReporter::reportUnexpected(error, QString(), QString::fromStdString(context), /*shownToAPerson=*/false);
      });
  checkIn->startSchedule();

  // Listened on the container, so a change of the connection never rebuilds this provider.
  std::weak_ptr<DeviceCheckIn> weak = checkIn;
  // The listener holds a weak reference, so the subscription alone doesn't keep the check-in
  // alive.
  auto connection = std::make_shared<ProviderSubscription>(ref.container().listen(
      connectionStatusProvider, [weak](const AsyncValue<ConnectionStatus>& next) {
        // A status not known yet is skipped, so it counts neither as online nor as offline; a
        // retry waits for a definite online.
        if (!knownFact(next).isKnown()) return;
        if (auto live = weak.lock()) live->connectionChanged(next.value() == ConnectionStatus::online);
      }));
  // The closure owns both objects until disposal. Stopping the timer matters even though this
  // owner lets go, because another holder of the shared_ptr would otherwise keep the ticks running
  // for a restaurant no longer current.
  ref.onDispose([checkIn, connection] {
    checkIn->stop();
    connection->close();
  });
  return checkIn;
}

}  // namespace quorvel
