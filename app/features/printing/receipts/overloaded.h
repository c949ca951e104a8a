#pragma once

namespace quorvel {

// One visitor from several lambdas, for std::visit over a receipt line's kinds.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// Spelled out: not every compiler the project builds with deduces an aggregate's arguments.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace quorvel
