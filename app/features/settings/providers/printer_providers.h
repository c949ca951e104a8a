#pragma once

#include "core/providers/provider.h"
#include "core/providers/stream_provider.h"
#include "features/settings/data/printer_repository.h"
#include "features/printing/models/printer_config.h"

#include <memory>
#include <vector>

namespace quorvel {

// Lives with the container; rebuilt only when the online writer is.
extern const Provider<std::shared_ptr<PrinterRepository>> printerRepositoryProvider;

// The restaurant's printers ordered by name, live ("printers" stream); one empty list without a
// restaurant. A document that doesn't read is left out and reported. Auto-disposed.
extern const StreamProvider<std::vector<PrinterConfig>> printerConfigsProvider;

}  // namespace quorvel
