/*
 * Compares raw stored maps with the maps the models would write, and searches a raw dish map for a
 * choice id. Both comparisons end in holdsEveryKey, which looks up each written key and compares
 * values through the recursive sameStoredValue.
 */
#include "features/menu/data/stored_as_written.h"

#include "features/menu/models/menu_rules.h"

namespace quorvel {

// Values of an unexpected type are passed over: a "choiceIds" that isn't a list still leaves
// "choicePrices" to be checked.
bool dishMentionsChoice(const cloud::ValueMap& stored, const std::string& choiceId) {
  if (const cloud::Value* ids = stored.find("choiceIds"))
    if (const cloud::ValueArray* list = ids->arrayOrNull())
      for (const auto& id : *list)
        if (const std::string* text = id.textOrNull(); text && *text == choiceId) return true;
  if (const cloud::Value* prices = stored.find("choicePrices"))
    if (const cloud::ValueMap* map = prices->mapOrNull(); map && map->contains(choiceId)) return true;
  return false;
}

bool sameStoredValue(const cloud::Value& a, const cloud::Value& b) {
  if (a.isNumber() && b.isNumber()) {
    // Large integers that differ can become the same double, as 2^53 and 2^53 + 1 do, so two
    // integers are compared as integers.
    if (a.isInteger() && b.isInteger()) return a.asInteger() == b.asInteger();
    return a.asNumber() == b.asNumber();
  }
  if (const cloud::ValueMap* ma = a.mapOrNull()) {
    const cloud::ValueMap* mb = b.mapOrNull();
    // With equal sizes, finding each key of one map in the other proves the key sets are the same,
    // so no reverse pass is needed.
    if (!mb || ma->size() != mb->size()) return false;
    for (const auto& entry : *ma) {
      const cloud::Value* other = mb->find(entry.key);
      if (!other || !sameStoredValue(entry.value, *other)) return false;
    }
    return true;
  }
  if (const cloud::ValueArray* la = a.arrayOrNull()) {
    const cloud::ValueArray* lb = b.arrayOrNull();
    if (!lb || la->size() != lb->size()) return false;
    for (std::size_t i = 0; i < la->size(); ++i)
      if (!sameStoredValue((*la)[i], (*lb)[i])) return false;
    return true;
  }
  return a == b;
}

namespace {

bool holdsEveryKey(const cloud::ValueMap& stored, const cloud::ValueMap& written) {
  for (const auto& entry : written) {
    const cloud::Value* value = stored.find(entry.key);
    if (!value || !sameStoredValue(*value, entry.value)) return false;
  }
  return true;
}

}  // namespace

bool storedAsWritten(const std::optional<cloud::ValueMap>& stored, const MenuItemModel& dish) {
  return stored && holdsEveryKey(*stored, dish.toMap());
}

bool choiceStoredAsWritten(const std::optional<cloud::ValueMap>& stored, const MenuChoice& choice) {
  if (!stored) return false;
  // writeChoice puts the cleaned choice, so the raw one could differ from a save that did arrive.
  const cloud::ValueMap written = cleanChoice(choice).toMap();
  for (const auto& entry : *stored)
    if (entry.key != "linkedAt" && !written.contains(entry.key)) return false;
  return holdsEveryKey(*stored, written);
}

}  // namespace quorvel
