/*
 * Compares, suggests and sorts the names of tables and rooms. Nearly everything rests on one key,
 * the name without white space and in lower case, so "Table 1" and "table1" count as the same
 * name. Refusals look a proposed key up among the existing ones, and the suggestion for a new
 * table is run through that same refusal before it is returned. Rooms are sorted first, and the
 * first room with a key then stands for all rooms that share it.
 */
#include "features/tables/models/table_names.h"

#include "core/format/text_limits.h"
#include "core/format/unicode_white_space.h"
#include "core/format/text_trim.h"

#include <QString>

#include <algorithm>

namespace quorvel {
namespace {

struct NumberedName {
  std::string prefix;  // as written, possibly ending in a space
  std::string digits;
};

// The trailing run of ASCII digits and what comes before it.
std::optional<NumberedName> numberedName(std::string_view name) {
  // "Table 12" gives "Table " and "12", and "12" alone gives an empty prefix. A name that doesn't
  // end in a digit gives none.
  std::size_t start = name.size();
  while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
  if (start == name.size()) return std::nullopt;
  return NumberedName{std::string(name.substr(0, start)), std::string(name.substr(start))};
}

// What nextTableName gathers for one prefix key: how many tables use it, their highest number, how
// often each spelling of the prefix occurs, and the digit count of the highest number if it starts
// with a zero, else 0.
struct Numbering {
  int count = 0;
  long long highest = 0;
  std::map<std::string, int> spellings;
  int width = 0;
};

// Pads but never cuts: 8 at width 2 gives "08", 100 at width 2 stays "100", and width 0 adds
// nothing.
std::string padded(long long number, int width) {
  std::string digits = std::to_string(number);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
  return digits;
}

}  // namespace

std::string normalizeTableValue(std::string_view text) {
  const QString source = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  QString kept;
  kept.reserve(source.size());
  for (qsizetype i = 0; i < source.size(); ++i) {
    const QChar unit = source[i];
    // A surrogate pair is one character in two units, so both are kept and the index steps over
    // the second. Only single units are tested for white space.
    if (unit.isHighSurrogate() && i + 1 < source.size() && source[i + 1].isLowSurrogate()) {
      kept.append(unit);
      kept.append(source[++i]);
    } else if (!isUnicodeWhiteSpace(unit.unicode())) {
      kept.append(unit);
    }
  }
  return kept.toLower().toStdString();
}

bool codeUnitLess(std::string_view a, std::string_view b) {
  return QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size())) <
         QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size()));
}

std::string tableNameTakenMessage(std::string_view name) {
  return "There's already a table called " + std::string(name) + ".";
}

std::optional<std::string> tableNameRefusal(const std::vector<TableModel>& tables, std::string_view proposed,
                                            const std::optional<std::string>& id,
                                            const std::optional<std::string>& was) {
  return TableNameKeys(tables).refusal(proposed, id, was);
}

TableNameKeys::TableNameKeys(const std::vector<TableModel>& tables) {
  // Several tables may already share a key, so a multimap keeps every id; refusal must be able to
  // find a table other than the one being named.
  idsByKey_.reserve(tables.size());
  for (const TableModel& table : tables) idsByKey_.emplace(normalizeTableValue(table.name), table.id);
}

std::optional<std::string> TableNameKeys::refusal(std::string_view proposed, const std::optional<std::string>& id,
                                                  const std::optional<std::string>& was) const {
  const std::string trimmed = trimText(proposed);
  if (trimmed.empty()) return "Table name is required.";
  const std::string key = normalizeTableValue(trimmed);
  // This comes before the length and duplicate checks, so a table can keep its name, or change
  // only its case or spacing, even if that name is too long or already shared.
  if (was && normalizeTableValue(*was) == key) return std::nullopt;
  if (const auto tooLong = textTooLong(trimmed, textLimits::tableName)) return tooLong->toStdString();
  const auto [first, last] = idsByKey_.equal_range(key);
  // Without an id, any table with the key refuses the name. With one, the table's own entry is
  // passed over and the search goes on.
  for (auto at = first; at != last; ++at)
    if (!id || at->second != *id) return tableNameTakenMessage(trimmed);
  return std::nullopt;
}

