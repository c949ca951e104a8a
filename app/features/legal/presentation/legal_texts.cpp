/*
 * Each function returns a fixed literal, so the properties built on them can be CONSTANT and need
 * no change signal.
 */
#include "features/legal/presentation/legal_texts.h"

namespace quorvel {

QString LegalTexts::termsAndPrivacy() { return QStringLiteral("Terms \u00B7 Privacy"); }
QString LegalTexts::appSection() { return QStringLiteral("App"); }
QString LegalTexts::tradingDetails() { return QStringLiteral("Trading details"); }
QString LegalTexts::appName() { return QStringLiteral("Quorvel"); }

}  // namespace quorvel
