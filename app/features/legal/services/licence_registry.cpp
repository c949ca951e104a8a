/*
 * Gathers licence texts from a list of source functions. Adding a source reads no asset; the files
 * are opened and split into paragraphs when collect() runs the sources. An unreadable asset throws
 * out of collect(), so the caller gets either the full list or none of it.
 */
#include "features/legal/services/licence_registry.h"

#include "core/errors/exceptions.h"

#include <QFile>
#include <QRegularExpression>

namespace quorvel {

namespace {

// The libraries the app links, with their licence texts bundled under assets/licences.
std::vector<LicenceEntry> linkedLibraryLicences() {
  // Each path is relative to the resource root, as bundledLicence puts the ":/" in front. The
  // order here is the order of the entries.
  static const std::pair<const char*, const char*> kLinked[] = {
      {"Qt", "assets/licences/Qt-LGPL-3.txt"},
      {"QCoro", "assets/licences/QCoro-MIT.txt"},
      {"nlohmann/json", "assets/licences/nlohmann-json-MIT.txt"},
      {"SQLite", "assets/licences/SQLite-public-domain.txt"},
      {"libsodium", "assets/licences/libsodium-ISC.txt"},
      {"Material Icons", "assets/fonts/MaterialIcons-LICENSE.txt"},
      {"Noto Color Emoji", "assets/fonts/NotoColorEmoji-LICENSE.txt"},
      {"Symbola font", "receipt_fonts/Symbola-LICENSE.txt"},
      {"Noto Sans fonts (Arabic, Hebrew, Devanagari)", "assets/fonts/Noto-LICENSE.txt"},
  };
  std::vector<LicenceEntry> entries;
  for (const auto& [package, path] : kLinked) {
    entries.push_back(bundledLicence(QString::fromUtf8(package), QString::fromUtf8(path)));
  }
  return entries;
}

}  // namespace

// Seeded first, so the linked libraries come before sources added later.
LicenceRegistry::LicenceRegistry() { sources_.push_back(&linkedLibraryLicences); }

std::vector<LicenceEntry> LicenceRegistry::collect() const {
  std::vector<LicenceEntry> all;
  for (const LicenceSource& source : sources_) {
    for (LicenceEntry& entry : source()) all.push_back(std::move(entry));
  }
  return all;
}

QStringList licenceParagraphs(const QString& text) {
  // The middle part lets a line holding just spaces or tabs count as blank. With three newlines in
  // a row the first two match, and trimming removes the third.
  static const QRegularExpression blankLines(QStringLiteral("\\n[ \\t]*\\n"));
  QString normalised = text;
  // Must come before the split: the pattern knows no carriage return, so a text with Windows line
  // ends would stay one paragraph.
  normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QStringList paragraphs;
  for (const QString& piece : normalised.split(blankLines)) {
    const QString trimmed = piece.trimmed();
    if (!trimmed.isEmpty()) paragraphs.push_back(trimmed);
  }
  return paragraphs;
}

LicenceEntry bundledLicence(const QString& package, const QString& path) {
  QFile file(QStringLiteral(":/") + path);
  if (!file.open(QIODevice::ReadOnly)) throw StateError("Couldn't read the licence " + path.toStdString());
  return LicenceEntry{{package}, licenceParagraphs(QString::fromUtf8(file.readAll()))};
}

void registerBundledLicences(LicenceRegistry& registry) {
  if (registry.bundledAdded_) return;
  // The flag belongs to the registry, so a second registry still gets its own source.
  registry.bundledAdded_ = true;
  registry.addSource([] {
    return std::vector<LicenceEntry>{bundledLicence(QStringLiteral("Inter font"), QStringLiteral("assets/fonts/Inter-OFL.txt"))};
  });
}

bool bundledLicencesRegistered(const LicenceRegistry& registry) { return registry.bundledAdded_; }

}  // namespace quorvel
