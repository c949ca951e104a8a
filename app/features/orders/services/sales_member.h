#pragma once

#include <exception>
#include <optional>

namespace quorvel {

// What the sales checks read of the signed-in member of the current restaurant.
struct SalesMember {
  bool isOwner = false;
  bool isActive = false;        // status "active"
  double discountLimit = 0;     // percent: 100 for the owner, the own limit (0..100) when active, else 0

  bool operator==(const SalesMember&) const = default;
};

// The current member as the checks receive it: still loading, failed with an error, or known
// (and then possibly nobody).
struct SalesMemberFact {
  enum class State { loading, failed, known };
  State state = State::loading;
  std::optional<SalesMember> member;
  std::exception_ptr error;

  static SalesMemberFact loading() { return {}; }
  static SalesMemberFact failed(std::exception_ptr error) { return {State::failed, std::nullopt, std::move(error)}; }
  static SalesMemberFact known(std::optional<SalesMember> member) { return {State::known, std::move(member), nullptr}; }
};

}  // namespace quorvel
