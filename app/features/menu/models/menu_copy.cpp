/*
 * Rebuilds a deleted menu from its copy document and the chunks stored with it. MenuCopy::fromDocs
 * reads the summary and counts first, then the numbered chunks with their choices and dishes,
 * compares the totals, and reads the categories from the catalog last. Any failure leaves by
 * exception, so a caller never gets half a menu. copyEntriesOf reads each list, handing its
 * entries to the model's own fromMap.
 */
#include "features/menu/models/menu_copy.h"

#include "core/errors/error_types.h"
#include "core/errors/exceptions.h"

#include <cmath>

namespace quorvel {
namespace {

std::int64_t copyCountOf(const cloud::ValueMap& data, const std::string& key) {
  const cloud::Value* value = data.find(key);
  if (!value) throw MissingFieldException(key);
  // Whole numbers are taken as they are; a real one loses its fraction, so 12.0 and 12.9 both give
  // 12. NaN and infinity are refused since they have no integer value to convert to.
  if (value->isInteger()) return value->asInteger();
  if (!value->isReal() || !std::isfinite(value->asReal())) throw MissingFieldException(key, "not a number");
  return std::int64_t(std::trunc(value->asReal()));
}

// The list's maps, each read strictly.
template <class T>
std::vector<T> copyEntriesOf(const cloud::ValueMap& chunk, const std::string& key, const std::string& missing,
                             T (*read)(const cloud::ValueMap&)) {
  const cloud::Value* value = chunk.find(key);
  // An absent key and a value that isn't a list fail alike, with the caller's text as the message.
  // An empty list is accepted and gives no entries.
  const cloud::ValueArray* list = value ? value->arrayOrNull() : nullptr;
  if (!list) throw FormatException(missing);
  std::vector<T> entries;
  entries.reserve(list->size());
  for (const auto& element : *list) {
    const cloud::ValueMap* map = element.mapOrNull();
    if (!map) throw FormatException(missing + ": an entry is not a map");
    entries.push_back(read(*map));
  }
  return entries;
}

}  // namespace

MenuCopySummary MenuCopySummary::fromDoc(const std::string& id, const cloud::ValueMap& data) {
  const cloud::Value* createdAt = data.find("createdAt");
  if (!createdAt || !createdAt->isTimestamp()) throw MissingFieldException("createdAt");
  return MenuCopySummary{id, createdAt->asTimestamp(), copyCountOf(data, "itemCount")};
}

MenuCopy MenuCopy::fromDocs(const std::string& id, const cloud::ValueMap& copy,
                            const std::map<std::string, cloud::ValueMap>& chunks) {
  MenuCopy result;
  result.summary = MenuCopySummary::fromDoc(id, copy);
  const std::int64_t chunkCount = copyCountOf(copy, "chunkCount");
  const std::int64_t choiceCount = copyCountOf(copy, "choiceCount");
  const std::string prefix = "menu copy " + id;
  // Chunks are fetched by number instead of by walking the map, whose text order puts "10" before
  // "2". This keeps dishes and choices in chunk order and notices a gap at once.
  for (std::int64_t n = 0; n < chunkCount; ++n) {
    const std::string chunkId = std::to_string(n);
    const auto found = chunks.find(chunkId);
    if (found == chunks.end()) throw FormatException(prefix + " is missing chunk " + chunkId);
    // Both lists must be present in every numbered chunk, even if one is empty.
    auto choices = copyEntriesOf<MenuChoice>(found->second, "choices", prefix + ": a chunk has no choices",
                                             &MenuChoice::fromMap);
    auto dishes = copyEntriesOf<MenuItemModel>(found->second, "items", prefix + ": a chunk has no items",
                                               &MenuItemModel::fromMap);
    for (auto& choice : choices) result.choices.push_back(std::move(choice));
    for (auto& dish : dishes) result.dishes.push_back(std::move(dish));
    result.chunkIds.push_back(chunkId);
  }
  // The totals can only be checked once all the chunks are in. An itemCount of 120 with chunks of
  // 60 and 59 dishes is refused as holding 119, which catches a chunk that is present but short.
  if (std::int64_t(result.dishes.size()) != result.summary.itemCount ||
      std::int64_t(result.choices.size()) != choiceCount)
    throw FormatException(prefix + " holds " + std::to_string(result.dishes.size()) + " dishes and " +
                          std::to_string(result.choices.size()) + " choices, not " +
                          std::to_string(result.summary.itemCount) + " and " + std::to_string(choiceCount));
  // The catalog is stored beside the numbered chunks and isn't included in chunkCount, so it needs
  // its own lookup.
  const auto catalog = chunks.find("catalog");
  if (catalog == chunks.end()) throw FormatException(prefix + " has no catalog");
  result.categories = copyEntriesOf<MenuCategoryModel>(catalog->second, "categories",
                                                       prefix + ": the catalog has no categories",
                                                       &MenuCategoryModel::fromMap);
  // Added by hand because the loop only records numbered chunks; a chunkCount of 2 gives "0", "1",
  // "catalog".
  result.chunkIds.push_back("catalog");
  return result;
}

}  // namespace quorvel
