/*
 * Builds one full business day through the repository and compares the CSV sheet made from it,
 * down to the byte. The sheet follows the event chain: cash in and cash out give a row each, a
 * sale gives its own row followed by one per item, and voids show on the sale they undo. Later
 * tests damage stored rows with raw SQL to see what still shows, and check how the sheet is named
 * and turned into an export file. Clock steps, order times and expected rows belong together, so
 * changing one moves the others.
 */
#include "sales_test_support.h"
#include "support/order_fixtures.h"
#include "support/started_process.h"
#include "scoped_time_zone.h"

#include "core/data/sales/daily_sales_sheet.h"
#include "core/data/sales/sales_csv_builder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace quorvel::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr const char* kDay = "2025-03-08";
// The sheet starts with these three bytes, the UTF-8 byte-order mark, so they also sit at the
// front of the first line that linesOf() returns.
const std::string kBom = "\xEF\xBB\xBF";
const std::string kHeader =
    "seq,date,time,type,reference,status,table,room,customer_name,category,item,options,quantity,unit_price,"
    "line_total,item_count,subtotal,discount_percent,discount,taxable_amount,tax_rate_percent,tax,delivery_fee,"
    "bag_count,bag_fee,total,payment_method,cash_received,change_given,paid_by,taken_by,note,void_reason,voided_by,"
    "voided_at\n";

// The test clock starts at noon, so at(12, 5) is 5 minutes after the start and at(13, 20) is 60 +
// 20 = 80 minutes after it.
Instant at(int hour, int minute) {
  return Instant::fromMicrosSinceEpoch(kTestStartMicros).plus(std::chrono::hours(hour - 12) + std::chrono::minutes(minute));
}


