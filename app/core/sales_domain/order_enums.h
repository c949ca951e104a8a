#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// The enumerations of an order's life. Each is stored by its value name, exactly as declared.

enum class OrderStatus { draft, submitted, paid, cancelled };
enum class OrderPrintStatus { none, pending, printing, printed, failed, cancelled };
enum class TakeoutType { pickup, delivery };
enum class Fulfilment { placed, ready, collected };
enum class PaymentMethod { cash, card };
enum class SessionBillSettlementStatus { unpaid, paid };
enum class VoidPrintOutcome { nothingToRecall, ticketCancelled, mayHavePrinted };

// Stored names per enumeration, in declaration order.
template <class E>
struct EnumNames;

#define QUORVEL_ENUM_NAMES(Type, ...)                                  \
  template <>                                                          \
  struct EnumNames<Type> {                                             \
    static constexpr std::string_view typeName = #Type;                \
    static constexpr auto names = std::to_array<std::string_view>({__VA_ARGS__}); \
  }

QUORVEL_ENUM_NAMES(OrderStatus, "draft", "submitted", "paid", "cancelled");
QUORVEL_ENUM_NAMES(OrderPrintStatus, "none", "pending", "printing", "printed", "failed", "cancelled");
QUORVEL_ENUM_NAMES(TakeoutType, "pickup", "delivery");
QUORVEL_ENUM_NAMES(Fulfilment, "placed", "ready", "collected");
QUORVEL_ENUM_NAMES(PaymentMethod, "cash", "card");
QUORVEL_ENUM_NAMES(SessionBillSettlementStatus, "unpaid", "paid");
QUORVEL_ENUM_NAMES(VoidPrintOutcome, "nothingToRecall", "ticketCancelled", "mayHavePrinted");

#undef QUORVEL_ENUM_NAMES

// The stored name of a value ("paid").
template <class E>
std::string enumName(E value) {
  return std::string(EnumNames<E>::names.at(static_cast<std::size_t>(value)));
}

// The debug text of a value ("OrderStatus.paid").
template <class E>
std::string enumDebugText(E value) {
  return std::string(EnumNames<E>::typeName) + "." + enumName(value);
}

// The value whose stored name is `name`, or nothing.
template <class E>
std::optional<E> enumByName(std::string_view name) {
  const auto& names = EnumNames<E>::names;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<E>(i);
  }
  return std::nullopt;
}

}  // namespace quorvel
