#pragma once

#include "core/sales_domain/selected_option_model.h"
#include "core/sales_domain/stored_fields.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {

// One order line: a dish with its picked answers, a quantity and a note.
struct OrderItemModel {
  std::string id;  // "order_item_" + microseconds
  std::string menuItemId;
  std::string name;      // the dish name when ordered
  std::string category;  // the menu section when ordered
  std::int64_t quantity = 0;
  double basePrice = 0;
  std::vector<SelectedOptionModel> selectedOptions;  // in the order chosen
  std::string note;

  static OrderItemModel fromMap(const StoredMap& map);
  StoredMap toMap() const;

  OrderItemModel copyWith(std::int64_t newQuantity) const;

  // Whole pence of the base price plus every price change; never below 0.
  static std::int64_t unitPencePriceFor(const std::vector<SelectedOptionModel>& options, double basePrice);
  static double unitPriceFor(const std::vector<SelectedOptionModel>& options, double basePrice);

  std::int64_t unitPricePence() const { return unitPencePriceFor(selectedOptions, basePrice); }
  std::int64_t totalPricePence() const;
  double totalPrice() const { return double(totalPricePence()) / 100.0; }

  bool operator==(const OrderItemModel&) const = default;
};

}  // namespace quorvel
