/*
 * Fills OrderModel records in memory from a compact list of lines. submittedTableOrder copies an
 * OrderLine into an item for each entry, and selectedOption makes the choices a line can carry.
 * Ids are spelled from names and from the order's id, so equal input gives equal records, with no
 * clock, counter or random source involved.
 */
#pragma once

// Builders of order records shared by the sales tests and the ledger scenario tool.

#include "core/sales_domain/order_model.h"
#include "core/platform/instant.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::testing {

// Choice "Size" with answer "Large" gives ids "choice_Size" and "answer_Large", so the same words
// on two lines mean the same option.
inline SelectedOptionModel selectedOption(const std::string& choice, const std::string& answer, double priceDelta) {
  SelectedOptionModel option;
  option.groupId = "choice_" + choice;
  option.groupName = choice;
  option.optionId = "answer_" + answer;
  option.optionName = answer;
  option.priceDelta = priceDelta;
  return option;
}

struct OrderLine {
  std::string name;
  std::string category;
  std::int64_t quantity;
  double price;
  std::vector<SelectedOptionModel> options = {};
  std::string note = {};
};

// A submitted table order whose ticket waits to print, ready for attachOrder.
inline OrderModel submittedTableOrder(const std::string& id, const std::string& tableName, Instant at,
                                      const std::string& byUid, const std::string& byName,
                                      const std::vector<OrderLine>& lines) {
  OrderModel order;
  order.id = id;
  order.tableId = "table_" + tableName;
  order.tableName = tableName;
  order.status = OrderStatus::submitted;
  order.createdAt = at;
  order.submittedAt = at;
  order.printStatus = OrderPrintStatus::pending;
  order.printRequestedAt = at;
  order.createdByUid = byUid;
  order.createdByName = byName;
  int n = 0;
  for (const auto& line : lines) {
    OrderItemModel item;
    // Numbered from 1 within the order: "o1" gets "o1_item_1", "o1_item_2". A dish listed twice
    // therefore has two item ids but one menuItemId.
    item.id = id + "_item_" + std::to_string(++n);
    item.menuItemId = "menu_" + line.name;
    item.name = line.name;
    item.category = line.category;
    item.quantity = line.quantity;
    item.basePrice = line.price;
    item.selectedOptions = line.options;
    item.note = line.note;
    order.items.push_back(item);
  }
  return order;
}

}  // namespace quorvel::testing
