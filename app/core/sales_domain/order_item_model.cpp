/*
 * Reads, writes and prices one order line. fromMap hands each picked option to
 * SelectedOptionModel::fromMap, and toMap puts the same fields back. Prices are worked out in
 * whole pence by unitPencePriceFor, and totalPricePence multiplies that unit price by the
 * quantity.
 */
#include "core/sales_domain/order_item_model.h"

#include "core/format/money.h"
#include "core/sales_domain/stored_map_builder.h"

namespace quorvel {

OrderItemModel OrderItemModel::fromMap(const StoredMap& map) {
  // An empty array passes and gives a line with no options; a missing key or another kind of value
  // is refused. The loop below dereferences options, so refuse must not return.
  const StoredMap* options = stored_detail::find(map, "selectedOptions");
  if (options == nullptr || !options->is_array()) stored_detail::refuse("missing selectedOptions", options);
  OrderItemModel item;
  item.id = storedText(map, "id");
  item.menuItemId = storedText(map, "menuItemId");
  item.name = storedText(map, "name");
  item.category = storedText(map, "category");
  item.quantity = storedCount(map, "quantity");
  item.basePrice = storedNumber(map, "basePrice");
  for (const StoredMap& option : *options) {
    if (!option.is_object()) throw StoredTypeException("selectedOptions holds a value that is not a map", option);
    item.selectedOptions.push_back(SelectedOptionModel::fromMap(option));
  }
  item.note = storedText(map, "note");
  return item;
}

StoredMap OrderItemModel::toMap() const {
  StoredMap options = StoredMap::array();
  for (const SelectedOptionModel& option : selectedOptions) options.push_back(option.toMap());
  StoredMapBuilder map(8);
  map.add("id", id);
  map.add("menuItemId", menuItemId);
  map.add("name", name);
  map.add("category", category);
  map.add("quantity", quantity);
  map.add("basePrice", basePrice);
  map.add("selectedOptions", std::move(options));
  map.add("note", note);
  return map.take();
}

OrderItemModel OrderItemModel::copyWith(std::int64_t newQuantity) const {
  OrderItemModel copy = *this;
  copy.quantity = newQuantity;
  return copy;
}

// Converts to pence once, after the sum: 9.50 with changes of +1.25 and -0.50 gives 1025. Only the
// sum is floored, so 3.00 with -4.00 gives 0, not -100.
std::int64_t OrderItemModel::unitPencePriceFor(const std::vector<SelectedOptionModel>& options, double basePrice) {
  // Summed in place rather than gathered into a list: every line of every order shown comes here.
  __int128 micros = Money::micros(basePrice);
  for (const SelectedOptionModel& option : options) micros += Money::micros(option.priceDelta);
  const std::int64_t pence = Money::penceOfMicros(micros);
  return pence < 0 ? 0 : pence;
}

double OrderItemModel::unitPriceFor(const std::vector<SelectedOptionModel>& options, double basePrice) {
  return double(unitPencePriceFor(options, basePrice)) / 100.0;
}

// Three at 1025 pence give 3075. The product is formed in 128 bits so that it cannot wrap before
// checkedPence brings it back to 64.
std::int64_t OrderItemModel::totalPricePence() const {
  return Money::checkedPence(__int128(unitPricePence()) * quantity);
}

}  // namespace quorvel
