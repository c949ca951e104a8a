#pragma once

#include "core/data/firestore/value.h"

#include <cstddef>
#include <string>

namespace quorvel {

// One answer of a choice; its id is unique within the choice.
struct ChoiceAnswer {
  std::string id;
  std::string name;
  double priceDelta = 0;  // extra charge in major units
  bool isDefault = false;

  ChoiceAnswer withName(std::string value) const;
  ChoiceAnswer withPriceDelta(double value) const;
  ChoiceAnswer withIsDefault(bool value) const;

  // {"id", "name", "priceDelta", "isDefault"}.
  cloud::ValueMap toMap() const;
  // Reads one stored answer; MissingFieldException names the first field that doesn't read.
  static ChoiceAnswer fromMap(const cloud::ValueMap& map);

  bool operator==(const ChoiceAnswer&) const = default;
};

// A new answer of the choice editor: a new answer id (newAnswerId), no name, no extra charge,
// not a default.
ChoiceAnswer newChoiceAnswer();

std::size_t hashOf(const ChoiceAnswer& answer);

}  // namespace quorvel

template <>
struct std::hash<quorvel::ChoiceAnswer> {
  std::size_t operator()(const quorvel::ChoiceAnswer& answer) const { return quorvel::hashOf(answer); }
};
