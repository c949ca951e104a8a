/*
 * Lays out order receipts, final bills and printer test pages as lists of blocks. Each build
 * method fills one collector from top to bottom and moves the document out at the end, so the
 * order of calls is the order on paper. The collector borrows the caller's layout for the styles
 * the restaurant can set, while fixed wording mostly uses the constant styles. Orders and bills
 * share the steps for name, free text, totals, payment and ending; order lines are grouped by
 * category first.
 */
#include "features/printing/receipts/receipt_document_builder.h"

#include "core/format/bidi_isolate.h"
#include "core/data/business/business_settings.h"
#include "core/format/clock_format.h"
#include "core/sales_domain/breakdown_rows.h"
#include "core/sales_domain/cash_balance.h"
#include "core/format/money.h"
#include "core/sales_domain/order_model.h"
#include "core/sales_domain/session_bill_model.h"
#include "core/format/text_trim.h"

#include <QString>

#include <cstdlib>
#include <map>

namespace quorvel {

namespace {

// Unicode upper case, the same on every device whatever its locale.
std::string upper(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size())).toUpper().toStdString();
}

std::string lower(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size())).toLower().toStdString();
}

// Sums stay in whole pence until they are printed: 560 is divided to 5.6 just before formatting.
std::string moneyOfPence(std::int64_t pence) { return Money::text(double(pence) / 100.0); }

std::string timeText(Instant time) { return formatDateTime(time.toLocalDateTime()).toStdString(); }

// Collects the blocks of one document.
class Blocks {
 public:
  // The layout is not copied, so it must outlive this object. Without one, as on the test page,
  // businessName, breakdown, payment and lineNote must not be called, since they take styles from
  // it.
  explicit Blocks(const ReceiptLayoutSettings* layout = nullptr) : layout_(layout) {}

  void text(ReceiptSection section, std::string text, const ReceiptSectionStyle& style, bool forceBold = false,
            std::optional<ReceiptAlign> align = std::nullopt) {
    doc_.blocks.push_back(ReceiptTextBlock{section, std::move(text), style, forceBold, align});
  }
  void row(ReceiptSection section, std::string left, std::string right, const ReceiptSectionStyle& style,
           double indent = 0, bool forceBold = false) {
    doc_.blocks.push_back(ReceiptRowBlock{section, std::move(left), std::move(right), style, indent, forceBold});
  }
  void divider(ReceiptSection section, ReceiptDividerStyle style, bool heavy = false) {
    doc_.blocks.push_back(ReceiptDividerBlock{section, style, heavy});
  }
  void gap(double height) { doc_.blocks.push_back(ReceiptGapBlock{ReceiptSection::locked, height}); }

  // Unlike free text, a name of blanks still adds its block, with an empty text.
  void businessName(const std::string& name) {
    text(ReceiptSection::restaurantName, upper(trimTextView(name)), layout_->restaurantName);
  }

