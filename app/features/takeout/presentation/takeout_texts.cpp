/*
 * Holds the wording behind each getter of TakeoutTexts. Close and cancel are taken from KitTexts,
 * so a change there shows up here too, while the other texts are literals of this table.
 * QStringLiteral builds their string data at compile time.
 */
#include "features/takeout/presentation/takeout_texts.h"

#include "shared/widgets/kit_texts.h"

namespace quorvel {

QString TakeoutTexts::close() { return KitTexts::close(); }
QString TakeoutTexts::cancel() { return KitTexts::cancel(); }
QString TakeoutTexts::confirm() { return QStringLiteral("Confirm"); }
QString TakeoutTexts::settingsLoadFailed() { return QStringLiteral("Couldn't load settings"); }
QString TakeoutTexts::pickup() { return QStringLiteral("Pickup"); }
QString TakeoutTexts::delivery() { return QStringLiteral("Delivery"); }
QString TakeoutTexts::customerName() { return QStringLiteral("Customer Name"); }
QString TakeoutTexts::searchAddress() { return QStringLiteral("Search Address"); }
// OpenStreetMap requires credit wherever its map data is shown, so keep this text with the map.
// The © sign also needs the source to be read as UTF-8.
QString TakeoutTexts::mapAttribution() { return QStringLiteral("© OpenStreetMap contributors"); }
QString TakeoutTexts::enterAddressManually() { return QStringLiteral("Enter address manually"); }
QString TakeoutTexts::addressLine() { return QStringLiteral("Address Line"); }
QString TakeoutTexts::unitOptional() { return QStringLiteral("Apt / Unit (optional)"); }
QString TakeoutTexts::city() { return QStringLiteral("City"); }
QString TakeoutTexts::postalCode() { return QStringLiteral("Postal Code"); }
QString TakeoutTexts::country() { return QStringLiteral("Country"); }
QString TakeoutTexts::deliveryFee() { return QStringLiteral("Delivery Fee"); }
QString TakeoutTexts::deliveryFeeSavedHint() { return QStringLiteral("Saved for future delivery orders"); }
QString TakeoutTexts::discount() { return QStringLiteral("Discount"); }
QString TakeoutTexts::customPercent() { return QStringLiteral("Custom %"); }

}  // namespace quorvel
