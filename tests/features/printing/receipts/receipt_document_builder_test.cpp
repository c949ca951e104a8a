/*
 * Checks receipts, final bills and test pages through the document's debug text, in which each
 * block is one line giving its kind, section, style and wording. A fixture supplies an order or
 * bill, the shared builder turns it into a document, and linesOf() splits the text. itemsPart()
 * and tailFrom() then cut out the stretch a test is about, so that a change elsewhere in the
 * receipt does not break it. Expected lines are compared in full, which also pins the order of
 * blocks, the gaps between them and the rounding of amounts.
 */
#include "features/printing/receipts/receipt_document_builder.h"

#include "core/data/business/business_settings.h"
#include "core/sales_domain/order_model.h"
#include "features/printing/receipts/sample_receipt_order.h"
#include "support/order_fixtures.h"
#include "support/receipt_fixtures.h"
#include "support/golden_file.h"
#include "support/test_paths.h"

#include <QFile>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace quorvel {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

const ReceiptDocumentBuilder builder;
// Built in local time, so the receipts print 7:45 PM whatever time zone the tests run in.
const Instant kAt = Instant::fromQDateTime(QDateTime(QDate(2026, 7, 29), QTime(19, 45), Qt::LocalTime));

std::vector<std::string> linesOf(const ReceiptDocument& document) {
  std::vector<std::string> lines;
  std::istringstream in(document.debugText());
  // A final newline does not add an empty last line, so end()[-1] is the last block.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines between the first two section dividers: the order's or the bill's items.
std::vector<std::string> itemsPart(const ReceiptDocument& document) {
  const auto lines = linesOf(document);
  std::vector<std::size_t> dividers;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The prefix holds the block kind and the section, so a divider counts in any style, while the
    // heavy rule under the total, "divider locked", does not.
    if (lines[i].rfind("divider divider", 0) == 0) dividers.push_back(i);
  }
  // An empty result makes the caller's comparison fail instead of reading past the end of the
  // dividers.
  if (dividers.size() < 2) return {};
  return {lines.begin() + std::ptrdiff_t(dividers[0] + 1), lines.begin() + std::ptrdiff_t(dividers[1])};
}

// Lines from the first one that starts with `from`, to the end.
std::vector<std::string> tailFrom(const ReceiptDocument& document, const std::string& from) {
  const auto lines = linesOf(document);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The text may stand anywhere in the line, which lets callers search for a label although the
    // line begins with its block kind and style.
    if (lines[i].find(from) != std::string::npos) return {lines.begin() + std::ptrdiff_t(i), lines.end()};
  }
  return {};
}

bool contains(const ReceiptDocument& document, const std::string& text) {
  return document.debugText().find(text) != std::string::npos;
}

// The order is placed at kAt by Dana, whose name comes back as the cashier in the payment block
// once an order is paid.
OrderModel tableOrder(const std::vector<testing::OrderLine>& lines, const std::string& tableName = "Table 4") {
  return testing::submittedTableOrder("order_1", tableName, kAt, "uid_dana", "Dana", lines);
}

// Starts from the table order and turns it into a paid one, so these receipts have a payment
// block. Customer name, phone, address and cash are left for the test to fill in.
OrderModel takeout(TakeoutType type) {
  OrderModel order = tableOrder({{"Soup", "", 1, 3.00}});
  order.tableId = "takeout";
  order.tableName = "";
  order.takeoutType = type;
  order.status = OrderStatus::paid;
  order.paymentMethod = PaymentMethod::card;
  return order;
}

ReceiptDocument orderReceipt(const OrderModel& order, const ReceiptLayoutSettings& layout = {},
                             bool training = false, double taxRate = 0) {
  BusinessSettings settings;
  settings.taxRate = taxRate;
  // The spaces around the name are deliberate input: the printed heading is trimmed. The tax rate
  // is a fraction, so 0.2 prints as 20%.
  return builder.buildOrderReceipt("  Spice House ", layout, order, settings, training);
}

