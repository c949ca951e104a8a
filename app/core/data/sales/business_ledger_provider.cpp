/*
 * Opens, shares and closes a business's sales files through the provider container. Building a
 * businessLedgerProvider entry starts runOpen and returns a LedgerFuture without waiting for it;
 * the open later completes the outcome that copies of this future share. The build and its open
 * also share an OpenState, because the entry may be disposed before or after the open ends. At
 * sign-out closeOpenSalesFiles gathers the futures of entries already built, and closeFiles waits
 * for each one in turn.
 */
#include "core/data/sales/business_ledger_provider.h"

#include "core/data/sales/sales_error_report.h"
#include "core/data/sales/sales_file_location.h"
#include "core/data/sales/sales_file_notice.h"
#include "core/data/sales/sales_repository_providers.h"
#include "core/platform/app_environment.h"
#include "core/providers/process_state.h"
#include "core/reporting/error_reporter.h"
#include "core/providers/provider_container.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace quorvel {

namespace {

// What one entry's build knows of its open; the open may outlive the build.
struct OpenState {
  // Set by the entry's onDispose and read by runOpen after its await, which is how a finished open
  // learns that its entry has gone.
  bool disposed = false;
  std::shared_ptr<LedgerDatabase> database;
  QStringList notices;
};

using Notify = std::function<void(const QStringList& notices)>;

// The parameters are taken by value because the coroutine outlives the build that calls it;
// references to the build's locals would dangle after the first suspension.
QCoro::Task<> runOpen(LedgerOpener opener, BusinessLedgerKey key, std::shared_ptr<OpenState> state,
                      Completer<LedgerFuture::Database> outcome, Notify notify, DamagedFileSetAside afterSetAside,
                      SalesErrorReceiver report) {
  std::shared_ptr<LedgerDatabase> database;
  std::optional<CaughtError> failure;
  try {
    // Notices are gathered, not passed on at once: a failed open returns before notify, so its
    // notices are dropped and only the error is told.
    TellStaff collect = [state](const QString& text) { state->notices.append(text); };
    auto opening = opener(key.first, key.second, std::move(collect), std::move(afterSetAside));
    database = co_await std::move(opening);
  } catch (...) {
    failure = CaughtError::current("ledger open");
  }
  if (failure) {
    ErrorReporter::reportUnexpected(failure->error, QString::fromStdString(failure->stack),
                                    QStringLiteral("ledger open"));
    outcome.completeError(std::move(*failure));
    co_return;
  }
  // Set before the outcome completes, so whoever waits for the file gets it with its problem
  // receiver in place.
  if (database) database->setProblemReceiver(std::move(report));
  state->database = database;
  if (state->disposed) {
    database->dispose();
  } else if (!state->notices.isEmpty()) {
    notify(state->notices);
  }
  outcome.complete(std::move(database));
}

// The entry's current file without building it: an entry marked for a rebuild still holds the
// file of its last build, which the container closes when it rebuilds or disposes it.
std::optional<LedgerFuture> heldFile(ProviderContainer& container, const Provider<LedgerFuture>& entry) {
  // Looks the entry up instead of reading it, since a read would build it and so open a file
  // merely to close it.
  auto* element = container.findElement(entry.key());
  if (!element || element->isDisposed()) return std::nullopt;
  // The cast is unchecked; it holds because the element was found under the key of a
  // Provider<LedgerFuture>.
  const auto& state = static_cast<Provider<LedgerFuture>::Element*>(element)->currentState();
  return state;
}

QCoro::Task<void> closeFiles(std::vector<LedgerFuture> files) {
  for (const auto& file : files) {
    std::shared_ptr<LedgerDatabase> database;
    try {
      // An open still under way is waited for, so its file is closed too and not left open behind
      // the sign-out.
      database = co_await file.get();
    } catch (...) {
      continue;  // a failed open left nothing to close
    }
    try {
      // The entry's own disposal may have closed the file while this loop was waiting.
      if (database && !database->isDisposed()) database->dispose();
    } catch (...) {
      ErrorReporter::report(std::current_exception(), QString(), QStringLiteral("sign out: closing the sales file"));
    }
  }
}

}  // namespace

QCoro::Task<std::shared_ptr<LedgerDatabase>> openBusinessLedger(std::string businessId, bool training,
                                                                TellStaff tell, std::shared_ptr<ProcessState> process,
                                                                DamagedFileSetAside afterSetAside) {
  const LedgerFileRecord file = ledgerFileFor(*process, businessId, training);
  auto opening = openLedgerFile(file.path, file.appVersion, businessId, file.registerId, std::move(tell), training,
                                deviceDocumentsSaver(process), process->part<RunningEnvironment>(),
                                std::move(afterSetAside));
  co_return co_await std::move(opening);
}

const Provider<LedgerOpener> ledgerOpenerProvider{"ledgerOpenerProvider", [](Ref& ref) {
  // The environment as it stands at each open: the process state outlives the container.
  std::shared_ptr<ProcessState> process = ref.read(processStateProvider);
  return LedgerOpener([process](std::string businessId, bool training, TellStaff tell,
                                DamagedFileSetAside afterSetAside) {
    return openBusinessLedger(std::move(businessId), training, std::move(tell), process, std::move(afterSetAside));
  });
}};

const ProviderFamily<Provider<LedgerFuture>, BusinessLedgerKey> businessLedgerProvider{
    "businessLedgerProvider", [](Ref& ref, const BusinessLedgerKey& key) {
      const LedgerOpener opener = ref.read(ledgerOpenerProvider);
      auto state = std::make_shared<OpenState>();
      // Registered before runOpen starts, so a disposal during the open is recorded. If the open
      // has already stored its file, the file is closed here.
      ref.onDispose([state] {
        state->disposed = true;
        if (state->database && !state->database->isDisposed()) state->database->dispose();
      });
      // The notices reach the container only while this build is alive.
      Ref owner = ref;
      Notify notify = [owner](const QStringList& notices) {
        if (!owner.mounted()) return;
        auto noticesNotifier = owner.read(salesFileNoticesProvider.notifier());
        for (const auto& text : notices) noticesNotifier->tell(text);
      };
      // Only while this build is alive: a rebuilt or disposed entry has moved on already.
      DamagedFileSetAside reopen = [owner] {
        if (owner.mounted()) retrySalesFiles(owner.container());
      };
      Completer<LedgerFuture::Database> outcome;
      // The task is dropped because a build cannot wait: a QCoro coroutine starts when called and
      // runs on without its task. `outcome` is copied into it and into the returned future, and
      // both copies refer to the same result.
      runOpen(opener, key, state, outcome, std::move(notify), std::move(reopen), ref.read(salesErrorReceiverProvider));
      return LedgerFuture(outcome);
    }};

void reopenSalesFiles(const InvalidateLedger& invalidate, const std::string& businessId) {
  invalidate(businessLedgerProvider({businessId, false}));
  invalidate(businessLedgerProvider({businessId, true}));
}

// Not a coroutine itself: the container is used only before closeFiles is called, so the waiting
// that follows holds copied futures and no reference to the container. A disposed container gives
// an empty list and nothing to wait for.
QCoro::Task<void> closeOpenSalesFiles(ProviderContainer& container, std::string businessId) {
  std::vector<LedgerFuture> files;
  if (!container.isDisposed()) {
    for (const bool training : {false, true}) {
      if (auto file = heldFile(container, businessLedgerProvider({businessId, training}))) files.push_back(*file);
    }
  }
  return closeFiles(std::move(files));
}

}  // namespace quorvel
