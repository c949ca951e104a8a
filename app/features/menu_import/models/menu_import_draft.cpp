/*
 * Turns the loosely typed map of a read menu into drafts, and a draft choice into a menu record.
 * MenuImportDraft::fromMap walks the categories, shared choices and items, and an item reads its
 * own choices through the same MenuImportChoiceDraft::fromMap as the shared ones. The draft
 * helpers at the top do the lenient part by giving a default for a missing or mistyped member, so
 * the fromMap functions need no error path. The copyWith functions leave the original untouched
 * and return an edited copy.
 */
#include "features/menu_import/models/menu_import_draft.h"

#include "core/data/firestore/value.h"
#include "features/menu/models/menu_choice.h"
#include "features/menu/models/menu_name_key.h"
#include "features/menu/models/menu_rules.h"
#include "core/format/money.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace quorvel {

namespace {

const cloud::Value* draftMember(const cloud::ValueMap& map, std::string_view key) { return map.find(key); }

// A missing member and one that isn't text both give an empty string, so callers can't tell them
// from an empty text.
std::string draftText(const cloud::ValueMap& map, std::string_view key) {
  const auto* value = draftMember(map, key);
  const auto* text = value ? value->textOrNull() : nullptr;
  return text ? trimmedName(*text) : std::string();
}

bool draftBool(const cloud::ValueMap& map, std::string_view key, bool fallback) {
  const auto* value = draftMember(map, key);
  return value && value->isBool() ? value->asBool() : fallback;
}

// A price outside the money range (or not finite) cannot be a price that was read: it reads as
// 0 rather than carrying an amount no later step can hold.
double draftMoney(const cloud::ValueMap& map, std::string_view key) {
  const auto* value = draftMember(map, key);
  if (!value || !value->isNumber()) return 0;
  const double amount = value->asNumber();
  // The limit is tested on the absolute value, so negative amounts within it pass; an answer may
  // lower the price.
  if (!std::isfinite(amount) || std::abs(amount) > Money::kLimit) return 0;
  return amount;
}

// Truncated toward zero and saturated: converting a real beyond the integer range is undefined.
std::int64_t draftInteger(const cloud::ValueMap& map, std::string_view key, std::int64_t fallback) {
  const auto* value = draftMember(map, key);
  if (!value || !value->isNumber()) return fallback;
  // Integers skip the way through double, which can't hold every integer above 2^53 exactly.
  if (value->isInteger()) return value->asInteger();
  const double real = value->asReal();
  if (std::isnan(real)) return fallback;
  constexpr double kTop = 9223372036854775808.0;  // 2^63, the first real above the range
  if (real >= kTop) return std::numeric_limits<std::int64_t>::max();
  // -2^63 is itself a valid integer, hence the strict comparison here against the >= at the top.
  // Within the range 2.9 gives 2 and -2.9 gives -2.
  if (real < -kTop) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(std::trunc(real));
}

// Returns a reference, either into the map or to the shared empty list, so the map must outlive
// its use.
const cloud::ValueArray& draftList(const cloud::ValueMap& map, std::string_view key) {
  static const cloud::ValueArray kNone;
  const auto* value = draftMember(map, key);
  const auto* list = value ? value->arrayOrNull() : nullptr;
  return list ? *list : kNone;
}

// Elements that aren't objects are skipped, so positions in the result may differ from those in
// the stored list. The element type comes from what `read` returns; the call inside decltype is
// not run.
template <class Read>
auto draftObjects(const cloud::ValueMap& map, std::string_view key, Read read) {
  std::vector<decltype(read(cloud::ValueMap()))> out;
  for (const auto& element : draftList(map, key))
    if (const auto* object = element.mapOrNull()) out.push_back(read(*object));
  return out;
}

std::string draftTextForm(const cloud::Value& value) {
  if (const auto* text = value.textOrNull()) return *text;
  if (value.isNull()) return "null";
  if (value.isBool()) return value.asBool() ? "true" : "false";
  if (value.isInteger()) return std::to_string(value.asInteger());
  if (value.isReal()) {
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value.asReal()).ptr;
    return std::string(buffer, end);
  }
  return value.describe();
}

std::vector<std::string> draftWarnings(const cloud::ValueMap& map) {
  std::vector<std::string> out;
  for (const auto& element : draftList(map, "warnings")) out.push_back(draftTextForm(element));
  return out;
}

}  // namespace

// An engaged member replaces the old value even when it is empty: an empty answers list clears the
// answers, while nullopt keeps them. `changes` is taken by value so its members can be moved out.
MenuImportChoiceDraft MenuImportChoiceDraft::copyWith(Changes changes) const {
  MenuImportChoiceDraft copy = *this;
  if (changes.name) copy.name = std::move(*changes.name);
  if (changes.answers) copy.answers = std::move(*changes.answers);
  if (changes.included) copy.included = *changes.included;
  if (changes.warnings) copy.warnings = std::move(*changes.warnings);
  return copy;
}

