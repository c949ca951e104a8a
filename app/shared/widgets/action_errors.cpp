/*
 * Turns a caught exception into text for staff and passes it on to the report hook, or to the log
 * when none is set. Both paths find the type by rethrowing the pointer, so it must not be null.
 */
#include "shared/widgets/action_errors.h"

#include "core/errors/error_types.h"
#include "core/errors/exceptions.h"

#include <QDebug>

namespace quorvel::kit {
namespace {

// A local static is built on first use, so the hook can be set or read at any point during
// start-up.
FailureReportHook& reportHook() {
  static FailureReportHook hook;
  return hook;
}

QString describe(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromStdString(e.what());
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}

}  // namespace

QString failureText(const std::exception_ptr& error, const QString& fallback) {
  try {
    std::rethrow_exception(error);
  } catch (const ProviderException& wrapper) {
    // Recurses, so a friendly message is found under several provider wrappers; a wrapper with
    // nothing inside gives the fallback.
    return wrapper.inner() ? failureText(wrapper.inner(), fallback) : fallback;
  } catch (const FriendlyMessageException& friendly) {
    return QString::fromStdString(friendly.what());
  } catch (...) {
    return fallback;
  }
}

void reportShownFailure(const std::exception_ptr& error, const QString& context) {
  try {
    std::rethrow_exception(error);
  } catch (const FriendlyMessageException& friendly) {
    if (!friendly.reportWhenShown()) return;
  } catch (...) {
  }
  if (reportHook()) {
    reportHook()(error, context);
    return;
  }
  qWarning().noquote() << QStringLiteral("ERROR [%1]: %2").arg(context, describe(error));
}

void setFailureReportHook(FailureReportHook hook) { reportHook() = std::move(hook); }

}  // namespace quorvel::kit
