#pragma once

// The one writer of the restaurant's settings documents "setup" and "receiptLayout" once the
// restaurant exists. Each save is one online write that checks its own permission inside the
// transaction (so a retry checks again) and merges only its own fields.

#include "core/data/countries/country_data.h"
#include "features/auth/models/member_model.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <string>

namespace quorvel {

class OnlineWriter;
class StoreHours;
struct ReceiptLayoutSettings;

namespace cloud {
class CloudClient;
}  // namespace cloud

class SettingsWriter {
 public:
  // `businessId` empty: no restaurant is signed in, and every permitted save refuses.
  SettingsWriter(std::string businessId, MemberReader member, std::shared_ptr<OnlineWriter> writer,
                 std::shared_ptr<cloud::CloudClient> client);

  // Derives the charges at once (their problems throw here, before any connection check), then
  // saves the nine charge fields and updatedAt; needs the "settingsWrite" switch.
  QCoro::Task<void> saveBusinessCharges(const QString& bagFeeText, const std::optional<CountryData>& country,
                                        const std::optional<ProvinceData>& province,
                                        const QString& taxRateText) const;
  // The owner only; incomplete hours refuse after the permission check.
  QCoro::Task<void> saveStoreHours(StoreHours hours) const;
  // The whole layout, merged, without updatedAt; needs "settingsWrite".
  QCoro::Task<void> saveReceiptLayout(ReceiptLayoutSettings layout) const;
  // The default delivery fee alone; any active member.
  QCoro::Task<void> rememberDeliveryFee(double fee) const;

 private:
  std::string businessId_;
  MemberReader member_;
  std::shared_ptr<OnlineWriter> writer_;
  std::shared_ptr<cloud::CloudClient> client_;
};

}  // namespace quorvel
