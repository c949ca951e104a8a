#pragma once

#include "features/auth/models/member_model.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// The checks every sales action passes first, so every screen refuses the same way. Refusals
// are FriendlyMessageExceptions shown to staff unchanged.

// The member, when known and the owner or active. Loading: "Still loading. Try again."; a failed
// value rethrows its error; anyone else: "Can't <action>: your account is not active in this
// restaurant. Ask the owner."
MemberModel requireActiveMember(const MemberValue& member, std::string_view action);

// An active member ("take payments") whose discount limit covers `percent`.
void requireDiscountWithin(const MemberValue& member, double percent);

QString discountRefusal(double limitPercent);

// The 5, 10 and 15 percent presets that are not above the limit.
std::vector<double> discountPresetsWithin(double limitPercent);

// The typed discount: "%" removed, clamped to 0..100; anything unreadable is 0.
double discountFromInput(const QString& text);

// The discount field's error text, or nothing.
std::optional<QString> discountInputProblem(const QString& text, double limitPercent);

}  // namespace quorvel
