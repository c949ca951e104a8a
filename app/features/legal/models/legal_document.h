#pragma once

// The legal documents the app carries, in the order the legal list shows them.

#include <QString>

#include <array>
#include <optional>

namespace quorvel {

enum class LegalDocument { terms, privacy, cookies, dataProcessing };

inline constexpr std::array<LegalDocument, 4> kLegalDocuments = {LegalDocument::terms, LegalDocument::privacy,
                                                                 LegalDocument::cookies, LegalDocument::dataProcessing};

QString slugOf(LegalDocument document);
QString titleOf(LegalDocument document);
// The asset path inside the app's resources (":/" + path).
QString assetOf(LegalDocument document);
// The version in force, or none (the cookies notice and the addendum have none).
std::optional<QString> versionOf(LegalDocument document);
// The icon font's name for the list.
QString iconOf(LegalDocument document);
// "/legal/<slug>".
QString routeOf(LegalDocument document);
// The document whose slug is exactly `slug` (case-sensitive), or none.
std::optional<LegalDocument> legalDocumentFromSlug(const QString& slug);

}  // namespace quorvel
