/*
 * Holds the kit's fixed English words, each returned by a static getter that QML reads as a
 * constant property. Two texts are built on request instead: the bag caption from a fee and the
 * support line from a link colour, with the address taken from KitRules.
 */
#include "shared/widgets/kit_texts.h"

#include "shared/widgets/kit_rules.h"

namespace quorvel {

QString KitTexts::cancel() { return QStringLiteral("Cancel"); }
QString KitTexts::ok() { return QStringLiteral("OK"); }
QString KitTexts::close() { return QStringLiteral("Close"); }
QString KitTexts::done() { return QStringLiteral("Done"); }
QString KitTexts::save() { return QStringLiteral("Save"); }
QString KitTexts::am() { return QStringLiteral("AM"); }
QString KitTexts::pm() { return QStringLiteral("PM"); }
QString KitTexts::stillLoading() { return QStringLiteral("Still loading..."); }
QString KitTexts::tryAgain() { return QStringLiteral("Try Again"); }
QString KitTexts::notNow() { return QStringLiteral("Not now"); }
QString KitTexts::choose() { return QStringLiteral("Choose"); }
QString KitTexts::reason() { return QStringLiteral("Reason"); }
QString KitTexts::cantStart() { return QStringLiteral("Quorvel can't start"); }
QString KitTexts::brandInitial() { return QStringLiteral("Q"); }
QString KitTexts::leaveTrainingMode() { return QStringLiteral("Leave Training Mode"); }
QString KitTexts::changeToGive() { return QStringLiteral("Change to give"); }
QString KitTexts::leaveTrainingMessage() { return QStringLiteral("Leaving training mode settles all training tables."); }
QString KitTexts::supportLine(const QColor& linkColour) {
  // The address is ours, not from outside: it is safe inside this markup.
  const QString email = KitRules::supportEmail();
  // Both strings go to one arg call, which fills %1 in its two places and does not look for
  // markers inside the inserted text. The % of 140% has no digit after it, so it stays as written.
  // QColor::name gives #rrggbb, so a transparent link colour loses its alpha.
  return QStringLiteral("<div style='line-height:140%'>Need help? Email <a href='mailto:%1' style='color:%2; "
                        "font-weight:600; text-decoration:underline'>%1</a></div>")
      .arg(email, linkColour.name());
}

// The fee arrives already formatted, currency symbol included.
QString KitTexts::bagsEach(const QString& feeText) { return QStringLiteral("Bags (%1 each)").arg(feeText); }

}  // namespace quorvel
