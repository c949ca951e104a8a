#pragma once

// The editable draft of a read menu: what the reading function answers, read leniently (a
// missing or mistyped member takes its default, nothing is ever thrown), then edited on review
// and mapped into menu records.

#include "core/platform/instant.h"
#include "features/menu/models/choice_pick.h"
#include "features/menu_import/models/menu_import_source.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

namespace cloud {
class ValueMap;
}
struct MenuChoice;

struct MenuImportAnswerDraft {
  std::string name;
  double priceDelta = 0;  // major units, added to the dish price when picked; may be negative
  bool isDefault = false;

  bool operator==(const MenuImportAnswerDraft&) const = default;
};

struct MenuImportChoiceDraft {
  std::string name;
  ChoicePick pick = ChoicePick::one;
  std::optional<std::int64_t> upTo;  // only on an upTo choice
  bool mustAsk = false;
  std::vector<MenuImportAnswerDraft> answers;
  bool included = true;
  std::vector<std::string> warnings;

  struct Changes {
    std::optional<std::string> name;
    std::optional<std::vector<MenuImportAnswerDraft>> answers;
    std::optional<bool> included;
    std::optional<std::vector<std::string>> warnings;
  };
  MenuImportChoiceDraft copyWith(Changes changes) const;
  // The menu's choice with that id; answer ids are "<id>_answer_<position from 0>".
  MenuChoice toChoice(const std::string& id) const;

  static MenuImportChoiceDraft fromMap(const cloud::ValueMap& map);

  bool operator==(const MenuImportChoiceDraft&) const = default;
};

struct MenuImportCategoryDraft {
  std::string name;
  bool included = true;

  MenuImportCategoryDraft copyWith(bool includedValue) const;

  bool operator==(const MenuImportCategoryDraft&) const = default;
};

struct MenuImportItemDraft {
  std::string name;
  std::string category;  // as printed; empty when none
  double basePrice = 0;  // major units; 0 when none was read
  std::string description;
  bool included = true;
  bool isAvailable = true;
  std::vector<MenuImportChoiceDraft> choices;  // wire key "optionGroups"
  std::vector<std::string> warnings;

  struct Changes {
    std::optional<std::string> name;
    std::optional<std::string> category;
    std::optional<double> basePrice;
    std::optional<bool> included;
    std::optional<std::vector<std::string>> warnings;
  };
  // Description, availability and choices are always kept.
  MenuImportItemDraft copyWith(Changes changes) const;

  static MenuImportItemDraft fromMap(const cloud::ValueMap& map);

  bool operator==(const MenuImportItemDraft&) const = default;
};

struct MenuImportDraft {
  std::vector<MenuImportCategoryDraft> categories;
  std::vector<MenuImportChoiceDraft> choices;  // shared choices; wire key "presetGroups"
  std::vector<MenuImportItemDraft> items;
  std::vector<std::string> warnings;

  static MenuImportDraft fromMap(const cloud::ValueMap& map);

  bool operator==(const MenuImportDraft&) const = default;
};

// One kept draft of the restaurant's import history (or a fresh parse), as the flow goes on
// with it.
struct MenuImportDraftHistoryEntry {
  std::string draftId;
  Instant createdAt;
  MenuImportSourceType sourceType = MenuImportSourceType::photo;
  std::vector<std::string> sourceFileNames;
  MenuImportDraft draft;

  bool operator==(const MenuImportDraftHistoryEntry&) const = default;
};

}  // namespace quorvel
