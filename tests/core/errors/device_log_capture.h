#pragma once

#include "core/errors/device_log.h"

#include <QStringList>
#include <QtGlobal>

#include <cstring>

namespace quorvel::testing {

// Collects the device log lines written while it lives; every message still reaches the handler
// that was installed before (so device lines still go to standard output).
class DeviceLogCapture {
 public:
  DeviceLogCapture() {
    installDeviceLogOutput();
    instance() = this;
    previous_ = qInstallMessageHandler(&DeviceLogCapture::handle);
  }
  ~DeviceLogCapture() {
    qInstallMessageHandler(previous_);
    instance() = nullptr;
  }
  DeviceLogCapture(const DeviceLogCapture&) = delete;
  DeviceLogCapture& operator=(const DeviceLogCapture&) = delete;

  QStringList lines;

 private:
  static DeviceLogCapture*& instance() {
    static DeviceLogCapture* current = nullptr;
    return current;
  }
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    DeviceLogCapture* self = instance();
    if (!self) return;
    if (context.category && std::strcmp(context.category, deviceLogCategory().categoryName()) == 0) {
      self->lines << message;
    }
    if (self->previous_) self->previous_(type, context, message);
  }

  QtMessageHandler previous_ = nullptr;
};

}  // namespace quorvel::testing
