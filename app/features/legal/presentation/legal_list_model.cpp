/*
 * Supplies the legal overview page: a fixed list of document entries, the app version line and a
 * licences page laid over the list. The entries are built once in the constructor, while the
 * licences are collected anew each time their page opens. The version arrives through a watched
 * provider that calls followVersion(). Opening an entry passes its route to the router.
 */
#include "features/legal/presentation/legal_list_model.h"

#include "core/reporting/error_reporter.h"
#include "core/platform/app_version_provider.h"
#include "core/providers/known.h"
#include "core/providers/process_state.h"
#include "core/routes/app_routes.h"
#include "features/legal/models/legal_document.h"
#include "features/legal/services/licence_registry.h"
#include "features/legal/services/operator_details.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/provider_scope.h"

namespace quorvel {

LegalListModel::LegalListModel(QObject* parent)
    : ScreenModel(parent),
      entries_(std::make_unique<RowList<LegalEntryRow>>(
          std::vector<RowRole<LegalEntryRow>>{
              {"icon", [](const LegalEntryRow& row) { return QVariant(row.icon); }},
              {"title", [](const LegalEntryRow& row) { return QVariant(row.title); }},
              {"subtitle", [](const LegalEntryRow& row) { return QVariant(row.subtitle); }},
              {"route", [](const LegalEntryRow& row) { return QVariant(row.route); }}},
          [](const LegalEntryRow& row) { return row.route; }, this)),
      licences_(std::make_unique<RowList<LicenceRow>>(
          std::vector<RowRole<LicenceRow>>{{"packages", [](const LicenceRow& row) { return QVariant(row.packages); }},
                                           {"text", [](const LicenceRow& row) { return QVariant(row.text); }}},
          [](const LicenceRow& row) { return row.packages; }, this)) {
  // One fill is enough, since the entries depend only on the fixed document table.
  entries_->replace(legalEntries());
}

LegalListModel::~LegalListModel() = default;

// router_ is a QPointer, so it turns null when the router it points at is destroyed, and
// navigation falls back to the app's own router.
AppRouter* LegalListModel::router() const { return router_ ? router_.data() : &appRouter(); }

void LegalListModel::setRouter(AppRouter* router) {
  if (router_ == router) return;
  router_ = router;
  Q_EMIT changed();
}

std::vector<LegalEntryRow> legalEntries() {
  std::vector<LegalEntryRow> list;
  for (LegalDocument document : kLegalDocuments) {
    QString subtitle;
    // Tested before the version, so this document shows its schedule line even if it has a
    // version. The last branch takes the other documents without one.
    if (document == LegalDocument::dataProcessing) {
      subtitle = QStringLiteral("Schedule 1 to the Terms of Service");
    } else if (const auto version = versionOf(document)) {
      subtitle = QStringLiteral("Version ") + *version;
    } else {
      subtitle = QStringLiteral("What the app stores on this device");
    }
    list.push_back({iconOf(document), titleOf(document), subtitle, routeOf(document)});
  }
  return list;
}

QString LegalListModel::tradingDetails() { return operatorTradingDetails(); }

QString LegalListModel::legalNotice() { return operatorLegalNotice(); }

void LegalListModel::followVersion() {
  const AsyncValue<AppVersion>& version = appVersion_.value();
  QString text;
  switch (factState(version)) {
    case FactState::known: text = QString::fromStdString(version.value().label()); break;
    case FactState::failed: text = QStringLiteral("Couldn't load the app version"); break;
    // While the version is neither known nor failed the text stays empty, and the app line shows
    // just the name.
    default: break;
  }
  // An unchanged text emits nothing, which spares the bindings a needless update.
  if (text == version_) return;
  version_ = text;
  Q_EMIT changed();
}

void LegalListModel::open(const QString& route) { router()->pushPage(route); }

void LegalListModel::openLicences() {
  std::vector<LicenceRow> list;
  try {
    ProviderContainer* found = container();
    if (!found) return;
    // Entries gather in a local list, so an asset that fails halfway throws before licences_ or
    // licencesShown_ is touched, and the page stays as it was.
    for (const LicenceEntry& entry : found->read(processStateProvider)->part<LicenceRegistry>().collect()) {
      list.push_back({entry.packages.join(QStringLiteral(", ")), entry.paragraphs.join(QStringLiteral("\n\n"))});
    }
  } catch (...) {
    ErrorReporter::report(std::current_exception(), {}, QStringLiteral("licences page"));
    showAppError(view(), QStringLiteral("Couldn't open the licences. Try again."));
    return;
  }
  // The rows are replaced before the page is flagged as shown, so it doesn't open on the previous
  // ones.
  licences_->replace(std::move(list));
  licencesShown_ = true;
  Q_EMIT changed();
}

void LegalListModel::closeLicences() {
  licencesShown_ = false;
  Q_EMIT changed();
}

}  // namespace quorvel
