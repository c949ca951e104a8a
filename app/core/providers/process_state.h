#pragma once

// What must outlive a restart of the provider container: one per process, made by the host and
// handed to every container it builds through processStateProvider. Each part is made on its
// first use and kept for the process. A container made on its own (a test) gets a fresh one.

#include "core/providers/provider.h"

#include <map>
#include <memory>
#include <typeindex>

namespace quorvel {

class ProcessState {
 public:
  // The part of type `Part`, default-made on first use.
  template <class Part>
  Part& part() {
    std::shared_ptr<void>& slot = parts_[std::type_index(typeid(Part))];
    if (!slot) slot = std::make_shared<Part>();
    return *static_cast<Part*>(slot.get());
  }

  // The same part, shared: it outlives this state for as long as the pointer is held.
  template <class Part>
  std::shared_ptr<Part> shared() {
    Part& made = part<Part>();
    return std::shared_ptr<Part>(parts_[std::type_index(typeid(Part))], &made);
  }

 private:
  std::map<std::type_index, std::shared_ptr<void>> parts_;
};

inline const Provider<std::shared_ptr<ProcessState>> processStateProvider{
    "processStateProvider", [](Ref&) { return std::make_shared<ProcessState>(); }};

}  // namespace quorvel