// QUORVEL_WRITE_GOLDEN=1 rewrites the golden file from the builder; review the diff.
TEST(ReceiptDocumentBuilderTest, TheSampleOrderGivesItsTwentyNineBlocksAsTheGoldenFileShows) {
  const ReceiptDocument document = orderReceipt(sampleReceiptOrder());
  // Rewriting the golden file accepts whatever the builder gives, so the count is kept here as a
  // check that does not move with it.
  EXPECT_EQ(document.blocks.size(), 29u);
  testing::expectMatchesGolden(document.debugText(), QStringLiteral(QUORVEL_RECEIPT_TEST_DATA "/sample_order_receipt.txt"));
}

// Groups follow the first appearance of their category, and names are compared trimmed and without
// regard to case, so "  mains " joins "Mains" although Lassi stands between them. A heading has a
// gap of 10 above it unless it opens the list, lines within a group are 6 apart, and no gap
// separates a heading from its first line. Prices are line totals: 4 at 0.60 give 2.40.
TEST(ReceiptDocumentBuilderTest, LinesAreGroupedByCategoryUncategorisedFirst) {
  const std::vector<testing::OrderLine> lines = {
      {"Lamb Korma", "Mains", 1, 12.90}, {"Lassi", "Drinks", 2, 1.45}, {"Dal", "  mains ", 1, 6.00},
      {"Poppadom", "", 4, 0.60}};
  EXPECT_THAT(itemsPart(orderReceipt(tableOrder(lines))),
              ElementsAre("row items [24 bold] \"4 x Poppadom\" | \"2.40\"", "gap locked 10",
                          "text category [26 bold left] \"MAINS\"", "row items [24 bold] \"1 x Lamb Korma\" | \"12.90\"",
                          "gap locked 6", "row items [24 bold] \"1 x Dal\" | \"6.00\"", "gap locked 10",
                          "text category [26 bold left] \"DRINKS\"", "row items [24 bold] \"2 x Lassi\" | \"2.90\""));

  // No uncategorised line: no gap above the first heading.
  EXPECT_THAT(itemsPart(orderReceipt(tableOrder({lines[0], lines[1]}))),
              ElementsAre("text category [26 bold left] \"MAINS\"",
                          "row items [24 bold] \"1 x Lamb Korma\" | \"12.90\"", "gap locked 10",
                          "text category [26 bold left] \"DRINKS\"", "row items [24 bold] \"2 x Lassi\" | \"2.90\""));

  // Headings off: grouped order still, a gap of 6 before every line but the first.
  EXPECT_THAT(itemsPart(orderReceipt(tableOrder(lines), ReceiptLayoutSettings{}.copyWith({.showCategories = false}))),
              ElementsAre("row items [24 bold] \"4 x Poppadom\" | \"2.40\"", "gap locked 6",
                          "row items [24 bold] \"1 x Lamb Korma\" | \"12.90\"", "gap locked 6",
                          "row items [24 bold] \"1 x Dal\" | \"6.00\"", "gap locked 6",
                          "row items [24 bold] \"2 x Lassi\" | \"2.90\""));
}

// Cents are rounded before the quantity is applied: 10.00 - 1.50 + 1.01 = 9.51, and twice that is
// 19.02, whereas 9.505 doubled would print 19.01. As a double, 1.005 lies just below its decimal
// value, so plain two-decimal formatting would show 1.00 and the expected +1.01 needs rounding
// that allows for this. A free option still prints its +0.00.
TEST(ReceiptDocumentBuilderTest, OptionsShowTheirSignedPriceAndNotesPrintWhateverTheSwitchSays) {
  const std::vector<testing::OrderLine> lines = {
      {"Curry", "", 2, 10.00,
       {testing::selectedOption("Rice", "Pilau", 0), testing::selectedOption("Size", "Small", -1.5),
        testing::selectedOption("Extra", "Paneer", 1.005)},
       "  no nuts  "}};
  EXPECT_THAT(itemsPart(orderReceipt(tableOrder(lines))),
              ElementsAre("row items [24 bold] \"2 x Curry\" | \"19.02\"",
                          "row subOptions [20] indent 24 \"Pilau\" | \"+0.00\"",
                          "row subOptions [20] indent 24 \"Small\" | \"-1.50\"",
                          "row subOptions [20] indent 24 \"Paneer\" | \"+1.01\"",
                          "row subOptions [20] indent 24 \"* no nuts\" | \"\""));
  // Hiding the options changes only what is listed. Their prices stay in the line total, and the
  // kitchen note keeps its place under the item.
  EXPECT_THAT(itemsPart(orderReceipt(tableOrder(lines), ReceiptLayoutSettings{}.copyWith({.showSubOptions = false}))),
              ElementsAre("row items [24 bold] \"2 x Curry\" | \"19.02\"",
                          "row subOptions [20] indent 24 \"* no nuts\" | \"\""));
}

