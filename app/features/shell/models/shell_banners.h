#pragma once

// The workspace's banner strip: which banners show, in order, with their texts and actions.

#include "core/platform/free_space_io.h"
#include "features/shell/models/neighbour_states.h"

#include <QColor>
#include <QString>

#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

enum class BannerAction {
  none,
  startNewSalesRecords,  // asks first, then starts new records for `training`
  retrySalesFiles,
  reloadRefusedListeners,
  saveRecords,
  cashOut,               // goes to "/cash-out"
  leaveTraining,
  checkClockAgain,
};

struct BannerSpec {
  QString id;
  QColor colour;
  QString icon;
  QString message;
  QString actionLabel;
  BannerAction action = BannerAction::none;
  bool training = false;  // for startNewSalesRecords
  bool actionEnabled = true;
  bool operator==(const BannerSpec&) const = default;
};

inline const QColor kBannerDarkRed = QColor::fromRgba(0xFF8E3434);
inline const QColor kBannerAmber = QColor::fromRgba(0xFFB45309);
inline const QColor kBannerTeal = QColor::fromRgba(0xFF11817B);

struct BannerFacts {
  QString path;
  std::exception_ptr salesError;
  QString refusedListenersText;  // empty when no listener was refused
  RecordsSaveState recordsSave;
  std::vector<std::string> unsavedClosedDays;
  ShellToday today;
  bool trainingOn = false;
  bool leavingTraining = false;  // the training banner's action is running
  // Device health.
  bool clockWrong = false;
  std::optional<StorageLevel> storage;  // none while unknown
};

std::vector<BannerSpec> shellBanners(const BannerFacts& facts);

// Whether a banner's buttons go on their own line below the message.
bool bannerButtonsBelow(bool hasButton, double width);

}  // namespace quorvel
