#include "features/compliance/presentation/compliance_texts.h"

#include "shared/widgets/kit_texts.h"

namespace quorvel {

QString ComplianceTexts::takings() { return QStringLiteral("Takings"); }
QString ComplianceTexts::total() { return QStringLiteral("Total"); }
QString ComplianceTexts::voids() { return QStringLiteral("Voids"); }
QString ComplianceTexts::refunds() { return QStringLiteral("Refunds"); }
QString ComplianceTexts::discountsGiven() { return QStringLiteral("Discounts given"); }
QString ComplianceTexts::done() { return QStringLiteral("Done"); }
QString ComplianceTexts::tryAgain() { return KitTexts::tryAgain(); }
QString ComplianceTexts::recordsOpenFailed() { return QStringLiteral("Couldn't open sales records"); }
QString ComplianceTexts::acceptNotice() { return QStringLiteral("I Understand and Accept"); }

}  // namespace quorvel
