/*
 * Each change to a draft order is worked out on a copy and returned, so the order passed in stays
 * as it was. Adding a dish looks for a line to merge with by dish id, option keys and trimmed
 * note; the later steps find a line by its id alone. Comparing a sent order with the current one
 * also goes by line id, so a line has to keep its id while its quantity changes.
 */
#include "features/orders/models/order_draft.h"

#include "core/format/text_trim.h"
#include "core/platform/clock.h"
#include "core/platform/clock_ids.h"
#include "core/format/money.h"

#include <algorithm>
#include <map>

namespace quorvel {
namespace {

std::string sealedOptionKey(const SelectedOptionModel& option) {
  static const std::string separator = "0000";
  return option.groupId + separator + option.groupName + separator + option.optionId + separator + option.optionName +
         separator + std::to_string(Money::pence(option.priceDelta));
}

// Sorting takes the order of picking out of the comparison, while repeats stay in the list: A, A,
// B and A, B, B sort to different lists and so do not match.
std::vector<std::string> sortedOptionKeys(const std::vector<SelectedOptionModel>& options) {
  std::vector<std::string> keys;
  keys.reserve(options.size());
  for (const auto& option : options) keys.push_back(sealedOptionKey(option));
  std::sort(keys.begin(), keys.end());
  return keys;
}

}  // namespace

OrderModel newDraftOrder(const std::string& tableId) {
  OrderModel draft;
  draft.id = nextClockId("order_");
  draft.tableId = tableId;
  draft.status = OrderStatus::draft;
  draft.createdAt = Clock::current().now();
  draft.printStatus = OrderPrintStatus::none;
  return draft;
}

bool sameSelectedOptions(const std::vector<SelectedOptionModel>& a, const std::vector<SelectedOptionModel>& b) {
  // Lists of different length can't match, so no keys are built for them.
  if (a.size() != b.size()) return false;
  return sortedOptionKeys(a) == sortedOptionKeys(b);
}

OrderModel draftWithDish(const OrderModel& draft, const DraftDish& dish, const std::string& category,
                         const std::vector<SelectedOptionModel>& selectedOptions, const std::string& note) {
  OrderModel next = draft;
  const std::string noteKey = trimText(note);
  for (auto& line : next.items.edit()) {
    if (line.menuItemId == dish.id && sameSelectedOptions(line.selectedOptions, selectedOptions) &&
        trimText(line.note) == noteKey) {
      // Only the first matching line goes up, and it keeps the note it already had; the new note
      // was needed just for the match.
      line = line.copyWith(line.quantity + 1);
      return next;
    }
  }
  OrderItemModel line;
  line.id = nextClockId("order_item_");
  line.menuItemId = dish.id;
  line.name = dish.name;
  line.category = category;
  line.quantity = 1;
  line.basePrice = dish.basePrice;
  line.selectedOptions = selectedOptions;
  line.note = note;
  next.items.push_back(std::move(line));
  return next;
}

OrderModel draftWithMore(const OrderModel& draft, const std::string& lineId) {
  OrderModel next = draft;
  for (auto& line : next.items.edit())
    if (line.id == lineId) line = line.copyWith(line.quantity + 1);
  return next;
}

OrderModel draftWithLess(const OrderModel& draft, const std::string& lineId) {
  OrderModel next = draft;
  next.items.clear();
  // The list is built again in the old order: a line of 3 comes back as 2, and a line of 1 is left
  // out.
  for (const auto& line : draft.items) {
    if (line.id != lineId) {
      next.items.push_back(line);
    } else if (line.quantity >= 2) {
      next.items.push_back(line.copyWith(line.quantity - 1));
    }
  }
  return next;
}

OrderModel draftWithout(const OrderModel& draft, const std::string& lineId) {
  OrderModel next = draft;
  std::erase_if(next.items.edit(), [&](const OrderItemModel& line) { return line.id == lineId; });
  return next;
}

std::vector<OrderItemModel> linesAddedSince(const OrderModel& sent, const OrderModel& now) {
  std::map<std::string, std::int64_t> sentQuantities;
  // Quantities are summed, so an id that occurs twice in the sent order counts with its total.
  for (const auto& line : sent.items) sentQuantities[line.id] += line.quantity;
  std::vector<OrderItemModel> added;
  for (const auto& line : now.items) {
    const auto found = sentQuantities.find(line.id);
    if (found == sentQuantities.end()) {
      added.push_back(line);
      continue;
    }
    if (line.quantity > found->second) {
      // With 2 sent and 5 now, the extra line has quantity 3. It gets its own id because the old
      // one already belongs to the line that was sent.
      OrderItemModel extra = line.copyWith(line.quantity - found->second);
      extra.id = nextClockId("order_item_");
      added.push_back(std::move(extra));
    }
  }
  return added;
}

}  // namespace quorvel
