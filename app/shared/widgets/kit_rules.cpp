/*
 * Carries QML calls over to the kit's C++ rules, converting loose QML values and adding the app's
 * fixed sizes on the way. Optional numbers pass through wholeOrNone before they reach
 * StepperRules, and the grid and scroll calls add the constants below. The price calls turn
 * exceptions into a log line and an empty string. No method keeps anything between calls, so each
 * answer depends on its arguments and on constants.
 */
#include "shared/widgets/kit_rules.h"

#include "shared/widgets/app_icons.h"

#include <QDebug>

#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_stepper.h"
#include "shared/widgets/async_data_view.h"
#include "shared/widgets/card_grid.h"
#include "shared/widgets/confirmation_dialog.h"
#include "shared/widgets/price_text.h"
#include "shared/widgets/scroll_into_view.h"
#include "shared/widgets/support_contact.h"
#include "shared/widgets/text_prompt_dialog.h"

namespace quorvel {
namespace {

// Undefined, null and anything that does not convert to an int all come back as no number, so an
// unreadable value counts as absent instead of passing for a real 0.
std::optional<int> wholeOrNone(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return std::nullopt;
  bool ok = false;
  const int number = value.toInt(&ok);
  return ok ? std::optional<int>(number) : std::nullopt;
}

// Room left around a field scrolled into view, so its label and error show with it.
constexpr double kScrollMargin = 24;

// Both grids of the app: cards at least 210 wide, 4, 2 or 1 columns, 16 apart.
constexpr double kMinCardWidth = 210;
constexpr double kCardGap = 16;

}  // namespace

QString KitRules::supportEmail() { return QString::fromLatin1(kSupportEmail); }
int KitRules::dialogSettleMillis() { return int(kDialogSettle.count()); }

// Both widths are passed on untouched; the decision is made in dialogFullScreenOn.
bool KitRules::dialogFullScreen(double windowWidth, double frameWidth) const {
  return dialogFullScreenOn(windowWidth, frameWidth);
}

// The namespace must be spelled out: inside the class the bare name finds this method first, and
// it would call itself without end. The same holds for the other methods here that share a name
// with their rule.
QString KitRules::reasonError(const QString& text) const { return quorvel::reasonError(text); }

QString KitRules::promptError(const QString& text, const QString& emptyText, int limit,
                              const QString& tooLongText) const {
  return quorvel::promptError(text, emptyText, limit, tooLongText);
}

int KitRules::cardColumns(double width, int cardCount) const {
  // At these sizes four columns need 4 x 210 + 3 x 16 = 888 of width, and two need 2 x 210 + 16 =
  // 436.
  return cardGridColumns(width, kMinCardWidth, {4, 2, 1}, kCardGap, cardCount);
}

bool KitRules::stepperCanDecrease(const QVariant& value, int minimum) const {
  return StepperRules{wholeOrNone(value), minimum, std::nullopt}.canDecrease();
}

bool KitRules::stepperCanIncrease(const QVariant& value, const QVariant& maximum) const {
  // QML gives no minimum for this question, so 0 stands in its place; an absent maximum goes in as
  // no maximum.
  return StepperRules{wholeOrNone(value), 0, wholeOrNone(maximum)}.canIncrease();
}

int KitRules::stepperIncreased(const QVariant& value, int minimum) const {
  // No maximum is known here, so the result can't be held to one: ask stepperCanIncrease first.
  return StepperRules{wholeOrNone(value), minimum, std::nullopt}.increased();
}

int KitRules::bagCountAfterTap(int current, int tapped) const { return quorvel::bagCountAfterTap(current, tapped); }

QString KitRules::asyncText(int state, const QString& value, const QString& what) const {
  return quorvel::asyncText(state, value, what);
}

void KitRules::openSupportMail(QQuickItem* context) const { quorvel::openSupportMail(context); }

// An unknown name is a caller's fault: no glyph, and the log says which.
QString KitRules::iconGlyph(const QString& name, const QString& currencySymbol) const {
  const QString glyph = quorvel::iconGlyph(name, currencySymbol);
  // An empty name gives an empty glyph without a warning.
  if (glyph.isEmpty() && !name.isEmpty()) qWarning() << "AppIcon: no icon named" << name;
  return glyph;
}

double KitRules::scrolledToShow(double contentY, double viewHeight, double contentHeight, double top,
                                double bottom) const {
  return quorvel::scrolledToShow(contentY, viewHeight, contentHeight, top, bottom, kScrollMargin);
}

bool KitRules::iconFollowsCurrency(const QString& name) const { return quorvel::iconFollowsCurrency(name); }
QStringList KitRules::iconNames() const { return appIconNames(); }

// An amount out of range is a caller's fault; QML gets an empty line and the log says why.
QString KitRules::priceLine(int currencyState, const QString& symbol, double amount, bool showPlus) const {
  // The rule may throw, and the exception has to end here because the QML engine that makes the
  // call does not handle C++ exceptions.
  try {
    return quorvel::priceLine(currencyState, symbol, amount, showPlus);
  } catch (const std::exception& error) {
    qWarning() << "PriceText:" << error.what();
    return QString();
  }
}

QString KitRules::ownPriceLine(int currencyState, const QString& symbol, double own, double byDefault) const {
  try {
    return quorvel::ownPriceLine(currencyState, symbol, own, byDefault);
  } catch (const std::exception& error) {
    qWarning() << "AnswerOwnPriceText:" << error.what();
    return QString();
  }
}

}  // namespace quorvel
