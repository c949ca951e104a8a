/*
 * Saves the restaurant's settings through the online writer. Each public save picks a document, a
 * permission check and a field map, and hands them to mergeSettings, which runs the check and the
 * merge inside one write. Charges, store hours and the delivery fee share the "setup" document, so
 * they rely on merging to leave each other's fields alone; the receipt layout has its own
 * document. Input problems surface either before the write starts, as with charges, or inside it
 * after the permission check, as with store hours.
 */
#include "features/settings/services/settings_writer.h"

#include "core/data/firestore/firestore_business_paths.h"
#include "core/data/firestore/online_writer.h"
#include "core/errors/exceptions.h"
#include "features/auth/services/permission_checks.h"
#include "features/auth/services/sales_permissions.h"
#include "features/settings/models/business_charges.h"
#include "features/printing/models/receipt_layout_settings.h"
#include "core/data/business/store_hours.h"

#include <functional>
#include <utility>

namespace quorvel {
namespace {

// An already finished task for the write body to return, since the body itself has nothing to
// await.
QCoro::Task<void> settingsWritten() { co_return; }

// The settings document `id`, checked after the permission: "No restaurant is signed in." without one.
cloud::DocumentReference settingsDocument(const std::shared_ptr<cloud::CloudClient>& client,
                                          const std::string& businessId, const char* id) {
  // Thrown inside the write body, so it reaches the caller through the save's task. It also keeps
  // an empty id out of the document path.
  if (businessId.empty()) throw StateError("No restaurant is signed in.");
  return cloud::FirestoreBusinessPaths(client).settings(businessId).doc(id);
}

// Turns the derived charges into the stored fields, with the update time set by the server instead
// of the device's clock.
cloud::ValueMap chargeFields(const BusinessCharges& charges) {
  // Without a province both fields are written as explicit nulls. Leaving the keys out of a merge
  // would keep the old province beside the new country.
  const auto provinceText = [&](const std::string ProvinceData::*field) -> cloud::Value {
    if (!charges.province) return cloud::Value(nullptr);
    return cloud::Value((*charges.province).*field);
  };
  return cloud::ValueMap{{"countryCode", charges.country.countryCode},
                         {"countryName", charges.country.countryName},
                         {"provinceCode", provinceText(&ProvinceData::provinceCode)},
                         {"provinceName", provinceText(&ProvinceData::provinceName)},
                         {"currencyCode", charges.country.currencyCode},
                         {"currencySymbol", charges.country.currencySymbol},
                         {"taxRate", charges.taxRate},
                         {"bagFeePerBag", charges.bagFeePerBag},
                         {"updatedAt", cloud::FieldValue::serverTimestamp()}};
}

// One online save: `check` reads the member on every run of the body, then the fields are merged.
QCoro::Task<void> mergeSettings(std::shared_ptr<OnlineWriter> writer, std::shared_ptr<cloud::CloudClient> client,
                                std::string businessId, MemberReader member, const char* document,
                                std::function<void(const MemberValue&)> check, cloud::ValueMap fields) {
  // Everything is captured by value so that each run of the body has its own inputs to work from.
  // `document` is copied as a bare pointer, so callers must pass text that outlives the save, such
  // as the string literals used below.
  auto saving = writer->saveVoid([=](SetUpWrite& write) {
    // Comes first so that a member without the permission is refused for that reason, even when no
    // restaurant is signed in. Calling member() here, not before the save, gives each run the
    // member's current state.
    check(member());
    write.merge(settingsDocument(client, businessId, document), fields);
    return settingsWritten();
  });
  co_await std::move(saving);
}

}  // namespace

SettingsWriter::SettingsWriter(std::string businessId, MemberReader member, std::shared_ptr<OnlineWriter> writer,
                               std::shared_ptr<cloud::CloudClient> client)
    : businessId_(std::move(businessId)),
      member_(std::move(member)),
      writer_(std::move(writer)),
      client_(std::move(client)) {}

QCoro::Task<void> SettingsWriter::saveBusinessCharges(const QString& bagFeeText,
                                                      const std::optional<CountryData>& country,
                                                      const std::optional<ProvinceData>& province,
                                                      const QString& taxRateText) const {
  // This method is a plain function, not a coroutine, so an exception from the derivation goes
  // straight to the caller instead of into the returned task.
  const BusinessCharges charges = deriveBusinessCharges(bagFeeText, country, province, taxRateText);
  return mergeSettings(
      writer_, client_, businessId_, member_, "setup",
      [](const MemberValue& m) { requireSwitch(m, "settingsWrite"); }, chargeFields(charges));
}

QCoro::Task<void> SettingsWriter::saveStoreHours(StoreHours hours) const {
  // Worked out before the write, so the check needs to capture only this flag and not the hours.
  const bool complete = hours.isComplete();
  return mergeSettings(
      writer_, client_, businessId_, member_, "setup",
      [complete](const MemberValue& m) {
        // The owner check stands before the completeness check: someone who isn't the owner hears
        // about the permission, even with incomplete hours.
        requireOwner(m, "change the store hours");
        if (!complete) throw FriendlyMessageException("Every open day needs an opening and a closing time.");
      },
      cloud::ValueMap{{"storeHours", hours.toMap()}, {"updatedAt", cloud::FieldValue::serverTimestamp()}});
}

QCoro::Task<void> SettingsWriter::saveReceiptLayout(ReceiptLayoutSettings layout) const {
  return mergeSettings(
      writer_, client_, businessId_, member_, "receiptLayout",
      [](const MemberValue& m) { requireSwitch(m, "settingsWrite"); }, layout.toMap());
}

// Asks for less than the other saves because it belongs to taking orders, not to editing settings.
// Only "deliveryFee" is in the map, so charges and hours in the same document stay as they are.
QCoro::Task<void> SettingsWriter::rememberDeliveryFee(double fee) const {
  return mergeSettings(
      writer_, client_, businessId_, member_, "setup",
      [](const MemberValue& m) { requireActiveMember(m, "take orders"); }, cloud::ValueMap{{"deliveryFee", fee}});
}

}  // namespace quorvel
