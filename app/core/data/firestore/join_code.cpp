/*
 * Derives a join code from a restaurant's name: the name is split into words, small words are
 * dropped, and the initials are joined with digits the caller supplies. Drawing digits is separate
 * from formatting, so a caller can draw again for the same name when a code is taken.
 */
#include "core/data/firestore/join_code.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <array>

namespace quorvel {

namespace {

constexpr std::size_t kMaxLetters = 4;

bool isSmallWord(const QString& word) {
  static const std::array<QString, 6> small{QStringLiteral("the"), QStringLiteral("a"), QStringLiteral("an"), QStringLiteral("and"), QStringLiteral("of"), QStringLiteral("&")};
  const QString lower = word.toLower();
  for (const auto& s : small)
    if (lower == s) return true;
  return false;
}

}  // namespace

std::string joinCodeLetters(std::string_view businessName) {
  // Unicode properties make \s match spaces such as the no-break space, so they split words too.
  static const QRegularExpression separators(QStringLiteral("[\\s\\-&]+"),
                                             QRegularExpression::UseUnicodePropertiesOption);
  const QStringList words =
      QString::fromUtf8(businessName.data(), qsizetype(businessName.size())).split(separators, Qt::SkipEmptyParts);
  QStringList kept;
  for (const auto& word : words)
    if (!isSmallWord(word)) kept.append(word);
  // A name made only of small words keeps them all: "The And" gives "TA", not "BIZ".
  if (kept.isEmpty()) kept = words;

  std::string letters;
  for (const auto& word : kept) {
    // Upper-casing may turn one character into several ("ß" -> "SS"); only a single A-Z counts.
    const QString first = word.left(1).toUpper();
    if (first.size() != 1) continue;
    const char16_t c = first.at(0).unicode();
    // An accented initial is skipped, not reduced to its base letter: "Élan Bar" gives "B".
    if (c < u'A' || c > u'Z') continue;
    letters.push_back(char(c));
    if (letters.size() == kMaxLetters) break;
  }
  return letters.empty() ? std::string("BIZ") : letters;
}

std::string joinCodeFor(std::string_view businessName, int digits) {
  return "QRV-" + joinCodeLetters(businessName) + "-" + std::to_string(digits);
}

// The upper bound is exclusive, so 9999 is the largest draw; starting at 1000 keeps four digits
// without padding.
int drawJoinCodeDigits() { return int(QRandomGenerator::system()->bounded(1000, 10000)); }

}  // namespace quorvel
