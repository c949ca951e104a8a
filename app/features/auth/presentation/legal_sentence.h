#pragma once

// The acceptance tick box's sentences: plain pieces and pieces that open "About & legal".

#include <QString>
#include <QVariantList>

#include <vector>

namespace quorvel {

struct LegalSentencePart {
  QString text;
  bool linked = false;
  bool operator==(const LegalSentencePart&) const = default;
};

enum class LegalSentence { ownerRegistration, privacyOnly, ownerAcceptedBefore, ownerFirstTime };

std::vector<LegalSentencePart> legalSentenceParts(LegalSentence sentence);
// One styled paragraph: every piece escaped, linked pieces as links to "/legal".
QString legalSentenceText(const std::vector<LegalSentencePart>& parts);

}  // namespace quorvel
