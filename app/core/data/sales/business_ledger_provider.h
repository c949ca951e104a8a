#pragma once

// A restaurant's sales files, opened lazily through the container: one entry per (business id,
// training) that opens its file with the recovery of unusable files at its first read, keeps it
// for its life and disposes it with the entry.

#include "core/data/sales/ledger_future.h"
#include "core/data/sales/unusable_sales_file.h"
#include "core/providers/provider.h"
#include "core/providers/provider_family.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace quorvel {

class ProviderContainer;

// Opens a restaurant's sales file of a mode; notices for staff go to `tell`; `afterSetAside` runs
// once the file, found damaged while open, has been set aside.
using LedgerOpener = std::function<QCoro::Task<std::shared_ptr<LedgerDatabase>>(
    std::string businessId, bool training, TellStaff tell, DamagedFileSetAside afterSetAside)>;

// The restaurant's own file of the mode, with the recovery of openLedgerFile.
QCoro::Task<std::shared_ptr<LedgerDatabase>> openBusinessLedger(std::string businessId, bool training,
                                                                TellStaff tell, std::shared_ptr<ProcessState> process,
                                                                DamagedFileSetAside afterSetAside = {});

// openBusinessLedger in the environment of the container's process state.
extern const Provider<LedgerOpener> ledgerOpenerProvider;

// (business id, training)
using BusinessLedgerKey = std::pair<std::string, bool>;

// The open sales file of a restaurant and mode. A failed open is reported ("ledger open") and
// stays failed until the entry is invalidated; the notices the opening produced go to
// salesFileNoticesProvider once it succeeded. A file found damaged while open is set aside and
// then the sales files are opened again and both repositories rebuilt (retrySalesFiles), so that
// every screen meets the held file at once. What the file's readers read past goes to the
// container's salesErrorReceiverProvider. Lives as long as the container (or until invalidated):
// disposing it disposes the file once its open has finished.
extern const ProviderFamily<Provider<LedgerFuture>, BusinessLedgerKey> businessLedgerProvider;

using InvalidateLedger = std::function<void(const Provider<LedgerFuture>&)>;

// Invalidates the real and then the training file's entry. The sales repositories read the
// entries without watching them, so the caller then rebuilds both repositories.
void reopenSalesFiles(const InvalidateLedger& invalidate, const std::string& businessId);

// Sign-out: closes the real and then the training file of the restaurant when the container
// holds them; a failed open is skipped, and a failed close is reported ("sign out: closing the
// sales file") and the next file is still closed.
QCoro::Task<void> closeOpenSalesFiles(ProviderContainer& container, std::string businessId);

}  // namespace quorvel
