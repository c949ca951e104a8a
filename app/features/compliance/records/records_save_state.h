#pragma once

#include <QString>

#include <optional>

namespace quorvel {

// The saving of closed days' sales to Documents.
struct RecordsSaveState {
  bool saving = false;
  std::optional<QString> errorText;
  std::optional<QString> outcomeDestination;  // the last outcome's destination text
  bool operator==(const RecordsSaveState&) const = default;
};

}  // namespace quorvel