std::vector<std::string> linesOf(const std::string& sheet) {
  std::vector<std::string> lines;
  std::istringstream in(sheet);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// One business day (times in UTC): a table bill of two orders paid in cash, a dine-in order voided,
// a takeout paid in cash (short) and refunded, between a cash in and a cash out.
struct BusinessDay : SalesFiles {
  ScopedTimeZone utc{"UTC"};
  OrderModel fishAndTea = dineInOrder("order_1", "T4", {{"Fish", 1, 12.5}, {"Tea", 2, 2.0}}, at(12, 5));
  OrderModel cake = dineInOrder("order_2", "T4", {{"Cake", 1, 4.0}}, at(12, 15));
  OrderModel soup = dineInOrder("order_3", "T7", {{"Soup", 1, 5.0}}, at(13, 0));
  OrderModel burgers;

  // The clock runs through 12:05, 12:15, 12:45, 1:00, 1:10, 1:20, 1:30 and 2:00. After the cash
  // in, number 2, the events take 3 and 4 for the first two orders, 5 for the bill, 6 and 7 for
  // the third order and its void, 8 and 9 for the takeout and its refund, and 10 for the cash out.
  // Drafting the bill takes no number.
  BusinessDay() {
    EXPECT_TRUE(outcomeOf(repo->cashIn(kDay, "Sam", "uid_sam")).ok());

    fishAndTea.tableLocation = "Patio";
    fishAndTea.note = "Window seat, please";
    // Option prices are added to the unit price: Fish is 12.5 + 1.5 = 14.00, and Tea is 2.0 - 0.2
    // = 1.80, twice 3.60. With the cake at 4.00 the bill's subtotal is 21.60.
    fishAndTea.items.edit()[0].selectedOptions = {testing::selectedOption("Size", "Large", 1.5)};
    fishAndTea.items.edit()[0].note = " no lemon ";
    fishAndTea.items.edit()[1].selectedOptions = {testing::selectedOption("Milk", "Oat", -0.2)};
    cake.tableLocation = "Patio";
    cake.createdByName = "Lee";
    cake.createdByUid = "uid_lee";
    clock().advance(5min);
    QCoro::waitFor(repo->attachOrder(fishAndTea, newVisit("session_1", "table_4", at(12, 5))));
    clock().advance(10min);
    const auto visit = QCoro::waitFor(repo->attachOrder(cake, newVisit("session_1", "table_4", at(12, 5))));

    auto bill = billFor(visit, {fishAndTea, cake});
    bill.tableLocation = "Patio";
    // Tax is 21.60 x 0.2 = 4.32, so the total is 25.92; the 3000 cents paid below leave 4.08 in
    // change.
    bill.taxRate = 0.2;
    bill.taxAmount = 4.32;
    bill.total = 25.92;
    EXPECT_TRUE(outcomeOf(repo->createOrUpdateBill(bill, {fishAndTea, cake}, kDay)).ok());
    clock().advance(30min);
    auto closed = visit;
    closed.status = TableSessionStatus::closed;
    closed.finalBillId = bill.id;
    QCoro::waitFor(repo->markBillPaidAndClose(std::string("Sam"), bill, {fishAndTea, cake}, 3000, PaymentMethod::cash,
                                              closed, kDay, std::string("uid_sam")));

    soup.tableLocation = "Main Hall";
    // A spreadsheet could take a cell starting with = or - for a formula, so the sheet puts an
    // apostrophe in front of such a name, as it does for -Max below. The takeout's change of -0.22
    // is a number and stays bare.
    soup.createdByName = "=Eve";
    soup.createdByUid = "uid_eve";
    soup.note = "Birthday, \"extra\" candles";
    clock().advance(15min);
    QCoro::waitFor(repo->attachOrder(soup, newVisit("session_2", "table_7", at(13, 0))));
    clock().advance(10min);
    QCoro::waitFor(repo->voidOrderById("order_3", std::string("-Max"), "Wrong table", std::string("uid_max")));
    // The visit can be closed only once its order is voided, and an open table would block the
    // cash out.
    EXPECT_TRUE(outcomeOf(repo->closeSessionById("session_2")).ok());

    clock().advance(10min);
    burgers = dineInOrder("order_4", "", {{"Burger", 2, 6.25}}, at(13, 20));
    burgers.tableId = "takeout";
    burgers.takeoutType = TakeoutType::pickup;
    burgers.customerName = " Ann ";
    burgers.note = "  Ring bell ";
    burgers.status = OrderStatus::paid;
    burgers.fulfilment = Fulfilment::placed;
    burgers.paymentMethod = PaymentMethod::cash;
    // Two burgers at 6.25 + 0.75 make 14.00; 10% off leaves 12.60, tax adds 2.52 and the bag 0.10,
    // in all 15.22. Cash of 15.00 is therefore short, and the change column shows -0.22.
    burgers.cashReceived = 15.0;
    burgers.taxRate = 0.2;
    burgers.discountPercent = 10;
    burgers.bagCount = 1;
    burgers.bagFee = 0.1;
    burgers.shiftId = kDay;
    burgers.items.edit()[0].category = "Burgers";
    burgers.items.edit()[0].note = " well done";
    // A blank option group leaves just the choice, No onion, and a zero price is not shown; the
    // space before Extras is trimmed.
    burgers.items.edit()[0].selectedOptions = {testing::selectedOption(" ", "No onion", 0),
                                        testing::selectedOption(" Extras", "Cheese", 0.75)};
    QCoro::waitFor(repo->writeTakeoutOrder(burgers));
    clock().advance(10min);
    // The blank name makes the sheet fall back to the uid, uid_max.
    QCoro::waitFor(repo->voidOrderById("order_4", std::string(" "), "Customer left", std::string("uid_max")));

    clock().advance(30min);
    EXPECT_TRUE(outcomeOf(repo->cashOut(kDay, "Sam", "uid_sam")).ok());
  }
};

TEST(SalesDaySheet, ADayIsWrittenInChainOrderByteForByte) {
  BusinessDay day;
  // Orders 1 and 2 have no rows of their own under 3 and 4, because the bill at 5 covers them and
  // lists their items. Item rows repeat the seq of their sale and leave the time blank.
  const std::string expected =
      kBom + kHeader +
      "2,2025-03-08,2025-03-08 12:00 PM,Cash in,,,,,,,,,,,,,,,,,,,,,,,,,,,Sam,,,,\n"
      "5,2025-03-08,2025-03-08 12:45 PM,Dine-in bill,bill_session_1,paid,T4,Patio,,,,,,,,4,21.60,0,0.00,21.60,20,4.32,"
      "0.00,0,0.00,25.92,cash,30.00,4.08,Sam,Sam; Lee,,,,\n"
      "5,2025-03-08,,Item,bill_session_1,paid,,,,Mains,Fish,Size: Large (+1.50),1,14.00,14.00,,,,,,,,,,,,,,,,,"
      "no lemon,,,\n"
      "5,2025-03-08,,Item,bill_session_1,paid,,,,Mains,Tea,Milk: Oat (-0.20),2,1.80,3.60,,,,,,,,,,,,,,,,,,,,\n"
      "5,2025-03-08,,Item,bill_session_1,paid,,,,Mains,Cake,,1,4.00,4.00,,,,,,,,,,,,,,,,,,,,\n"
      "6,2025-03-08,2025-03-08 1:00 PM,Dine-in order,order_3,voided,T7,Main Hall,,,,,,,,1,5.00,0,0.00,5.00,,0.00,"
      "0.00,0,0.00,5.00,,,,,'=Eve,\"Birthday, \"\"extra\"\" candles\",Wrong table,'-Max,2025-03-08 1:10 PM\n"
      "6,2025-03-08,,Item,order_3,voided,,,,Mains,Soup,,1,5.00,5.00,,,,,,,,,,,,,,,,,,,,\n"
      "8,2025-03-08,2025-03-08 1:20 PM,Takeout (pickup),order_4,refunded,,,Ann,,,,,,,2,14.00,10,1.40,12.60,20,2.52,"
      "0.00,1,0.10,15.22,cash,15.00,-0.22,,Sam,Ring bell,Customer left,uid_max,2025-03-08 1:30 PM\n"
      "8,2025-03-08,,Item,order_4,refunded,,,,Burgers,Burger,No onion; Extras: Cheese (+0.75),2,7.00,14.00,,,,,,,,,,"
      ",,,,,,,well done,,,\n"
      "10,2025-03-08,2025-03-08 2:00 PM,Cash out,,,,,,,,,,,,,,,,,,,,,,,,,,,Sam,,,,\n";
  EXPECT_EQ(buildSalesCsv(*day.real, kDay), expected);
  EXPECT_TRUE(day.reports.empty());
}

TEST(SalesDaySheet, ADayWithoutSalesIsTheHeaderAlone) {
  SalesFiles files;
  EXPECT_EQ(buildSalesCsv(*files.real, "2025-03-09"), kBom + kHeader);
}

TEST(SalesDaySheet, OrdersOfAnotherDayStayOffTheSheet) {
  BusinessDay day;
  EXPECT_TRUE(outcomeOf(day.repo->cashIn("2025-03-09", "Sam", "uid_sam")).ok());
  QCoro::waitFor(day.repo->attachOrder(dineInOrder("order_5", "T2", {{"Pie", 1, 3.0}}, at(15, 0)),
                                       newVisit("session_3", "table_2", at(15, 0))));
  const auto nextDay = linesOf(buildSalesCsv(*day.real, "2025-03-09"));
  ASSERT_EQ(nextDay.size(), 4u);
  // The date column holds the business day, 9 March, while the time column holds the clock, still
  // on 8 March. Numbers run on from the day before, so this cash in is 11.
  EXPECT_EQ(nextDay[1], "11,2025-03-09,2025-03-08 2:00 PM,Cash in,,,,,,,,,,,,,,,,,,,,,,,,,,,Sam,,,,");
  EXPECT_EQ(nextDay[2],
            "12,2025-03-09,2025-03-08 3:00 PM,Dine-in order,order_5,open,T2,,,,,,,,,1,3.00,0,0.00,3.00,,0.00,0.00,0,"
            "0.00,3.00,,,,,Sam,,,,");
  EXPECT_EQ(nextDay[3], "12,2025-03-09,,Item,order_5,open,,,,Mains,Pie,,1,3.00,3.00,,,,,,,,,,,,,,,,,,,,");
  EXPECT_EQ(linesOf(buildSalesCsv(*day.real, kDay)).size(), 11u);
}

// Damaged rows never stop a sheet: each becomes an "unreadable" row, and what it covered shows
// as far as it still reads.
TEST(SalesDaySheet, UnreadableRecordsKeepTheirPlaceAndTheRestStillShows) {
  BusinessDay day;
  // Triggers are dropped first so that the raw updates that follow can go through.
  execRaw(*day.real, "DROP TRIGGER bills_paid_frozen");
  execRaw(*day.real, "UPDATE bills SET body = 'x', paid_seq = 999");
  execRaw(*day.real, "DROP TRIGGER sessions_identity_frozen");
  execRaw(*day.real, "DROP TRIGGER sessions_closed_frozen");
  execRaw(*day.real, "UPDATE sessions SET table_id = ' ' WHERE id = 'session_2'");
  execRaw(*day.real, "DROP TRIGGER fiscal_events_no_update");
  execRaw(*day.real, "UPDATE fiscal_events SET payload = 'not json' WHERE seq = 10");
  // A blank actor name, like an unreadable payload, makes the row show the event's uid instead.
  execRaw(*day.real, "UPDATE fiscal_events SET payload = '{\"actorName\":\"  \"}' WHERE seq = 2");

  const auto lines = linesOf(buildSalesCsv(*day.real, kDay));
  // The header and 13 rows: two for cash, three and two for the bill's orders with their items,
  // two each for the other two orders, then the bill and the visit.
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[1], "2,2025-03-08,2025-03-08 12:00 PM,Cash in,,,,,,,,,,,,,,,,,,,,,,,,,,,uid_sam,,,,");
  // The bill's orders show on their own, marked as paid on a bill that no longer reads.
  EXPECT_EQ(lines[2],
            "3,2025-03-08,2025-03-08 12:05 PM,Dine-in order,order_1,bill unreadable,T4,Patio,,,,,,,,3,17.60,0,0.00,"
            "17.60,,0.00,0.00,0,0.00,17.60,,,,,Sam,\"Window seat, please\",,,");
  EXPECT_EQ(lines[3],
            "3,2025-03-08,,Item,order_1,bill unreadable,,,,Mains,Fish,Size: Large (+1.50),1,14.00,14.00,,,,,,,,,,,,,,,"
            ",,no lemon,,,");
  EXPECT_THAT(lines[5], HasSubstr("4,2025-03-08,2025-03-08 12:15 PM,Dine-in order,order_2,bill unreadable,T4,Patio,"));
  EXPECT_EQ(lines[11], "10,2025-03-08,2025-03-08 2:00 PM,Cash out,,,,,,,,,,,,,,,,,,,,,,,,,,,uid_sam,,,,");
  // After every row of the chain: the bill under its stored seq, then the visit, which has none.
  EXPECT_EQ(lines[12],
            "999,2025-03-08,2025-03-08 12:45 PM,Dine-in bill,bill_session_1,unreadable,table_4,,,,,,,,,,,,,,,,,,,,cash,"
            ",,Sam,,,,,");
  EXPECT_EQ(lines[13], ",2025-03-08,2025-03-08 1:00 PM,Table visit,session_2,unreadable, ,,,,,,,,,,,,,,,,,,,,,,,,,,,,");

  const auto reportsAfterOne = day.reports.size();
  EXPECT_EQ(reportsAfterOne, 1u);
  EXPECT_EQ(day.reports.front().context, "ledger row: bill bill_session_1");
  buildSalesCsv(*day.real, kDay);
  EXPECT_EQ(day.reports.size(), reportsAfterOne);  // once per open file
}

