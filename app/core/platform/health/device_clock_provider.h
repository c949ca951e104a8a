#pragma once

// The device clock's health for the shell: measured against the server's clock and compared
// with the newest sealed sales event. These providers reach the cloud project and the sales
// file, which build on core/platform, so they live in a library of their own above both.

#include "core/platform/device_clock.h"
#include "core/platform/device_health.h"
#include "core/platform/health/device_health_provider.h"
#include "core/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

// Measures the server clock's offset once per call (none when the server can't be asked).
using ServerClockOffsetReader = std::function<QCoro::Task<std::optional<std::chrono::microseconds>>()>;

// Each call opens its own HTTP client, sends one HEAD request to `address` and closes the client
// afterwards, also when the measurement throws.
ServerClockOffsetReader serverClockOffsetReader(ClockFunction clock, QUrl address);

// The reader for this cloud project's update manifest address, with clockProvider's clock; both
// are read once, when the provider is made.
ServerClockOffsetReader makeServerClockOffsetReader(Ref& ref);
inline const Provider<ServerClockOffsetReader> serverClockOffsetReaderProvider{"serverClockOffsetReaderProvider",
                                                                               &makeServerClockOffsetReader};

// The time of the newest fiscal event of the real sales file; none for an empty file.
Stream<std::optional<Instant>> watchNewestSealedEventAt(Ref ref);
inline const StreamProvider<std::optional<Instant>> newestSealedEventAtProvider{"newestSealedEventAtProvider",
                                                                                &watchNewestSealedEventAt};

// The live clock verdict. Reading it starts the checks: one measurement right after the first
// build, then every hour, on every resume and on "Check Again"; the verdict is re-evaluated
// every minute and whenever the newest sales event changes. All of it ends with the container.
class DeviceClock : public Notifier<ClockVerdict> {
 public:
  ~DeviceClock() override;
  ClockVerdict build(Ref& ref) override;

  // Measures now and re-evaluates; returns at once while a measurement runs or once the
  // provider is gone.
  QCoro::Task<> checkAgain();

 private:
  std::shared_ptr<DeviceClockWatch> watch_;
};

inline const NotifierProvider<DeviceClock> deviceClockProvider{"deviceClockProvider"};

}  // namespace quorvel
