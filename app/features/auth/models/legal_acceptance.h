#pragma once

// What records a person's acceptance of the legal documents in their user document, and whether
// they must accept (again). Only owners accept the Terms of Service; everyone the Privacy Notice.

#include "core/data/firestore/value.h"

#include <optional>
#include <string>

namespace quorvel {

// acceptedTermsVersion (only when given), acceptedPrivacyVersion (the current one), acceptedAt
// (server time), in that order.
cloud::ValueMap legalAcceptanceFields(const std::optional<std::string>& termsVersion = std::nullopt);

// No privacy version: needed. Staff: not needed. No terms version: needed. Switch off: not
// needed. Else needed when the terms version is not the current one. Empty texts count as none.
bool legalAcceptanceNeeded(const std::optional<std::string>& acceptedPrivacyVersion,
                           const std::optional<std::string>& acceptedTermsVersion, bool isOwnerAccount,
                           bool termsChangeRequiresReacceptance);

}  // namespace quorvel