TEST(SalesDaySheet, AnOrderBodyThatNoLongerReadsIsTakenFromItsSealedEvent) {
  BusinessDay day;
  // The sheet built before the damage is the yardstick: afterwards the order's event must supply
  // the same text, and a single report is the only trace.
  const std::string before = buildSalesCsv(*day.real, kDay);
  execRaw(*day.real, "DROP TRIGGER orders_identity_frozen");
  execRaw(*day.real, "UPDATE orders SET body = 'not json' WHERE id = 'order_3'");
  EXPECT_EQ(buildSalesCsv(*day.real, kDay), before);
  ASSERT_EQ(day.reports.size(), 1u);
  EXPECT_EQ(day.reports.front().context, "ledger row: order order_3, read from its sealed event");
}

TEST(SalesDaySheet, SheetNamesAndFoldersComeOnlyFromCheckedIds) {
  struct Case {
    const char* day;
    const char* chain;
    bool training;
    const char* folder;  // none: refused
    const char* fileName;
  };
  // The accepted rows pair a day that exists in the calendar with eight lowercase hex digits.
  // 2025-02-30 has the right shape but is no real date; the other refusals are path parts,
  // capitals and an id one digit short.
  const Case cases[] = {
      {"2026-01-05", "3fa85c1d", false, "Quorvel Sales Data/2026/01 January", "2026-01-05-sales-3fa85c1d.csv"},
      {"2026-12-31", "00ff00ff", true, "Quorvel Sales Data/TRAINING/2026/12 December",
       "TRAINING-2026-12-31-sales-00ff00ff.csv"},
      {"2025-02-30", "3fa85c1d", false, nullptr, nullptr},
      {"../../../x", "3fa85c1d", false, nullptr, nullptr},
      {"2025-03-08/..", "3fa85c1d", false, nullptr, nullptr},
      {"2025-03-08", "3FA85C1D", false, nullptr, nullptr},
      {"2025-03-08", "3fa85c1", false, nullptr, nullptr},
      {"2025-03-08", "../3fa85", false, nullptr, nullptr},
  };
  const RunningEnvironment running = runningInProduction();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.day) + " " + c.chain);
    const DailySalesSheet sheet{c.day, "text", c.chain, c.training};
    if (c.folder) {
      EXPECT_EQ(sheet.folder(running), QString::fromUtf8(c.folder));
      EXPECT_EQ(sheet.fileName(), QString::fromUtf8(c.fileName));
      const ExportFile file = sheet.exportFile(running);
      EXPECT_EQ(file.relativeFolder, sheet.folder(running));
      EXPECT_EQ(file.fileName, sheet.fileName());
    } else {
      EXPECT_THROW(sheet.folder(running), ArgumentError);
      EXPECT_THROW(sheet.fileName(), ArgumentError);
      EXPECT_THROW(sheet.exportFile(running), ArgumentError);
    }
  }
}

// Saved as it was built, byte for byte: Qt's UTF-8 reading would drop the byte-order mark.
TEST(SalesDaySheet, TheSavedFileHoldsTheSheetByteForByte) {
  BusinessDay day;
  const DailySalesSheet sheet{kDay, buildSalesCsv(*day.real, kDay), "3fa85c1d", false};
  const RunningEnvironment running = runningInProduction();
  const ExportFile file = sheet.exportFile(running);
  ASSERT_TRUE(file.textContent.has_value());
  EXPECT_FALSE(file.sourcePath.has_value());
  EXPECT_FALSE(file.verifyCopy);
  // Converting the text back must give the same bytes, mark included; a lost mark would make the
  // result three bytes shorter.
  const QByteArray saved = file.textContent->toUtf8();
  EXPECT_EQ(std::string(saved.constData(), std::size_t(saved.size())), sheet.text);
}

}  // namespace
}  // namespace quorvel::testing
