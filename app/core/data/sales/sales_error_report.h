#pragma once

#include "core/providers/provider.h"

#include <exception>
#include <functional>
#include <string>

namespace quorvel {

class LedgerDatabase;

// Where the sales layer sends damage it read past and queries that failed (not fatal), given the
// error, its stack and a short context: a sales file reports to the receiver it was opened with,
// the print stations to the container's. The same type as LedgerDatabase::ProblemReceiver.
using SalesErrorReceiver =
    std::function<void(const std::exception_ptr& error, const std::string& stack, const std::string& context)>;

// The receiver a container gives the sales files it opens and its print station registry: the
// app's error reporter.
extern const Provider<SalesErrorReceiver> salesErrorReceiverProvider;

// To the app's error reporter (not fatal).
void reportToErrorReporter(const std::exception_ptr& error, const std::string& stack, const std::string& context);

// To the file's receiver; a file opened without one reports to the app's error reporter.
void reportSalesError(const LedgerDatabase& file, const std::exception_ptr& error, const std::string& stack,
                      const std::string& context);
// To `receiver`, or to the app's error reporter when it is empty.
void reportSalesError(const SalesErrorReceiver& receiver, const std::exception_ptr& error, const std::string& stack,
                      const std::string& context);

}  // namespace quorvel
