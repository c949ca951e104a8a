#pragma once

#include <QString>

#include <concepts>
#include <memory>
#include <string>
#include <type_traits>

namespace quorvel::provider_detail {

// The argument of a family member, compared by value so equal arguments share one entry.
class FamilyArg {
 public:
  virtual ~FamilyArg() = default;
  virtual bool less(const FamilyArg& other) const = 0;
  virtual std::string describe() const = 0;
};

template <class A>
std::string describeArg(const A& value) {
  if constexpr (std::is_same_v<A, QString>) {
    return value.toStdString();
  } else if constexpr (std::is_same_v<A, std::string>) {
    return value;
  } else if constexpr (std::is_same_v<A, bool>) {
    return value ? "true" : "false";
  } else if constexpr (std::is_arithmetic_v<A>) {
    return std::to_string(value);
  } else if constexpr (requires { describeArg(value.first) + describeArg(value.second); }) {
    return describeArg(value.first) + ", " + describeArg(value.second);
  } else {
    return "...";
  }
}

template <class A>
class TypedFamilyArg final : public FamilyArg {
 public:
  explicit TypedFamilyArg(A value) : value(std::move(value)) {}
  bool less(const FamilyArg& other) const override {
    return value < static_cast<const TypedFamilyArg&>(other).value;
  }
  std::string describe() const override { return describeArg(value); }
  A value;
};

// Which entry of the container a provider names: its definition (shared by every copy of the
// provider, and by every member of a family) and, for a family member, its argument.
struct ProviderKey {
  std::shared_ptr<const void> definition;
  std::shared_ptr<const FamilyArg> arg;

  bool operator<(const ProviderKey& other) const {
    if (definition.get() != other.definition.get()) return definition.get() < other.definition.get();
    if (!arg || !other.arg) return !arg && other.arg;
    return arg->less(*other.arg);
  }
  bool operator==(const ProviderKey& other) const { return !(*this < other) && !(other < *this); }
};

inline std::shared_ptr<const void> newDefinition() { return std::make_shared<const char>(0); }

}  // namespace quorvel::provider_detail
