#pragma once

#include <optional>

namespace quorvel {

// A whole-number stepper that keeps no value of its own: these say what its buttons may do.
struct StepperRules {
  std::optional<int> value;
  int minimum = 0;
  std::optional<int> maximum;

  bool canDecrease() const { return value && *value > minimum; }
  bool canIncrease() const { return !value || !maximum || *value < *maximum; }
  int decreased() const { return *value - 1; }
  // With no value yet, "+" chooses the minimum.
  int increased() const { return value ? *value + 1 : minimum; }
};

// The bag chips: tapping the selected count clears it to 0, any other chip picks its number.
int bagCountAfterTap(int current, int tapped);

}  // namespace quorvel
