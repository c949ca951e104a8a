#pragma once

#include "features/menu/models/choice_answer.h"
#include "features/menu/models/choice_pick.h"
#include "core/providers/shared_list.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// A question the waiter asks when a dish is ordered, with its answers in the owner's order.
struct MenuChoice {
  std::string id;
  std::string name;
  ChoicePick pick = ChoicePick::one;
  std::optional<std::int64_t> upTo;  // the most answers that may be picked; only on an upTo choice
  bool mustAsk = false;
  SharedList<ChoiceAnswer> answers;

  MenuChoice withName(std::string value) const;
  // The limit as given; none clears it.
  MenuChoice withUpTo(std::optional<std::int64_t> value) const;
  MenuChoice withAnswers(std::vector<ChoiceAnswer> value) const;

  // {"id", "name", "pick", "upTo" (only on an upTo choice that has one), "mustAsk", "answers"}.
  cloud::ValueMap toMap() const;
  // MissingFieldException names the first field that is missing or doesn't read.
  static MenuChoice fromMap(const cloud::ValueMap& map);

  bool operator==(const MenuChoice&) const = default;
};

std::size_t hashOf(const MenuChoice& choice);

}  // namespace quorvel

template <>
struct std::hash<quorvel::MenuChoice> {
  std::size_t operator()(const quorvel::MenuChoice& choice) const { return quorvel::hashOf(choice); }
};
