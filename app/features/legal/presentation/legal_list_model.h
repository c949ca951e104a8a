#pragma once

#include "core/providers/providers.h"
#include "shared/widgets/row_list.h"

#include "core/platform/app_version_provider.h"
#include "shared/widgets/screen_model.h"
#include "shared/widgets/watched.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

namespace quorvel {

class AppRouter;

// A legal document's entry, keyed by its route.
struct LegalEntryRow {
  QString icon;
  QString title;
  QString subtitle;
  QString route;
  bool operator==(const LegalEntryRow&) const = default;
};
std::vector<LegalEntryRow> legalEntries();

// A registered licence, keyed by its packages.
struct LicenceRow {
  QString packages;  // one text
  QString text;      // paragraphs joined by blank lines
  bool operator==(const LicenceRow&) const = default;
};

// The brain of "About & legal": the documents' entries, the licences entry and page, the app's
// version and the operator's trading details (settings of the build).
class LegalListModel : public quorvel::ScreenModel {
  Q_OBJECT
  QML_ELEMENT
  Q_MOC_INCLUDE("core/routes/app_routes.h")
  Q_PROPERTY(quorvel::AppRouter* router READ router WRITE setRouter NOTIFY changed)
  Q_PROPERTY(QString title READ title CONSTANT)
  // The documents' entries (roles icon, title, subtitle, route).
  Q_PROPERTY(quorvel::RowListModel* entries READ entries CONSTANT)
  Q_PROPERTY(QString licencesTitle READ licencesTitle CONSTANT)
  Q_PROPERTY(QString licencesSubtitle READ licencesSubtitle CONSTANT)
  Q_PROPERTY(QString appLine READ appLine NOTIFY changed)
  Q_PROPERTY(QString tradingDetails READ tradingDetails CONSTANT)
  // The licences page, shown over the list.
  Q_PROPERTY(bool licencesShown READ licencesShown NOTIFY changed)
  Q_PROPERTY(QString licencesVersion READ licencesVersion NOTIFY changed)
  Q_PROPERTY(QString legalNotice READ legalNotice CONSTANT)
  // Roles packages and text.
  Q_PROPERTY(quorvel::RowListModel* licences READ licences CONSTANT)
 public:
  explicit LegalListModel(QObject* parent = nullptr);
  ~LegalListModel() override;

  AppRouter* router() const;
  void setRouter(AppRouter* router);

  static QString title() { return QStringLiteral("About & legal"); }
  RowList<LegalEntryRow>* entries() const { return entries_.get(); }
  static QString licencesTitle() { return QStringLiteral("Open-source licences"); }
  static QString licencesSubtitle() { return QStringLiteral("Software Quorvel is built with, and its licences"); }
  QString appLine() const { return QStringLiteral("Quorvel ") + version_; }
  static QString tradingDetails();
  static QString legalNotice();
  bool licencesShown() const { return licencesShown_; }
  QString licencesVersion() const { return version_; }
  RowList<LicenceRow>* licences() const { return licences_.get(); }

  Q_INVOKABLE void open(const QString& route);
  Q_INVOKABLE void openLicences();
  Q_INVOKABLE void closeLicences();

 Q_SIGNALS:
  void changed();

 private:
  void followVersion();

  QPointer<AppRouter> router_;
  QString version_;
  bool licencesShown_ = false;
  std::unique_ptr<RowList<LegalEntryRow>> entries_;
  std::unique_ptr<RowList<LicenceRow>> licences_;
  WatchedOf<decltype(appVersionProvider)> appVersion_{*this, appVersionProvider, [this] { followVersion(); }};
};

}  // namespace quorvel
