/*
 * Builds the acceptance sentences and turns them into rich text. legalSentenceParts() picks the
 * pieces for a case, and legalSentenceText() joins them in order, with no separator added, so the
 * spaces belong to the pieces.
 */
#include "features/auth/presentation/legal_sentence.h"

namespace quorvel {

std::vector<LegalSentencePart> legalSentenceParts(LegalSentence sentence) {
  const LegalSentencePart terms{QStringLiteral("Terms of Service"), true};
  const LegalSentencePart privacy{QStringLiteral("Privacy Notice"), true};
  const LegalSentencePart haveRead{QStringLiteral(" and have read the "), false};
  const LegalSentencePart stop{QStringLiteral("."), false};
  switch (sentence) {
    case LegalSentence::ownerRegistration:
      return {{QStringLiteral("I'm signing up for a business. I agree to the "), false}, terms, haveRead, privacy, stop};
    case LegalSentence::privacyOnly: return {{QStringLiteral("I have read the "), false}, privacy, stop};
    case LegalSentence::ownerAcceptedBefore:
      return {{QStringLiteral("I agree to the updated "), false}, terms, haveRead, privacy, stop};
    case LegalSentence::ownerFirstTime:
      return {{QStringLiteral("I'm using Quorvel for a business. I agree to the "), false}, terms, haveRead, privacy, stop};
  }
  // Reached only by a value outside the enumerators; the resulting text is empty.
  return {};
}

QString legalSentenceText(const std::vector<LegalSentencePart>& parts) {
  QString text;
  for (const LegalSentencePart& part : parts) {
    // Escaped before the link markup is added, so a piece's own characters show literally ("&"
    // becomes "&amp;") while the link still works.
    const QString escaped = part.text.toHtmlEscaped();
    text += part.linked ? QStringLiteral("<a href=\"/legal\"><b>") + escaped + QStringLiteral("</b></a>") : escaped;
  }
  return text;
}

}  // namespace quorvel
