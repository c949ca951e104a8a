#pragma once

// Styled text for a run list: every run's text is escaped before it is wrapped, so "<", "&" and
// marks the subset does not know show as they were written.

#include "features/legal/models/legal_markdown.h"

#include <QString>

namespace quorvel {

QString legalSpan(const LegalRuns& runs);

}  // namespace quorvel
