#pragma once

namespace quorvel {

// A table's live status; derived from open visits and reservations, never stored.
enum class TableStatus { available, occupied, reserved };

}  // namespace quorvel
