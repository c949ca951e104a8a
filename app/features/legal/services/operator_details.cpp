/*
 * Decodes two texts fixed at build time as UTF-8; changing either needs a rebuild.
 */
#include "features/legal/services/operator_details.h"

#include "legal_build_settings.h"

namespace quorvel {

QString operatorTradingDetails() { return QString::fromUtf8(QUORVEL_TRADING_DETAILS_TEXT); }
QString operatorLegalNotice() { return QString::fromUtf8(QUORVEL_LEGAL_NOTICE_TEXT); }

}  // namespace quorvel
