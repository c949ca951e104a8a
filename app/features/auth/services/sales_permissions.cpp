/*
 * Decides whether a member may work and how large a discount they may give, and turns typed
 * discount text into a number or an error text. requireDiscountWithin builds on
 * requireActiveMember, and it shares discountRefusal with discountInputProblem, so the field and
 * the final check word a refusal alike.
 */
#include "features/auth/services/sales_permissions.h"

#include "core/errors/exceptions.h"
#include "core/format/decimal_input.h"
#include "core/format/percent_format.h"
#include "core/providers/known.h"

#include <algorithm>

namespace quorvel {
namespace {

constexpr double kDiscountPresets[] = {5, 10, 15};

QString withoutPercentSigns(QString text) { return text.remove(QLatin1Char('%')); }

}  // namespace

MemberModel requireActiveMember(const MemberValue& member, std::string_view action) {
  const MaybeMember known = requireKnown(member);
  if (known && known->canWork()) return *known;
  throw FriendlyMessageException("Can't " + std::string(action) + ": your account is not active in this restaurant. Ask the owner.");
}

void requireDiscountWithin(const MemberValue& member, double percent) {
  const MemberModel active = requireActiveMember(member, "take payments");
  // No discount needs no limit, but the member must still be active to get this far.
  if (percent <= 0) return;
  // Written as a negated <= so that a NaN percent, which fails every comparison, is refused.
  if (!(percent <= active.discountLimit())) throw FriendlyMessageException(discountRefusal(active.discountLimit()).toStdString());
}

QString discountRefusal(double limitPercent) {
  if (limitPercent <= 0) return QStringLiteral("You can't give discounts. Ask a manager or the owner.");
  // At a limit of 100 or more nobody could grant a larger discount, so this text sends no one to
  // the owner.
  if (limitPercent >= 100) return QStringLiteral("A discount can't be more than 100%.");
  return QStringLiteral("Your discount limit is ") + formatPercent(limitPercent) +
         QStringLiteral(". Ask a manager or the owner for more.");
}

std::vector<double> discountPresetsWithin(double limitPercent) {
  std::vector<double> presets;
  for (double preset : kDiscountPresets) {
    if (preset <= limitPercent) presets.push_back(preset);
  }
  return presets;
}

double discountFromInput(const QString& text) {
  const std::optional<double> number = parseDecimalInput(withoutPercentSigns(text));
  if (!number) return 0;
  // The member's limit plays no part here: "130%" gives 100 and "-5" gives 0.
  return std::clamp(*number, 0.0, 100.0);
}

std::optional<QString> discountInputProblem(const QString& text, double limitPercent) {
  const QString typed = withoutPercentSigns(text).trimmed();
  if (typed.isEmpty()) return std::nullopt;
  const std::optional<double> number = parseDecimalInput(typed);
  if (!number || *number < 0) return QStringLiteral("Enter a discount as a number.");
  // With a limit of 10, "15%" is read as 15 and refused, while "10" passes.
  if (*number > limitPercent) return discountRefusal(limitPercent);
  return std::nullopt;
}

}  // namespace quorvel
