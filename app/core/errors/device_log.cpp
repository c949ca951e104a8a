/*
 * Diverts one logging category to standard output by putting a handler in front of the one Qt had
 * before. A written line first makes sure the handler is installed, then travels through Qt's
 * logging to that handler, which compares category names and either prints the bare text or passes
 * the message on.
 */
#include "core/errors/device_log.h"

#include <cstdio>
#include <cstring>

namespace quorvel {
namespace {

constexpr char kCategoryName[] = "quorvel.device";

QtMessageHandler previousHandler = nullptr;

void routeMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (context.category && std::strcmp(context.category, kCategoryName) == 0) {
    const QByteArray bytes = message.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    return;
  }
  if (previousHandler) {
    previousHandler(type, context, message);
  } else {
    std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, message)));
  }
}

}  // namespace

const QLoggingCategory& deviceLogCategory() {
  static const QLoggingCategory category(kCategoryName, QtInfoMsg);
  return category;
}

void installDeviceLogOutput() {
  // The static's initializer runs once, even with several threads. Installing again would save
  // routeMessage as its own previous handler, and it would then call itself without end.
  static const bool installed = [] {
    previousHandler = qInstallMessageHandler(routeMessage);
    return true;
  }();
  (void)installed;
}

void writeDeviceLogLine(const QString& line) {
  installDeviceLogOutput();
  qCInfo(deviceLogCategory).noquote() << line;
}

}  // namespace quorvel
