// Stored sales rows: the frozen bodies of orders and bills (and the sealed events' payloads, read
// the same way) and a visit's columns. The first byte picks the reader; the rest is the stored text.
// Whatever reads must write back to a body that reads again, as a re-stored record would.

#include "core/data/sales/stored_rows.h"
#include "core/ledger/canonical_json.h"
#include "core/sales_domain/order_item_model.h"
#include "core/sales_domain/order_model.h"
#include "core/sales_domain/selected_option_model.h"
#include "core/sales_domain/session_bill_line_item.h"
#include "core/sales_domain/session_bill_model.h"
#include "fuzz_input.h"

namespace {

using namespace quorvel;

template <class Record>
void readAndRestore(const StoredMap& body) {
  const Record record = Record::fromMap(body);
  (void)Record::fromMap(record.toMap());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string text(fuzz::bytesOf(data + 1, size - 1));
  fuzz::readOrRefuse([&] {
    const StoredMap body = decodeStoredBody(text);
    switch (data[0] % 6) {
      case 0: {
        const OrderModel order = OrderModel::fromMap(body);
        (void)order.total();
        (void)order.grandTotal();
        (void)OrderModel::fromMap(order.toMap());
        break;
      }
      case 1: readAndRestore<SessionBillModel>(body); break;
      case 2: readAndRestore<OrderItemModel>(body); break;
      case 3: readAndRestore<SelectedOptionModel>(body); break;
      case 4: readAndRestore<SessionBillLineItem>(body); break;
      case 5: (void)readVisitColumns(body); break;
    }
    const auto json = nlohmann::ordered_json::parse(text, nullptr, false);
    if (!json.is_discarded()) (void)canonicalJson(json);
  });
  return 0;
}
