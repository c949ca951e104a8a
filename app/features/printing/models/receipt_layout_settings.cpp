/*
 * Reads, writes and edits the receipt layout as a cloud map. fromMap never rejects a layout over a
 * bad entry: small helpers read one key each and supply a default when the value can't be used,
 * and section styles are handed on to ReceiptSectionStyle with their own fallback. toMap writes
 * all the keys back, so a partly filled document becomes complete once it has been read and
 * written again.
 */
#include "features/printing/models/receipt_layout_settings.h"

#include "core/data/firestore/value.h"

namespace quorvel {

namespace {

// find gives null for an absent key, and fromMap of the style then returns the whole fallback.
ReceiptSectionStyle styleOf(const cloud::ValueMap& map, std::string_view key, const ReceiptSectionStyle& fallback) {
  return ReceiptSectionStyle::fromMap(map.find(key), fallback);
}

// Empty is also the default of both texts read this way, the header note and the footer message.
std::string textOf(const cloud::ValueMap& map, std::string_view key) {
  const cloud::Value* value = map.find(key);
  return value && value->isText() ? value->asText() : std::string();
}

// Only a stored boolean false turns a part off; a missing flag, or a text such as "false", leaves
// it on. The true here repeats the defaults of the four show flags in the struct, so a changed
// default must be changed here too.
bool flagOf(const cloud::ValueMap& map, std::string_view key) {
  const cloud::Value* value = map.find(key);
  return value && value->isBool() ? value->asBool() : true;
}

}  // namespace

// Built from the struct's member initialisers on the first call and kept until the program ends,
// so callers may hold the reference. C++ guarantees that concurrent first calls build it once.
const ReceiptLayoutSettings& ReceiptLayoutSettings::defaults() {
  static const ReceiptLayoutSettings layout;
  return layout;
}

ReceiptLayoutSettings ReceiptLayoutSettings::fromMap(const cloud::ValueMap* map) {
  const ReceiptLayoutSettings& d = defaults();
  if (!map) return d;
  ReceiptLayoutSettings layout;
  // Each section gets its own default as fallback, so a restaurant name stored without a size
  // stays at 48 while the totals stay at 24.
  layout.restaurantName = styleOf(*map, "restaurantName", d.restaurantName);
  layout.headerNote = textOf(*map, "headerNote");
  layout.headerNoteStyle = styleOf(*map, "headerNoteStyle", d.headerNoteStyle);
  layout.orderHeader = styleOf(*map, "orderHeader", d.orderHeader);
  layout.customerBlock = styleOf(*map, "customerBlock", d.customerBlock);
  layout.showCustomerBlock = flagOf(*map, "showCustomerBlock");
  layout.category = styleOf(*map, "category", d.category);
  layout.showCategories = flagOf(*map, "showCategories");
  layout.items = styleOf(*map, "items", d.items);
  layout.subOptions = styleOf(*map, "subOptions", d.subOptions);
  layout.showSubOptions = flagOf(*map, "showSubOptions");
  layout.totals = styleOf(*map, "totals", d.totals);
  layout.showDateLine = flagOf(*map, "showDateLine");
  layout.footerMessage = textOf(*map, "footerMessage");
  layout.footerMessageStyle = styleOf(*map, "footerMessageStyle", d.footerMessageStyle);
  layout.dividerStyle = ReceiptDividerStyle::dashed;
  // An unknown name keeps the dashed line: "doubled" is accepted, "double" is not.
  if (const cloud::Value* divider = map->find("dividerStyle"); divider && divider->isText()) {
    if (auto parsed = enumByName<ReceiptDividerStyle>(divider->asText())) layout.dividerStyle = *parsed;
  }
  return layout;
}

cloud::ValueMap ReceiptLayoutSettings::toMap() const {
  return cloud::ValueMap{
      {"restaurantName", cloud::Value(restaurantName.toMap())},
      {"headerNote", cloud::Value(headerNote)},
      {"headerNoteStyle", cloud::Value(headerNoteStyle.toMap())},
      {"orderHeader", cloud::Value(orderHeader.toMap())},
      {"customerBlock", cloud::Value(customerBlock.toMap())},
      {"showCustomerBlock", cloud::Value(showCustomerBlock)},
      {"category", cloud::Value(category.toMap())},
      {"showCategories", cloud::Value(showCategories)},
      {"items", cloud::Value(items.toMap())},
      {"subOptions", cloud::Value(subOptions.toMap())},
      {"showSubOptions", cloud::Value(showSubOptions)},
      {"totals", cloud::Value(totals.toMap())},
      {"showDateLine", cloud::Value(showDateLine)},
      {"footerMessage", cloud::Value(footerMessage)},
      {"footerMessageStyle", cloud::Value(footerMessageStyle.toMap())},
      {"dividerStyle", cloud::Value(enumName(dividerStyle))},
  };
}

// An empty text is a given value and clears a note, whereas an unset one keeps it.
ReceiptLayoutSettings ReceiptLayoutSettings::copyWith(const Changes& c) const {
  ReceiptLayoutSettings layout = *this;
  if (c.restaurantName) layout.restaurantName = *c.restaurantName;
  if (c.headerNote) layout.headerNote = *c.headerNote;
  if (c.headerNoteStyle) layout.headerNoteStyle = *c.headerNoteStyle;
  if (c.orderHeader) layout.orderHeader = *c.orderHeader;
  if (c.customerBlock) layout.customerBlock = *c.customerBlock;
  if (c.showCustomerBlock) layout.showCustomerBlock = *c.showCustomerBlock;
  if (c.category) layout.category = *c.category;
  if (c.showCategories) layout.showCategories = *c.showCategories;
  if (c.items) layout.items = *c.items;
  if (c.subOptions) layout.subOptions = *c.subOptions;
  if (c.showSubOptions) layout.showSubOptions = *c.showSubOptions;
  if (c.totals) layout.totals = *c.totals;
  if (c.showDateLine) layout.showDateLine = *c.showDateLine;
  if (c.footerMessage) layout.footerMessage = *c.footerMessage;
  if (c.footerMessageStyle) layout.footerMessageStyle = *c.footerMessageStyle;
  if (c.dividerStyle) layout.dividerStyle = *c.dividerStyle;
  return layout;
}

}  // namespace quorvel