// Answer ids follow the position at the time of the call, so removing or reordering answers
// beforehand changes them. `included` and `warnings` have no place in the menu record and are not
// carried over.
MenuChoice MenuImportChoiceDraft::toChoice(const std::string& id) const {
  MenuChoice choice;
  choice.id = id;
  choice.name = name;
  choice.pick = pick;
  choice.upTo = upTo;
  choice.mustAsk = mustAsk;
  std::vector<ChoiceAnswer> built;
  built.reserve(answers.size());
  for (std::size_t at = 0; at < answers.size(); ++at)
    built.push_back({.id = id + "_answer_" + std::to_string(at),
                     .name = answers[at].name,
                     .priceDelta = answers[at].priceDelta,
                     .isDefault = answers[at].isDefault});
  choice.answers = std::move(built);
  return choice;
}

// Builds a MenuChoice first, so the menu's own namedAnswers and cleanChoice work on the imported
// data, and then copies the outcome into a draft. The answers' ids stay empty because toChoice
// makes them later.
MenuImportChoiceDraft MenuImportChoiceDraft::fromMap(const cloud::ValueMap& map) {
  const auto read = draftObjects(map, "options", [](const cloud::ValueMap& option) {
    return ChoiceAnswer{.id = {},
                        .name = draftText(option, "name"),
                        .priceDelta = draftMoney(option, "priceDelta"),
                        .isDefault = draftBool(option, "isDefault", false)};
  });
  const auto named = namedAnswers(read);
  const bool required = draftBool(map, "required", false);
  const auto minSelections = draftInteger(map, "minSelections", 0);
  const auto maxSelections = draftInteger(map, "maxSelections", 1);
  const auto* type = draftMember(map, "type");
  const bool multi = type && type->textOrNull() && *type->textOrNull() == "multiChoice";

  MenuChoice choice;
  choice.name = draftText(map, "name");
  // A choice marked required with minSelections 0 does not have to be asked; both members must
  // agree.
  choice.mustAsk = required && minSelections >= 1;
  // The limit is compared with the answers namedAnswers returned, not with the raw list. For a
  // multiChoice with 3 of them, a maxSelections of 1 gives one, 2 gives upTo 2, and 3 or more
  // gives any. A missing maxSelections counts as 1 and so gives one.
  if (!multi || maxSelections <= 1) {
    choice.pick = ChoicePick::one;
  } else if (maxSelections < std::int64_t(named.size())) {
    choice.pick = ChoicePick::upTo;
    choice.upTo = maxSelections;
  } else {
    choice.pick = ChoicePick::any;
  }
  choice.answers = named;
  // The draft is filled from the cleaned choice, so what cleanChoice changes also reaches the
  // review.
  const MenuChoice clean = cleanChoice(choice);

  MenuImportChoiceDraft draft;
  draft.name = clean.name;
  draft.pick = clean.pick;
  draft.upTo = clean.upTo;
  draft.mustAsk = clean.mustAsk;
  for (const auto& answer : clean.answers)
    draft.answers.push_back({.name = answer.name, .priceDelta = answer.priceDelta, .isDefault = answer.isDefault});
  return draft;
}

MenuImportCategoryDraft MenuImportCategoryDraft::copyWith(bool includedValue) const {
  return {.name = name, .included = includedValue};
}

MenuImportItemDraft MenuImportItemDraft::copyWith(Changes changes) const {
  MenuImportItemDraft copy = *this;
  if (changes.name) copy.name = std::move(*changes.name);
  if (changes.category) copy.category = std::move(*changes.category);
  if (changes.basePrice) copy.basePrice = *changes.basePrice;
  if (changes.included) copy.included = *changes.included;
  if (changes.warnings) copy.warnings = std::move(*changes.warnings);
  return copy;
}

// A dish whose availability wasn't read counts as available, and `included` keeps its default of
// true until the review or the matching changes it.
MenuImportItemDraft MenuImportItemDraft::fromMap(const cloud::ValueMap& map) {
  MenuImportItemDraft item;
  item.name = draftText(map, "name");
  item.category = draftText(map, "category");
  item.basePrice = draftMoney(map, "basePrice");
  item.description = draftText(map, "description");
  item.isAvailable = draftBool(map, "isAvailable", true);
  item.choices = draftObjects(map, "optionGroups", MenuImportChoiceDraft::fromMap);
  item.warnings = draftWarnings(map);
  return item;
}

// Categories, choices and items keep their stored order. A category object without a readable name
// stays in the list with an empty name.
MenuImportDraft MenuImportDraft::fromMap(const cloud::ValueMap& map) {
  MenuImportDraft draft;
  draft.categories = draftObjects(map, "categories", [](const cloud::ValueMap& category) {
    return MenuImportCategoryDraft{.name = draftText(category, "name"), .included = true};
  });
  draft.choices = draftObjects(map, "presetGroups", MenuImportChoiceDraft::fromMap);
  draft.items = draftObjects(map, "items", MenuImportItemDraft::fromMap);
  draft.warnings = draftWarnings(map);
  return draft;
}

}  // namespace quorvel
