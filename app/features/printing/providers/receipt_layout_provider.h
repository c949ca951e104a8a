#pragma once

#include "core/providers/stream_provider.h"
#include "features/printing/models/receipt_layout_settings.h"

namespace quorvel {

// The current restaurant's receipt layout, live ("receipt layout" stream), kept for the life of
// the container: the default layout without a restaurant or while the document is absent. A read
// error is reported and shown as the failure until the stream listens again; a refusal for lack
// of permission ends the stream.
extern const StreamProvider<ReceiptLayoutSettings> receiptLayoutProvider;

}  // namespace quorvel
