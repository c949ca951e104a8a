#pragma once

#include "core/providers/providers.h"
#include "features/takeout/models/takeout_queue.h"

namespace quorvel {

// The counter queue from the confirmed orders and the open business day: loading or failed as
// the orders are. Uncollected tickets of earlier days stay until collected or voided.
extern const Provider<AsyncValue<TakeoutQueue>> takeoutQueueProvider;

}  // namespace quorvel
