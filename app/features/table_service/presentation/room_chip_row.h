#pragma once

#include <QString>

namespace quorvel {

// A room as a chip: the page's chips (roomId, label, openBill) and the rooms the open panel
// offers (roomId, label). Which one is selected is the screen's, not the chip's.
struct RoomChipRow {
  QString roomId;
  QString label;
  bool openBill = false;
};

}  // namespace quorvel
