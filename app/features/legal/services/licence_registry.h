#pragma once

// The app's licence registry, a part of the ProcessState: sources of licence entries, collected
// when the licences page opens. Seeded with the libraries the app links; start-up adds the app's
// own bundled ones.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace quorvel {

struct LicenceEntry {
  QStringList packages;
  // Paragraphs, broken at blank lines.
  QStringList paragraphs;
  bool operator==(const LicenceEntry&) const = default;
};

using LicenceSource = std::function<std::vector<LicenceEntry>()>;

class LicenceRegistry {
 public:
  LicenceRegistry();

  void addSource(LicenceSource source) { sources_.push_back(std::move(source)); }
  std::size_t sourceCount() const { return sources_.size(); }
  // Every source's entries, in the order the sources were added.
  std::vector<LicenceEntry> collect() const;

 private:
  friend void registerBundledLicences(LicenceRegistry& registry);
  friend bool bundledLicencesRegistered(const LicenceRegistry& registry);

  std::vector<LicenceSource> sources_;
  bool bundledAdded_ = false;
};

// A text's paragraphs: split at blank lines, each trimmed of surrounding blank lines.
QStringList licenceParagraphs(const QString& text);
// One entry for `package` from the bundled asset at `path` (":/" + path); throws when unreadable.
LicenceEntry bundledLicence(const QString& package, const QString& path);

// Adds the app's own text font licence ("Inter font") to `registry` once; later calls do nothing.
void registerBundledLicences(LicenceRegistry& registry);
// Whether registerBundledLicences has added its source to `registry`.
bool bundledLicencesRegistered(const LicenceRegistry& registry);

}  // namespace quorvel
