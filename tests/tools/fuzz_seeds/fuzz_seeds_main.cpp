// The seed inputs of the fuzz harnesses whose readers take records: stored sales bodies and cloud
// documents, made by the same code that writes them, so the fuzzer starts from real shapes.
// Prefix bytes pick the reader in the harness (see each harness in fuzz/).

#include "core/data/firestore/starter_menu.h"
#include "core/data/firestore/value_json.h"
#include "features/menu/models/menu_item_model.h"
#include "features/printing/models/printer_config.h"
#include "features/printing/models/receipt_layout_settings.h"
#include "features/tables/models/room_model.h"
#include "features/tables/models/table_model.h"
#include "support/order_fixtures.h"
#include "support/sale_fixtures.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace quorvel;
namespace fs = std::filesystem;

// Writes one seed as a raw selector byte followed by the text, replacing a file of the same name.
// The selector is the byte's value, not a digit. Binary mode matters for selector 10, which is a
// newline: text mode on Windows would write it as two bytes and shift the text.
void writeSeed(const fs::path& folder, const std::string& name, char selector, const std::string& text) {
  fs::create_directories(folder);
  std::ofstream out(folder / name, std::ios::binary);
  out.put(selector);
  out << text;
}

// Derives the bill, item, option and bill line seeds from one order, so their contents agree. The
// instant is fixed at 2025-12-15 12:00 UTC, the same moment as "opened_at" in the visit below.
void writeSalesSeeds(const fs::path& folder) {
  const Instant at = Instant::fromMicrosSinceEpoch(1765800000000000);
  const OrderModel order = testing::submittedTableOrder(
      "order_1", "T4", at, "uid_1", "Sam",
      {{"Burger", "Mains", 2, 11.5, {testing::selectedOption("Size", "Large", 1.5)}, "no onion"},
       {"Cola", "Drinks", 1, 2.8}});
  writeSeed(folder, "order", 0, order.toMap().dump());
  const TableSessionModel visit = testing::newVisit("visit_1", "table_T4", at);
  const SessionBillModel bill = testing::billFor(visit, {order});
  writeSeed(folder, "bill", 1, bill.toMap().dump());
  writeSeed(folder, "item", 2, order.items.front().toMap().dump());
  // front() needs a first line that has an option, so the burger must stay ahead of the cola,
  // which has none.
  writeSeed(folder, "option", 3, order.items.front().selectedOptions.front().toMap().dump());
  writeSeed(folder, "bill-line", 4, bill.items.front().toMap().dump());
  // The visit is written out by hand instead of through toMap. The two literals join into one JSON
  // object, with nulls for the closing time and final bill of a visit still open.
  writeSeed(folder, "visit", 5,
            R"({"id":"visit_1","table_id":"table_T4","status":"open","opened_at":"2025-12-15T12:00:00.000000Z",)"
            R"("closed_at":null,"note":"window seat","final_bill_id":null,"shift_id":"2025-12-15"})");
}

void writeCloudSeeds(const fs::path& folder) {
  int n = 0;
  for (const auto& category : starterCategories()) {
    writeSeed(folder, "category-" + std::to_string(++n), 1, cloud::encodeDocument(category.data));
  }
  // The counter runs on from the categories: after 6 of them the first choice would be "choice-7".
  for (const auto& choice : presetChoices()) {
    writeSeed(folder, "choice-" + std::to_string(++n), 2, cloud::encodeDocument(choice.data));
  }
  MenuItemModel dish;
  dish.id = "1765800000000000";
  dish.name = "Fish & Chips";
  dish.categoryId = kMainCategoryId;
  dish.basePrice = 12.5;
  dish.description = "Battered cod, chips, peas";
  writeSeed(folder, "dish", 0, cloud::encodeDocument(dish.toMap()));
  TableModel table;
  table.id = "table_1";
  table.name = "T1";
  table.seats = 4;
  cloud::ValueMap tableMap = table.toMap();
  // Set on the map itself, so the seed holds an id whatever toMap writes; the room below does the
  // same.
  tableMap.set("id", cloud::Value(std::string("table_1")));
  writeSeed(folder, "table", 4, cloud::encodeDocument(tableMap));
  RoomModel room;
  room.id = "room_1";
  room.name = "Patio";
  room.position = 1;
  cloud::ValueMap roomMap = room.toMap();
  roomMap.set("id", cloud::Value(std::string("room_1")));
  writeSeed(folder, "room", 5, cloud::encodeDocument(roomMap));
  PrinterConfig printer;
  printer.name = "Kitchen";
  printer.address = "192.168.1.40:9100";
  printer.autoPrintKitchenTickets = true;
  writeSeed(folder, "printer", 10, cloud::encodeDocument(printer.toMap()));
  writeSeed(folder, "receipt-layout", 11, cloud::encodeDocument(ReceiptLayoutSettings::defaults().toMap()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quorvel_fuzz_seeds <corpus folder>\n");
    return 2;
  }
  const fs::path root(argv[1]);
  // The two sets need separate folders because their selectors overlap: 0 marks an order in the
  // first and a dish in the second.
  writeSalesSeeds(root / "sales_rows");
  writeCloudSeeds(root / "cloud_documents");
  return 0;
}