  // Blank lines inside the text keep their space; a text of blanks adds nothing.
  void freeText(const std::string& raw, const ReceiptSectionStyle& style, ReceiptSection section) {
    const std::string_view trimmed = trimTextView(raw);
    if (trimmed.empty()) return;
    // Each pass takes one line, and npos marks the last, which needs no newline after it.
    // "Hello\n\nBye" gives the text Hello, a gap of 12 dots and the text Bye.
    std::size_t start = 0;
    while (true) {
      const std::size_t end = trimmed.find('\n', start);
      const std::string piece = trimText(trimmed.substr(start, end == std::string_view::npos ? end : end - start));
      if (piece.empty()) {
        gap(12);
      } else {
        text(section, piece, style);
      }
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
  }

  // Rows keep the order breakdownRows gives them. The minus sign comes from the row's `negative`
  // flag and is put in front of the formatted amount.
  void breakdown(const ChargeBreakdown& charges, std::int64_t bagCount) {
    for (const BreakdownRow& r : breakdownRows(charges, bagCount)) {
      if (r.kind == BreakdownRowKind::total) {
        row(ReceiptSection::totals, upper(r.label), moneyOfPence(r.pence), layout_->totals, 0, true);
        // The total is always underlined twice, whatever the layout's divider style.
        divider(ReceiptSection::locked, ReceiptDividerStyle::doubled, true);
      } else {
        row(ReceiptSection::totals, upper(r.label), (r.negative ? "-" : "") + moneyOfPence(r.pence),
            layout_->totals);
      }
    }
  }

  // `totalPence` must be the total printed above, as the cash is weighed against it. With a total
  // of 1850, 20.00 received leaves 150 pence as CHANGE, and 15.00 received prints 350 pence as
  // SHORT BY.
  void payment(PaymentMethod method, std::optional<double> cashReceived, const std::optional<std::string>& name,
               std::int64_t totalPence) {
    gap(12);
    row(ReceiptSection::locked, "PAID", method == PaymentMethod::cash ? "CASH" : "CARD", layout_->totals, 0, true);
    // The presence of an amount brings these rows, not the method: a cash payment without one
    // prints just PAID and CASH.
    if (cashReceived) {
      row(ReceiptSection::locked, "CASH RECEIVED", Money::text(*cashReceived), layout_->totals);
      const CashBalance balance = cashBalanceOf(Money::pence(*cashReceived), totalPence);
      if (const auto* change = std::get_if<CashChange>(&balance)) {
        row(ReceiptSection::locked, "CHANGE", moneyOfPence(change->pence), layout_->totals);
      } else {
        // std::get throws on another alternative, so this branch relies on the balance being
        // either change or a shortfall.
        row(ReceiptSection::locked, "SHORT BY", moneyOfPence(std::get<CashShort>(balance).pence), layout_->totals);
      }
    }
    const std::string cashier = name ? trimText(*name) : std::string();
    if (!cashier.empty()) row(ReceiptSection::locked, "Cashier", cashier, receipt_styles::small);
  }

  // Must come after all other content, since a block added later would print below the closing
  // line.
  void ending(bool training) {
    if (training) {
      gap(6);
      text(ReceiptSection::locked, kTrainingMarkerText, receipt_styles::training);
    }
    text(ReceiptSection::locked, kLastLineText, receipt_styles::lastLine);
  }

  // A row with an empty right side is used because text blocks have no indent. The note is
  // isolated so that right-to-left words in it do not disturb the order of the marker before them.
  void lineNote(const std::string& note) {
    const std::string trimmed = trimText(note);
    if (!trimmed.empty()) row(ReceiptSection::subOptions, "* " + isolated(trimmed), "", layout_->subOptions, 24);
  }

  // Leaves the collector's document moved from, so this is the last call on it.
  ReceiptDocument take() { return std::move(doc_); }

 private:
  const ReceiptLayoutSettings* layout_;
  ReceiptDocument doc_;
};

// Delivery and pickup win over the table, so a table name on such an order is not printed here.
std::string orderHeaderText(const OrderModel& order) {
  if (order.takeoutType == TakeoutType::delivery) return "Delivery Order";
  if (order.takeoutType == TakeoutType::pickup) return "Pickup Order";
  const std::string table = trimText(order.tableName);
  return table.empty() ? "Dine In" : table;
}

std::string trimmedOrEmpty(const std::optional<std::string>& text) { return text ? trimText(*text) : std::string(); }

// Without a takeout type this is just the table's location, centred whatever the style says. With
// one it is the name in bold, the address and the phone, each left out when blank; if all three
// are blank, the gap is left out too.
void customerBlock(Blocks& out, const OrderModel& order, const ReceiptSectionStyle& style) {
  constexpr ReceiptSection section = ReceiptSection::customerBlock;
  if (!order.takeoutType) {
    const std::string location = trimText(order.tableLocation);
    if (!location.empty()) out.text(section, location, style, false, ReceiptAlign::center);
    return;
  }
  const std::string name = trimmedOrEmpty(order.customerName);
  const std::string address = trimmedOrEmpty(order.deliveryAddress);
  const std::string phone = trimmedOrEmpty(order.customerPhone);
  if (name.empty() && address.empty() && phone.empty()) return;
  out.gap(12);
  if (!name.empty()) out.text(section, name, style, true);
  std::size_t start = 0;
  // Prints one line per part between commas and skips blank parts: "A, , B" gives A and B. The
  // address does not change in the loop, so the condition only keeps an empty one out, and the
  // break after the last part ends it.
  while (!address.empty()) {
    const std::size_t comma = address.find(',', start);
    const std::string piece =
        trimText(std::string_view(address).substr(start, comma == std::string::npos ? comma : comma - start));
    if (!piece.empty()) out.text(section, piece, style);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (!phone.empty()) out.text(section, phone, style);
}

// Lines grouped by category, compared trimmed and in lower case: the uncategorised group first,
// the others in the order their first line stands on the order.
struct ItemGroup {
  // Trimmed, in the spelling of the group's first line; this is what the heading prints.
  std::string category;
  // Point into the order's own list, which must stay alive and unchanged while the groups are in
  // use.
  std::vector<const OrderItemModel*> items;
};

std::vector<ItemGroup> groupByCategory(const std::vector<OrderItemModel>& items) {
  std::vector<ItemGroup> groups;
  std::map<std::string, std::size_t> indexByKey;
  groups.push_back(ItemGroup{});  // the uncategorised group
  for (const auto& item : items) {
    const std::string category = trimText(item.category);
    if (category.empty()) {
      groups.front().items.push_back(&item);
      continue;
    }
    // The size before the push is the index the new group will get; index 0 is taken by the
    // uncategorised group. Lines with "Starters", "" and "starters " put the first and third in
    // group 1, headed Starters, and the second in group 0.
    const auto [it, added] = indexByKey.try_emplace(lower(category), groups.size());
    if (added) groups.push_back(ItemGroup{category, {}});
    groups[it->second].items.push_back(&item);
  }
  return groups;
}

// Rounds before choosing the sign, so a small negative delta that rounds to zero gets a plus
// (minus zero passes >= 0 too). std::abs keeps the number's own minus out of the text, which would
// double the sign.
std::string optionAmount(double priceDelta) {
  const double rounded = Money::round(priceDelta);
  return (rounded >= 0 ? "+" : "-") + Money::text(std::abs(rounded));
}

}  // namespace

ReceiptDocument ReceiptDocumentBuilder::buildOrderReceipt(const std::string& businessName,
                                                          const ReceiptLayoutSettings& layout,
                                                          const OrderModel& order, const BusinessSettings& settings,
                                                          bool training) const {
  Blocks out(&layout);
  out.businessName(businessName);
  out.freeText(layout.headerNote, layout.headerNoteStyle, ReceiptSection::headerNote);
  out.text(ReceiptSection::orderHeader, upper(orderHeaderText(order)), layout.orderHeader);
  if (layout.showCustomerBlock) customerBlock(out, order, layout.customerBlock);
  out.divider(ReceiptSection::divider, layout.dividerStyle);

  // `anyLine` and `headed` choose the space above: none before the first line, 10 dots before a
  // later heading, none between a heading and its first item, and 6 between other items.
  bool anyLine = false;
  for (const ItemGroup& group : groupByCategory(order.items)) {
    // The uncategorised group exists even when no line belongs to it.
    if (group.items.empty()) continue;
    bool headed = false;
    if (layout.showCategories && !group.category.empty()) {
      if (anyLine) out.gap(10);
      out.text(ReceiptSection::category, upper(group.category), layout.category);
      headed = true;
    }
    for (const OrderItemModel* item : group.items) {
      if (anyLine && !headed) out.gap(6);
      headed = false;
      anyLine = true;
      // One factor is widened to 128 bits before multiplying, so a huge product reaches
      // checkedPence whole instead of overflowing. Two at 280 pence give 560. The selected options
      // go into the unit price whether or not their rows are printed.
      const std::int64_t linePence = Money::checkedPence(
          __int128(item->quantity) * OrderItemModel::unitPencePriceFor(item->selectedOptions, item->basePrice));
      out.row(ReceiptSection::items, std::to_string(item->quantity) + " x " + isolated(item->name), moneyOfPence(linePence),
              layout.items);
      if (layout.showSubOptions) {
        for (const auto& option : item->selectedOptions) {
          // The amount is the option's delta as stored, not multiplied by the quantity: two items
          // with a delta of 0.50 still show it once as 0.50.
          out.row(ReceiptSection::subOptions, option.optionName, optionAmount(option.priceDelta), layout.subOptions,
                  24);
        }
      }
      // Outside the check above, so a note prints even when the layout hides the options.
      out.lineNote(item->note);
    }
  }
  out.divider(ReceiptSection::divider, layout.dividerStyle);

  // Worked out once and used for both the totals and the payment, so change is counted against the
  // total on the paper.
  const ChargeBreakdown charges = order.chargesFor(settings.taxRate);
  out.breakdown(charges, order.bagCount);
  // The method is optional and dereferenced below, so a paid order without one prints no payment
  // rows.
  if (order.status == OrderStatus::paid && order.paymentMethod) {
    out.payment(*order.paymentMethod, order.cashReceived, order.createdByName, charges.totalPence());
  }
  const std::string note = trimText(order.note);
  if (!note.empty()) {
    out.gap(12);
    out.text(ReceiptSection::locked, note, receipt_styles::note);
  }
  out.gap(12);
  if (layout.showDateLine) {
    // The time of submission is preferred; an order without one shows when it was created.
    out.row(ReceiptSection::dateLine, "Placed", timeText(order.submittedAt.value_or(order.createdAt)),
            receipt_styles::small);
  }
  out.freeText(layout.footerMessage, layout.footerMessageStyle, ReceiptSection::footerMessage);
  out.ending(training);
  return out.take();
}

ReceiptDocument ReceiptDocumentBuilder::buildSessionReceipt(const SessionBillModel& bill,
                                                            const std::string& businessName,
                                                            const ReceiptLayoutSettings& layout,
                                                            bool training) const {
  Blocks out(&layout);
  out.businessName(businessName);
  out.freeText(layout.headerNote, layout.headerNoteStyle, ReceiptSection::headerNote);
  out.text(ReceiptSection::locked, "FINAL BILL", receipt_styles::billTitle);
  // A blank table, location or session is left out rather than printed as an empty row.
  if (const std::string table = trimText(bill.tableName); !table.empty()) {
    out.text(ReceiptSection::locked, table, receipt_styles::small, true);
  }
  if (const std::string location = trimText(bill.tableLocation); !location.empty()) {
    out.text(ReceiptSection::locked, location, receipt_styles::small);
  }
  if (const std::string session = trimText(bill.sessionId); !session.empty()) {
    out.row(ReceiptSection::locked, "Session", session, receipt_styles::small);
  }
  out.row(ReceiptSection::locked, "Orders", std::to_string(bill.orderIds.size()), receipt_styles::small);
  out.row(ReceiptSection::locked, "Items", std::to_string(bill.totalItems()), receipt_styles::small);
  if (layout.showDateLine) {
    out.row(ReceiptSection::dateLine, "Date", timeText(bill.closedAt), receipt_styles::small);
  }
  out.divider(ReceiptSection::divider, layout.dividerStyle);
  // Bill lines carry a finished total and one summary of their options, so there is no multiplying
  // or grouping here, and they print in the bill's own order.
  for (const auto& line : bill.items) {
    out.row(ReceiptSection::items, std::to_string(line.quantity) + " x " + isolated(line.name), Money::text(line.lineTotal),
            layout.items);
    if (layout.showSubOptions) {
      const std::string summary = trimmedOrEmpty(line.optionsSummary);
      if (!summary.empty()) out.text(ReceiptSection::subOptions, "+ " + isolated(summary), layout.subOptions);
    }
    out.lineNote(line.note.value_or(""));
  }
  out.divider(ReceiptSection::divider, layout.dividerStyle);
  // The bill needs no settings for its charges, unlike an order, which is given the tax rate.
  const ChargeBreakdown charges = bill.charges();
  out.breakdown(charges, bill.bagCount);
  if (bill.settlementStatus == SessionBillSettlementStatus::paid && bill.paymentMethod) {
    out.payment(*bill.paymentMethod, bill.cashReceived, bill.paidByName, charges.totalPence());
  }
  out.gap(12);
  out.freeText(layout.footerMessage, layout.footerMessageStyle, ReceiptSection::footerMessage);
  out.text(ReceiptSection::locked, "Thank you", receipt_styles::closing);
  out.ending(training);
  return out.take();
}

ReceiptDocument ReceiptDocumentBuilder::buildTestReceipt(const std::optional<std::string>& address,
                                                         const std::string& location, const std::string& mode,
                                                         std::optional<int> port,
                                                         const std::string& printerName) const {
  // Made without a layout, so each call below passes its own style.
  Blocks out;
  constexpr ReceiptSection locked = ReceiptSection::locked;
  out.text(locked, "QUORVEL TEST", receipt_styles::testTitle);
  out.gap(12);
  out.row(locked, "Printer", printerName, receipt_styles::small);
  out.row(locked, "Location", location.empty() ? "-" : location, receipt_styles::small);
  out.row(locked, "Mode", mode, receipt_styles::small);
  // A missing or blank address drops the whole row, even if a port is given; an address without a
  // port is shown with 9100.
  if (address && !isBlankText(*address)) {
    out.row(locked, "IP", *address + ":" + std::to_string(port.value_or(9100)), receipt_styles::small);
  }
  out.divider(ReceiptSection::divider, ReceiptDividerStyle::dashed);
  // One line each for bold, italic and inverted print, so a style the printer does not render can
  // be seen on the page.
  out.text(locked, "Bold text", receipt_styles::testBold);
  out.text(locked, "Italic text", receipt_styles::testItalic);
  out.text(locked, "WHITE ON BLACK", receipt_styles::testInverted);
  out.divider(ReceiptSection::divider, ReceiptDividerStyle::dashed);
  out.text(locked, "If this prints clearly, the printer path is working.", receipt_styles::closing);
  return out.take();
}

}  // namespace quorvel
