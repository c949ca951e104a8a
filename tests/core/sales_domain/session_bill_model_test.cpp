/*
 * Checks how a session bill is stored and read back, and that its amounts have to agree with each
 * other. paidBill supplies one consistent paid bill; the tests write it with toMap, sometimes edit
 * the map, and read it with SessionBillModel::fromMap. The reader recomputes the total from its
 * parts and refuses a bill that does not add up, so a test that changes an amount must change the
 * others to match, unless it wants that refusal.
 */
#include "core/sales_domain/session_bill_model.h"
#include "throws_message.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quorvel;

namespace {

SessionBillModel paidBill() {
  SessionBillModel bill;
  bill.id = "bill_session_1";
  bill.sessionId = "session_1";
  bill.tableId = "table_4";
  bill.tableName = "T4";
  bill.tableLocation = "Garden";
  bill.orderIds = {"order_1", "order_2"};
  bill.items = {{.name = "Chips", .quantity = 2, .unitPrice = 3, .lineTotal = 6, .optionsSummary = std::nullopt, .note = std::nullopt},
                {.name = "Burger", .quantity = 1, .unitPrice = 10.5, .lineTotal = 10.5, .optionsSummary = "Large, Spicy", .note = "well done"}};
  bill.createdAt = Instant::parseLedgerText("2024-05-01T20:00:00.000000Z");
  bill.closedAt = Instant::parseLedgerText("2024-05-01T20:00:00.000000Z");
  // The lines add up to 6.00 + 10.50 = 16.50. Ten percent off is 1.65, leaving 14.85; tax at 0.2
  // on that is 2.97; with the bag fee of 0.15 the total is 14.85 + 2.97 + 0.15 = 17.97. The reader
  // checks this sum, so these values can only change together.
  bill.subtotal = 16.5;
  bill.taxRate = 0.2;
  bill.taxAmount = 2.97;
  bill.total = 17.97;
  bill.settlementStatus = SessionBillSettlementStatus::paid;
  bill.currencyCode = "GBP";
  bill.currencySymbol = "\u00A3";
  bill.discountPercent = 10;
  bill.discountAmount = 1.65;
  bill.bagCount = 1;
  bill.bagFee = 0.15;
  bill.paymentMethod = PaymentMethod::cash;
  bill.paidByName = "Sam";
  bill.cashReceived = 20;
  return bill;
}

}  // namespace

TEST(SessionBillModel, StoredBodyOfAFullBillIsExact) {
  EXPECT_EQ(paidBill().toMap().dump(),
            R"({"id":"bill_session_1","sessionId":"session_1","tableId":"table_4","tableName":"T4",)"
            R"("tableLocation":"Garden","orderIds":["order_1","order_2"],"items":[)"
            R"({"name":"Chips","quantity":2,"unitPrice":3.0,"lineTotal":6.0,"optionsSummary":null,"note":null},)"
            R"({"name":"Burger","quantity":1,"unitPrice":10.5,"lineTotal":10.5,"optionsSummary":"Large, Spicy",)"
            R"("note":"well done"}],"createdAt":"2024-05-01T20:00:00.000000Z","closedAt":"2024-05-01T20:00:00.000000Z",)"
            R"("subtotal":16.5,"taxRate":0.2,"taxAmount":2.97,"total":17.97,"settlementStatus":"paid",)"
            R"("currencyCode":"GBP","currencySymbol":"£","discountPercent":10.0,"discountAmount":1.65,)"
            R"("bagCount":1,"bagFee":0.15,"paymentMethod":"cash","paidByName":"Sam","cashReceived":20.0})");
  // Unpaid needs the payment fields emptied as well, since a bill that is not paid in cash may not
  // carry cash received.
  SessionBillModel unpaid = paidBill();
  unpaid.settlementStatus = SessionBillSettlementStatus::unpaid;
  unpaid.paymentMethod.reset();
  unpaid.paidByName.reset();
  unpaid.cashReceived.reset();
  const std::string text = unpaid.toMap().dump();
  // The text has to end at paymentMethod: that key stays as null, while paidByName and
  // cashReceived are left out when empty.
  EXPECT_TRUE(text.ends_with(R"("bagCount":1,"bagFee":0.15,"paymentMethod":null})")) << text;
}

TEST(SessionBillModel, ReadsBackEqualAndChargesReAdd) {
  for (SessionBillModel bill : {paidBill()}) {
    EXPECT_EQ(SessionBillModel::fromMap(StoredMap::parse(bill.toMap().dump())), bill);
  }
  // The sales file adds payer keys that the reader ignores.
  StoredMap body = paidBill().toMap();
  body["paidByUid"] = "uid_1";
  body["paidAt"] = "2024-05-01T20:01:00.000000Z";
  // A number among the order ids is read as its text, "7", and not refused, unlike a number in a
  // text field such as the item note.
  body["orderIds"] = StoredMap::parse(R"(["order_1", 7])");
  const SessionBillModel read = SessionBillModel::fromMap(body);
  EXPECT_EQ(read.orderIds, (std::vector<std::string>{"order_1", "7"}));
  // Worked out again from the bill's parts, in pence, and equal to the stored 17.97.
  EXPECT_EQ(read.charges().totalPence(), 1797);
  EXPECT_EQ(read.totalItems(), 3);
}

TEST(SessionBillModel, ReaderRefusals) {
  using Edit = std::function<void(StoredMap&)>;
  const auto set = [](const char* key, StoredMap value) -> Edit { return [=](StoredMap& b) { b[key] = value; }; };
  const auto erase = [](const char* key) -> Edit { return [=](StoredMap& b) { b.erase(key); }; };
  // Each case spoils the valid bill and expects the full message. A total of 17.98 is one penny
  // off and already refused. The case that only switches the bill to unpaid fails on cashReceived
  // although the payment method is still cash, so both the status and the method decide whether
  // cash may be there.
  const struct {
    Edit edit;
    const char* message;
  } cases[] = {
      {erase("items"), "missing items"},
      {set("orderIds", "order_1"), "missing orderIds"},
      {set("settlementStatus", "settled"), "unknown settlementStatus"},
      {set("paymentMethod", nullptr), "a paid bill with no payment method"},
      {set("id", ""), "blank id"},
      {set("sessionId", nullptr), "missing sessionId"},
      {[](StoredMap& b) { b["items"][0]["quantity"] = 2.0; }, "missing quantity"},
      {[](StoredMap& b) { b["items"][1].erase("lineTotal"); }, "missing lineTotal"},
      {set("closedAt", "2024-05-01"), "closedAt is not a UTC time"},
      {set("currencySymbol", " "), "blank currencySymbol"},
      {set("bagCount", "1"), "missing bagCount"},
      {set("total", 17.98), "total: stored 17.98 but subtotal, discountAmount, taxAmount, deliveryFee and bagFee re-add to 17.97"},
      {set("paymentMethod", "card"), "cashReceived on a payment not in cash"},
      {[](StoredMap& b) { b["settlementStatus"] = "unpaid"; }, "cashReceived on a payment not in cash"},
      {set("cashReceived", 0), "cashReceived is not an amount"},
  };
  for (const auto& c : cases) {
    StoredMap body = paidBill().toMap();
    c.edit(body);
    SCOPED_TRACE(body.dump());
    expectThrowsMessage<StoredFormatException>([&] { SessionBillModel::fromMap(body); }, c.message);
  }
  StoredMap body = paidBill().toMap();
  // An optional text may be null, but a number in it is a type error and not a missing field.
  body["items"][0]["note"] = 3;
  EXPECT_THROW(SessionBillModel::fromMap(body), StoredTypeException);
}
