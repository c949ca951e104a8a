#pragma once

namespace quorvel {

struct OrderModel;

// The fixed delivery order that the receipt layout editor previews and prints as its sample:
// made on first use, kept for the life of the app.
const OrderModel& sampleReceiptOrder();

}  // namespace quorvel
