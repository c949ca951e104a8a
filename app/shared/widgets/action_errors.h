#pragma once

#include <QString>

#include <exception>
#include <functional>

// What the shared run step shows for a failure and where it reports it. A narrow seam over the
// error texts table and the error reporter, so the kit builds before those land.
namespace quorvel::kit {

// The text staff see for `error`: a friendly message unchanged, else `fallback`.
QString failureText(const std::exception_ptr& error, const QString& fallback);

// Reports an unexpected failure that was shown to a person (a friendly message is expected and
// leaves no report unless it asks for one).
void reportShownFailure(const std::exception_ptr& error, const QString& context);

// Tests watch reports through this; an empty hook restores the device log.
using FailureReportHook = std::function<void(const std::exception_ptr&, const QString& context)>;
void setFailureReportHook(FailureReportHook hook);

}  // namespace quorvel::kit