TEST(ReceiptDocumentBuilderTest, OrderHeaderAndCustomerBlock) {
  struct Case {
    const char* name;
    OrderModel order;
    std::vector<std::string> expected;  // the lines from the order header to the first divider
  };
  // A table name of blanks counts as no name, which gives the general DINE IN heading.
  OrderModel noTable = tableOrder({{"Soup", "", 1, 3.00}}, "  ");
  OrderModel located = tableOrder({{"Soup", "", 1, 3.00}}, " Table 4 ");
  // The location is printed centred straight under the table name, without the gap of 12 that sets
  // off a takeout customer.
  located.tableLocation = " Terrace ";
  OrderModel pickup = takeout(TakeoutType::pickup);
  OrderModel phoneOnly = takeout(TakeoutType::pickup);
  // A blank name is skipped rather than printed as an empty bold line, so the phone number becomes
  // the first line of the block.
  phoneOnly.customerName = "  ";
  phoneOnly.customerPhone = " 555 1234 ";
  OrderModel delivery = takeout(TakeoutType::delivery);
  delivery.customerName = " Robin Hale ";
  // The address is split at its commas, one line for each piece. The blank piece in the middle is
  // dropped and leaves no gap.
  delivery.deliveryAddress = "4 Mill Lane, , Eastbrook";
  const Case cases[] = {
      {"table order without a name", noTable, {"text orderHeader [32 bold center] \"DINE IN\""}},
      {"table with a location",
       located,
       {"text orderHeader [32 bold center] \"TABLE 4\"", "text customerBlock [24 center] \"Terrace\""}},
      {"pickup, nobody named", pickup, {"text orderHeader [32 bold center] \"PICKUP ORDER\""}},
      {"only a phone",
       phoneOnly,
       {"text orderHeader [32 bold center] \"PICKUP ORDER\"", "gap locked 12",
        "text customerBlock [24 left] \"555 1234\""}},
      {"delivery with a blank address piece",
       delivery,
       {"text orderHeader [32 bold center] \"DELIVERY ORDER\"", "gap locked 12",
        "text customerBlock [24 bold left] \"Robin Hale\"", "text customerBlock [24 left] \"4 Mill Lane\"",
        "text customerBlock [24 left] \"Eastbrook\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto lines = tailFrom(orderReceipt(c.order), "text orderHeader");
    // Cuts the tail at the first section divider. If none were found, the lines would stay whole
    // and the comparison would fail.
    lines.resize(std::find(lines.begin(), lines.end(), "divider divider dashed") - lines.begin());
    EXPECT_THAT(lines, ElementsAreArray(c.expected));
  }
  // Switched off, the customer block goes and the header stays.
  const ReceiptDocument hidden = orderReceipt(delivery, ReceiptLayoutSettings{}.copyWith({.showCustomerBlock = false}));
  // The name stands for the whole block here, while the heading comes from the takeout type and
  // does not depend on the switch.
  EXPECT_FALSE(contains(hidden, "Robin Hale"));
  EXPECT_TRUE(contains(hidden, "DELIVERY ORDER"));
}

TEST(ReceiptDocumentBuilderTest, HeaderNoteAndFooterKeepBlankLinesAsGaps) {
  const ReceiptLayoutSettings layout =
      ReceiptLayoutSettings{}.copyWith({.headerNote = " 12 High St \n  \n VAT 123 ", .footerMessage = "   \n  "});
  const auto lines = linesOf(orderReceipt(tableOrder({{"Soup", "", 1, 3.00}}), layout));
  EXPECT_THAT(std::vector<std::string>(lines.begin() + 1, lines.begin() + 4),
              ElementsAre("text headerNote [22 center] \"12 High St\"", "gap locked 12",
                          "text headerNote [22 center] \"VAT 123\""));
  EXPECT_EQ(lines.end()[-1], "text locked [18 center] \"Powered by Quorvel\"");
  // With nothing in the footer, the date line sits directly above the closing line, without even a
  // gap for the blanks.
  EXPECT_EQ(lines.end()[-2], "row dateLine [20] \"Placed\" | \"2026-07-29 7:45 PM\"") << "a footer of blanks adds nothing";
}

// The cash rows depend on the sign of cash minus total: 3.00 against 3.00 prints CHANGE 0.00, and
// 2.50 against 3.00 prints SHORT BY 0.50, so the amount shown is not negative. A card payment has
// neither row.
TEST(ReceiptDocumentBuilderTest, TotalsAndPaymentBlock) {
  struct Case {
    const char* name;
    PaymentMethod method;
    std::optional<double> cash;
    std::vector<std::string> expected;  // from the total row to the gap before the date line
  };
  const std::string total = "row totals [24 bold] \"TOTAL\" | \"3.00\"";
  const std::string doubled = "divider locked doubled heavy";
  const Case cases[] = {
      {"card", PaymentMethod::card, std::nullopt,
       {total, doubled, "gap locked 12", "row locked [24 bold] \"PAID\" | \"CARD\"",
        "row locked [20] \"Cashier\" | \"Dana\""}},
      {"exact cash", PaymentMethod::cash, 3.0,
       {total, doubled, "gap locked 12", "row locked [24 bold] \"PAID\" | \"CASH\"",
        "row locked [24] \"CASH RECEIVED\" | \"3.00\"", "row locked [24] \"CHANGE\" | \"0.00\"",
        "row locked [20] \"Cashier\" | \"Dana\""}},
      {"short cash", PaymentMethod::cash, 2.5,
       {total, doubled, "gap locked 12", "row locked [24 bold] \"PAID\" | \"CASH\"",
        "row locked [24] \"CASH RECEIVED\" | \"2.50\"", "row locked [24] \"SHORT BY\" | \"0.50\"",
        "row locked [20] \"Cashier\" | \"Dana\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OrderModel order = takeout(TakeoutType::pickup);
    order.paymentMethod = c.method;
    order.cashReceived = c.cash;
    // The quotes are part of the search: without them the text would also be found in SUBTOTAL
    // when a breakdown is printed.
    auto lines = tailFrom(orderReceipt(order), "\"TOTAL\"");
    // Drops the date and closing lines. Should the receipt be too short, the missing places become
    // empty strings and the comparison fails.
    lines.resize(c.expected.size());
    EXPECT_THAT(lines, ElementsAreArray(c.expected));
  }
  // A table order is never paid on its own; its breakdown is taxed at today's rate, and the
  // heavy doubled rule stays even with dividers switched off.
  OrderModel table = tableOrder({{"Soup", "", 2, 5.00}});
  // Two soups at 5.00 make 10.00, less 10% is 9.00, and 20% tax on that is 1.80. The bag fee of
  // 0.20 is the charge for both bags together and is added after tax, so the total is 9.00 + 1.80
  // + 0.20 = 11.00.
  table.discountPercent = 10;
  table.bagCount = 2;
  table.bagFee = 0.20;
  const ReceiptDocument receipt =
      orderReceipt(table, ReceiptLayoutSettings{}.copyWith({.dividerStyle = ReceiptDividerStyle::none}), false, 0.2);
  EXPECT_THAT(tailFrom(receipt, "SUBTOTAL"),
              ElementsAre("row totals [24] \"SUBTOTAL\" | \"10.00\"", "row totals [24] \"DISCOUNT (10%)\" | \"-1.00\"",
                          "row totals [24] \"TAX (20%)\" | \"1.80\"", "row totals [24] \"BAGS X2\" | \"0.20\"",
                          "row totals [24 bold] \"TOTAL\" | \"11.00\"", doubled, "gap locked 12",
                          "row dateLine [20] \"Placed\" | \"2026-07-29 7:45 PM\"",
                          "text locked [18 center] \"Powered by Quorvel\""));
  // A divider switched off remains in the document as a block of style none, so code that looks
  // for section boundaries still finds them.
  EXPECT_TRUE(contains(receipt, "divider divider none"));
}

TEST(ReceiptDocumentBuilderTest, OrderNoteAndTrainingMarkerEndTheTicket) {
  OrderModel order = tableOrder({{"Soup", "", 1, 3.00}});
  order.note = "  Birthday: bring candles ";
  // Without a submission time the date line still prints, with the same minute, taken from another
  // time the order carries.
  order.submittedAt.reset();
  const auto lines = tailFrom(orderReceipt(order, {}, true), "divider locked doubled heavy");
  // The order is unpaid, so the note follows the heavy rule directly. The training marker comes
  // after the date line, and the closing line stays last.
  EXPECT_THAT(lines, ElementsAre("divider locked doubled heavy", "gap locked 12",
                                 "text locked [20 italic left] \"Birthday: bring candles\"", "gap locked 12",
                                 "row dateLine [20] \"Placed\" | \"2026-07-29 7:45 PM\"", "gap locked 6",
                                 "text locked [20 bold center] \"TRAINING MODE - NOT A RECEIPT\"",
                                 "text locked [18 center] \"Powered by Quorvel\""));
}

TEST(ReceiptDocumentBuilderTest, NamesAreUpperCasedTheSameInEveryLocale) {
  // Both names are traps for upper-casing: the German letter grows into two, and a Turkish locale
  // would turn the first letter of istanbul into a dotted capital.
  OrderModel order = tableOrder({{"Soup", "straße", 1, 3.00}}, "istanbul");
  const ReceiptDocument receipt =
      builder.buildOrderReceipt("café ïle", {}, order, BusinessSettings{}, false);
  EXPECT_TRUE(contains(receipt, "\"CAFÉ ÏLE\""));
  EXPECT_TRUE(contains(receipt, "\"STRASSE\""));
  EXPECT_TRUE(contains(receipt, "\"ISTANBUL\""));
  // An empty name still prints its line.
  EXPECT_EQ(linesOf(builder.buildOrderReceipt(" ", {}, order, BusinessSettings{}, false)).front(),
            "text restaurantName [48 bold center] \"\"");
}

// A bill lists its items without category headings or gaps, and shows an option as plain text with
// a plus sign and no price. The amounts follow from the lines: 24.00 + 12.90 + 8.40 + 2.90 =
// 48.20, less 4.82 is 43.38, tax on that is 8.676 and prints as 8.68, which gives 52.06. Change
// from 60.00 is then 7.94. Items counts quantities, 2 + 1 + 3 + 2 = 8, and not rows.
TEST(ReceiptDocumentBuilderTest, FinalBill) {
  const SessionBillModel bill = testing::paidFinalBill();
  EXPECT_EQ(linesOf(builder.buildSessionReceipt(bill, "Spice House", {}, false)),
            (std::vector<std::string>{
                "text restaurantName [48 bold center] \"SPICE HOUSE\"",
                "text locked [28 bold center] \"FINAL BILL\"",
                "text locked [20 bold left] \"Table 4\"",
                "text locked [20 left] \"Window\"",
                "row locked [20] \"Session\" | \"session_1785350000000000\"",
                "row locked [20] \"Orders\" | \"2\"",
                "row locked [20] \"Items\" | \"8\"",
                "row dateLine [20] \"Date\" | \"2026-07-29 8:41 PM\"",
                "divider divider dashed",
                "row items [24 bold] \"2 x Chicken Tikka Masala\" | \"24.00\"",
                "text subOptions [20 left] \"+ Extra spicy\"",
                "row subOptions [20] indent 24 \"* No coriander\" | \"\"",
                "row items [24 bold] \"1 x Lamb Korma\" | \"12.90\"",
                "row items [24 bold] \"3 x Garlic Naan\" | \"8.40\"",
                "row items [24 bold] \"2 x Mango Lassi\" | \"2.90\"",
                "row subOptions [20] indent 24 \"* One without ice\" | \"\"",
                "divider divider dashed",
                "row totals [24] \"SUBTOTAL\" | \"48.20\"",
                "row totals [24] \"DISCOUNT (10%)\" | \"-4.82\"",
                "row totals [24] \"TAX (20%)\" | \"8.68\"",
                "row totals [24 bold] \"TOTAL\" | \"52.06\"",
                "divider locked doubled heavy",
                "gap locked 12",
                "row locked [24 bold] \"PAID\" | \"CASH\"",
                "row locked [24] \"CASH RECEIVED\" | \"60.00\"",
                "row locked [24] \"CHANGE\" | \"7.94\"",
                "row locked [20] \"Cashier\" | \"Dana\"",
                "gap locked 12",
                "text locked [20 center] \"Thank you\"",
                "text locked [18 center] \"Powered by Quorvel\"",
            }));

  // Unpaid, options hidden, no date line, training: no payment block, the note stays.
  SessionBillModel unpaid = bill;
  unpaid.settlementStatus = SessionBillSettlementStatus::unpaid;
  // A blank session id removes its row altogether, instead of printing a label with nothing beside
  // it.
  unpaid.sessionId = " ";
  const ReceiptDocument receipt = builder.buildSessionReceipt(
      unpaid, "Spice House", ReceiptLayoutSettings{}.copyWith({.showSubOptions = false, .showDateLine = false}), true);
  // The search is case-sensitive and covers the whole text, so neither the PAID row nor any other
  // mention of it may remain.
  EXPECT_FALSE(contains(receipt, "PAID"));
  EXPECT_FALSE(contains(receipt, "Extra spicy"));
  EXPECT_FALSE(contains(receipt, "Session"));
  EXPECT_FALSE(contains(receipt, "\"Date\""));
  // Hiding options does not hide the item's note, the same rule as for an order receipt.
  EXPECT_TRUE(contains(receipt, "* No coriander"));
  EXPECT_THAT(tailFrom(receipt, "Thank you"),
              ElementsAre("text locked [20 center] \"Thank you\"", "gap locked 6",
                          "text locked [20 bold center] \"TRAINING MODE - NOT A RECEIPT\"",
                          "text locked [18 center] \"Powered by Quorvel\""));
}

TEST(ReceiptDocumentBuilderTest, TestPage) {
  // Without a port the page prints 9100. An empty location becomes a dash, so its row stays, and
  // the address is shown exactly as given, leading space included.
  EXPECT_EQ(linesOf(builder.buildTestReceipt(std::string(" 192.168.1.50"), "", "Raw Network Socket", std::nullopt,
                                             "Kitchen")),
            (std::vector<std::string>{
                "text locked [32 bold center] \"QUORVEL TEST\"",
                "gap locked 12",
                "row locked [20] \"Printer\" | \"Kitchen\"",
                "row locked [20] \"Location\" | \"-\"",
                "row locked [20] \"Mode\" | \"Raw Network Socket\"",
                "row locked [20] \"IP\" | \" 192.168.1.50:9100\"",
                "divider divider dashed",
                "text locked [24 bold left] \"Bold text\"",
                "text locked [24 italic left] \"Italic text\"",
                "text locked [24 invert center] \"WHITE ON BLACK\"",
                "divider divider dashed",
                "text locked [20 center] \"If this prints clearly, the printer path is working.\"",
            }));
  const auto withPort = linesOf(builder.buildTestReceipt(std::string("10.0.0.9"), "Bar", "USB Cable", 9101, "Bar"));
  EXPECT_EQ(withPort[3], "row locked [20] \"Location\" | \"Bar\"");
  EXPECT_EQ(withPort[5], "row locked [20] \"IP\" | \"10.0.0.9:9101\"");
  // A missing address and a blank one are treated alike: the row is left out even though a port is
  // given.
  for (const auto& address : {std::optional<std::string>(), std::optional<std::string>("  ")}) {
    EXPECT_FALSE(contains(builder.buildTestReceipt(address, "Bar", "Windows Driver / System Printer", 9100, "Bar"),
                          "\"IP\""));
  }
}

}  // namespace
}  // namespace quorvel
