#pragma once

// The draft order staff build on the ordering screen, as pure steps over an OrderModel: the
// notifier holds the draft and applies these.

#include "core/sales_domain/order_model.h"
#include "core/sales_domain/selected_option_model.h"

#include <set>
#include <string>
#include <vector>

namespace quorvel {

// A new draft for the table (may be empty): a clock id, created now, nothing else.
OrderModel newDraftOrder(const std::string& tableId);

// Same answers in any order; repeats count; price changes compared in whole pence.
bool sameSelectedOptions(const std::vector<SelectedOptionModel>& a, const std::vector<SelectedOptionModel>& b);

// What addMenuItem needs of a dish.
struct DraftDish {
  std::string id;
  std::string name;
  double basePrice = 0;
};

// One more of the dish: the line with the same dish, answers and trimmed note gets quantity + 1;
// otherwise a new line (clock id, note as given) is appended.
OrderModel draftWithDish(const OrderModel& draft, const DraftDish& dish, const std::string& category,
                         const std::vector<SelectedOptionModel>& selectedOptions, const std::string& note);
OrderModel draftWithMore(const OrderModel& draft, const std::string& lineId);
// Quantity 2 or more goes down by one; a line below 2 is removed.
OrderModel draftWithLess(const OrderModel& draft, const std::string& lineId);
OrderModel draftWithout(const OrderModel& draft, const std::string& lineId);

// What was added to the draft while `sent` was being stored: lines whose ids were not sent, and
// for a sent line whose quantity went up, a new line (clock id) of the extra quantity. Lines
// lowered or removed meanwhile add nothing: they were stored as sent.
std::vector<OrderItemModel> linesAddedSince(const OrderModel& sent, const OrderModel& now);

}  // namespace quorvel
