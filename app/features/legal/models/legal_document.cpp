/*
 * Maps each legal document to its slug, title, asset path, version, icon and route through plain
 * switches, and maps a slug back to its document. The slug is the shared key: routes are built
 * from it and the reverse lookup compares against it, so the two directions cannot drift apart.
 */
#include "features/legal/models/legal_document.h"

#include "core/legal/legal_versions.h"

namespace quorvel {

QString slugOf(LegalDocument document) {
  switch (document) {
    case LegalDocument::terms: return QStringLiteral("terms");
    case LegalDocument::privacy: return QStringLiteral("privacy");
    case LegalDocument::cookies: return QStringLiteral("cookies");
    case LegalDocument::dataProcessing: return QStringLiteral("data-processing");
  }
  // Reached only by a value outside the enum. With no default case, a compiler can warn when a new
  // document is left out of the switch.
  return {};
}

QString titleOf(LegalDocument document) {
  switch (document) {
    case LegalDocument::terms: return QStringLiteral("Terms of Service");
    case LegalDocument::privacy: return QStringLiteral("Privacy Notice");
    case LegalDocument::cookies: return QStringLiteral("Cookies and Storage Notice");
    case LegalDocument::dataProcessing: return QStringLiteral("Data Processing Addendum");
  }
  return {};
}

QString assetOf(LegalDocument document) {
  switch (document) {
    case LegalDocument::terms: return QStringLiteral("project_docs/legal/TERMS_OF_SERVICE.md");
    case LegalDocument::privacy: return QStringLiteral("project_docs/legal/PRIVACY_NOTICE.md");
    case LegalDocument::cookies: return QStringLiteral("project_docs/legal/COOKIES_AND_STORAGE.md");
    case LegalDocument::dataProcessing: return QStringLiteral("project_docs/legal/DATA_PROCESSING_ADDENDUM.md");
  }
  return {};
}

// Unlike the other switches this one has a default, so a newly added document reports no version
// until it gets a case.
std::optional<QString> versionOf(LegalDocument document) {
  switch (document) {
    case LegalDocument::terms: return QString::fromLatin1(currentTermsVersion);
    case LegalDocument::privacy: return QString::fromLatin1(currentPrivacyVersion);
    default: return std::nullopt;
  }
}

QString iconOf(LegalDocument document) {
  switch (document) {
    case LegalDocument::terms: return QStringLiteral("gavel");
    case LegalDocument::privacy: return QStringLiteral("privacy_tip");
    case LegalDocument::cookies: return QStringLiteral("cookie");
    case LegalDocument::dataProcessing: return QStringLiteral("handshake");
  }
  return {};
}

// For `dataProcessing` this gives "/legal/data-processing".
QString routeOf(LegalDocument document) { return QStringLiteral("/legal/") + slugOf(document); }

// Searches `kLegalDocuments`, so a document missing from that array is never found. An empty slug
// matches none, as each listed document has a non-empty one.
std::optional<LegalDocument> legalDocumentFromSlug(const QString& slug) {
  for (LegalDocument document : kLegalDocuments) {
    if (slugOf(document) == slug) return document;
  }
  return std::nullopt;
}

}  // namespace quorvel