std::string nextTableName(const std::vector<TableModel>& tables) {
  std::map<std::string, Numbering> byKey;
  for (const TableModel& table : tables) {
    const auto numbered = numberedName(trimTextView(table.name));
    // At most nine digits keeps the conversion to long long, and the step to the next number, far
    // from overflow. Longer runs don't count as numbering.
    if (!numbered || numbered->digits.size() > 9) continue;
    const long long number = std::stoll(numbered->digits);
    const std::string key = normalizeTableValue(numbered->prefix);
    // Must be read before byKey[key] creates the record. A first number of 0 isn't above the
    // initial highest of 0, so without this "Bar 00" would lose its width of 2 and be followed by
    // "Bar 1" instead of "Bar 01".
    const bool isNew = !byKey.contains(key);
    Numbering& record = byKey[key];
    ++record.count;
    ++record.spellings[numbered->prefix];
    if (isNew || number > record.highest) {
      record.highest = number;
      record.width = numbered->digits.front() == '0' ? static_cast<int>(numbered->digits.size()) : 0;
    }
  }

  std::string prefix = "Table ";
  long long number = 1;
  int width = 0;
  const std::pair<const std::string, Numbering>* best = nullptr;
  for (const auto& entry : byKey) {
    if (!best) {
      best = &entry;
      continue;
    }
    const Numbering& a = entry.second;
    const Numbering& b = best->second;
    // The prefix with the most tables wins, then the one with the highest number, then the lower
    // key. With "Table 1", "Table 2" and "Bar 9", "Table " wins by two to one and the suggestion
    // is "Table 3".
    if (a.count != b.count ? a.count > b.count
                           : a.highest != b.highest ? a.highest > b.highest : codeUnitLess(entry.first, best->first))
      best = &entry;
  }
  if (best) {
    const Numbering& record = best->second;
    const std::pair<const std::string, int>* spelling = nullptr;
    // The key has lost case and spaces, so the prefix is taken from the spelling used most often;
    // a tie goes to the lower one in code units.
    for (const auto& each : record.spellings)
      if (!spelling || each.second > spelling->second ||
          (each.second == spelling->second && codeUnitLess(each.first, spelling->first)))
        spelling = &each;
    prefix = spelling->first;
    number = record.highest + 1;
    width = record.width;
  }
  // The next number can still be taken, because keys ignore spaces. With "T10", "T11" and "T1 2",
  // the prefix "T" leads to "T12", whose key equals that of "T1 2", so "T13" is returned.
  while (true) {
    std::string name = prefix + padded(number, width);
    if (!tableNameRefusal(tables, name)) return name;
    ++number;
  }
}

std::vector<RoomModel> sortRooms(std::vector<RoomModel> rooms) {
  std::vector<std::pair<std::string, RoomModel>> keyed;
  keyed.reserve(rooms.size());
  // Each key is made once here, not in every comparison, and before the room is moved from.
  for (RoomModel& room : rooms) {
    std::string key = normalizeTableValue(room.name);
    keyed.emplace_back(std::move(key), std::move(room));
  }
  // The sort is stable, so rooms equal in position, key and name keep the order they came in.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    const RoomModel& ra = a.second;
    const RoomModel& rb = b.second;
    if (ra.position.has_value() != rb.position.has_value()) return ra.position.has_value();
    if (ra.position && *ra.position != *rb.position) return *ra.position < *rb.position;
    if (a.first != b.first) return codeUnitLess(a.first, b.first);
    return codeUnitLess(ra.name, rb.name);
  });
  std::vector<RoomModel> sorted;
  sorted.reserve(keyed.size());
  for (auto& entry : keyed) sorted.push_back(std::move(entry.second));
  return sorted;
}

std::string roomNameOf(const std::vector<RoomModel>& rooms, const TableModel& table) {
  if (!table.placement) return {};
  for (const RoomModel& room : rooms)
    if (room.id == table.placement->roomId) return trimText(room.name);
  return {};
}

std::map<std::string, RoomModel> roomRecords(const std::vector<RoomModel>& rooms) {
  std::map<std::string, RoomModel> records;
  for (RoomModel& room : sortRooms(rooms)) {
    std::string key = normalizeTableValue(room.name);
    // try_emplace leaves an existing entry alone, so the sorted order decides which room is kept:
    // of "Bar" at position 2 and "bar" at position 0, the latter.
    records.try_emplace(std::move(key), std::move(room));
  }
  return records;
}

std::vector<DuplicateRoom> duplicateRooms(const std::vector<RoomModel>& rooms) {
  const auto records = roomRecords(rooms);
  std::vector<DuplicateRoom> duplicates;
  for (const RoomModel& room : rooms) {
    // The records were built from these same rooms, so at() finds every key. The id comparison
    // then leaves out the kept room itself.
    const RoomModel& kept = records.at(normalizeTableValue(room.name));
    if (kept.id != room.id) duplicates.push_back({room, kept});
  }
  return duplicates;
}

bool roomNameTaken(const FloorPlan& plan, std::string_view name, const std::optional<std::string>& except) {
  const std::string key = normalizeTableValue(name);
  return std::any_of(plan.rooms.begin(), plan.rooms.end(), [&](const RoomModel& room) {
    return (!except || room.id != *except) && normalizeTableValue(room.name) == key;
  });
}

}  // namespace quorvel
