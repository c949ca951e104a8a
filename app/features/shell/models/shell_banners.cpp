/*
 * Decides from a snapshot of facts which banners the workspace shows. Each condition is tested on
 * its own, so several banners can show together, and the order of the blocks is the order of the
 * strip. The functions keep no state: a banner goes away when the list is built again from facts
 * that no longer call for it.
 */
#include "features/shell/models/shell_banners.h"

#include "core/data/sales/sales_file_exceptions.h"
#include "core/format/business_day_format.h"
#include "core/routes/sales_routes.h"

namespace quorvel {

namespace {

// Fills the fields that banners share; `training` and `actionEnabled` keep their defaults, and
// callers change them afterwards where needed.
BannerSpec banner(const char* id, QColor colour, const char* icon, QString message, QString actionLabel,
                  BannerAction action) {
  BannerSpec spec;
  spec.id = QString::fromUtf8(id);
  spec.colour = colour;
  spec.icon = QString::fromUtf8(icon);
  spec.message = std::move(message);
  spec.actionLabel = std::move(actionLabel);
  spec.action = action;
  return spec;
}

}  // namespace

std::vector<BannerSpec> shellBanners(const BannerFacts& facts) {
  std::vector<BannerSpec> banners;
  // Left out on sales routes, even though the error still stands.
  if (facts.salesError && !isSalesRoute(facts.path)) {
    BannerSpec sales = banner("sales-records", kBannerDarkRed, "error",
                              QStringLiteral("Sales records can't be opened. Orders can't be taken."),
                              QStringLiteral("Try Again"), BannerAction::retrySalesFiles);
    // The test is whether a training flag was found, not whether it is true. A found false also
    // switches the button to starting new records, and the flag is passed on with the action.
    if (const auto training = setAsideTrainingOf(facts.salesError)) {
      sales.actionLabel = QStringLiteral("Start New Sales Records");
      sales.action = BannerAction::startNewSalesRecords;
      sales.training = *training;
    }
    banners.push_back(sales);
  }
  if (!facts.refusedListenersText.isEmpty()) {
    banners.push_back(banner("refused-listeners", kBannerAmber, "sync_problem", facts.refusedListenersText,
                             QStringLiteral("Try Again"), BannerAction::reloadRefusedListeners));
  }
  // Hidden while a save is running, so its button can't ask for a second one; it returns
  // afterwards if days are still unsaved.
  if (!facts.recordsSave.saving && !facts.unsavedClosedDays.empty()) {
    const auto& days = facts.unsavedClosedDays;
    // One day is named by its date, several are only counted: three give "3 days' sales are not
    // saved to Documents yet." The check above makes front() valid.
    const QString message =
        days.size() == 1
            ? formatBusinessDay(QString::fromStdString(days.front())) + QStringLiteral("'s sales are not saved to Documents yet.")
            : QString::number(days.size()) + QStringLiteral(" days' sales are not saved to Documents yet.");
    // The action is the same either way; only the label changes once a save has left an error.
    banners.push_back(banner("unsaved-days", kBannerDarkRed, "error", message,
                             facts.recordsSave.errorText ? QStringLiteral("Try Again") : QStringLiteral("Save Now"),
                             BannerAction::saveRecords));
  }
  // Needs both an open day and the `ask` state, so the id can be read for the message.
  if (facts.today.openDayId && facts.today.cashOut == CashOutDue::ask) {
    banners.push_back(banner("cash-out", kBannerTeal, "save",
                             formatBusinessDay(QString::fromStdString(*facts.today.openDayId)) +
                                 QStringLiteral("'s business day is over and hasn't been cashed out."),
                             QStringLiteral("Cash Out"), BannerAction::cashOut));
  }
  if (facts.trainingOn) {
    banners.push_back(banner("training", kBannerAmber, "school",
                             QStringLiteral("Training mode is on. Nothing counts as sales."),
                             QStringLiteral("Leave Training"), BannerAction::leaveTraining));
    // The banner stays while training is being left, with its button disabled so the action can't
    // be started twice.
    banners.back().actionEnabled = !facts.leavingTraining;
  }
  if (facts.clockWrong) {
    banners.push_back(banner("device-clock", kBannerDarkRed, "time",
                             QStringLiteral("This device's date and time are wrong. Correct them in the device's settings."),
                             QStringLiteral("Check Again"), BannerAction::checkClockAgain));
  }
  // An unknown level shows nothing, as `ok` does. This banner has no label and no action, since
  // the space has to be freed outside the app.
  if (facts.storage && *facts.storage != StorageLevel::ok) {
    banners.push_back(banner("device-storage", *facts.storage == StorageLevel::critical ? kBannerDarkRed : kBannerAmber,
                             "storage", QStringLiteral("Storage almost full. Free up space on this device."), {},
                             BannerAction::none));
  }
  return banners;
}

// The limit is exclusive: 419 puts the button below, 420 keeps it beside the message. Without a
// button the width doesn't matter.
bool bannerButtonsBelow(bool hasButton, double width) { return hasButton && width < 420; }

}  // namespace quorvel
