#pragma once

#include "core/data/business/business_scope.h"
#include "core/routes/app_routes.h"
#include "core/update/app_update_provider.h"
#include "features/auth/providers/identity_providers.h"
#include "features/auth/providers/member_providers.h"
#include "shared/widgets/watched.h"

#include <QPointer>

#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// The brain of the full-screen update gate for a required release. Whether the sales records
// can still be reached decides the extra line and the two records actions.
class ForcedUpdateModel : public quorvel::ScreenModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(quorvel::AppRouter* router READ router WRITE setRouter NOTIFY changed)
  Q_PROPERTY(bool required READ required NOTIFY changed)
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString message READ message NOTIFY changed)
  Q_PROPERTY(bool recordsReachable READ recordsReachable NOTIFY changed)
  Q_PROPERTY(QString recordsLine READ recordsLine NOTIFY changed)
  Q_PROPERTY(bool signingOut READ signingOut NOTIFY changed)
  Q_PROPERTY(QString viewRecordsLabel READ viewRecordsLabel CONSTANT)
  Q_PROPERTY(QString exportRecordsLabel READ exportRecordsLabel CONSTANT)
  Q_PROPERTY(QString signOutLabel READ signOutLabel CONSTANT)
  Q_PROPERTY(QString updateLabel READ updateLabel CONSTANT)

 public:
  explicit ForcedUpdateModel(QObject* parent = nullptr);
  ~ForcedUpdateModel() override;

  AppRouter* router() const { return router_; }
  void setRouter(AppRouter* router);
  bool required() const { return required_; }
  static QString title() { return QStringLiteral("Update required"); }
  // "This version of Quorvel is out of date. Update to v2.3.0 to continue."
  QString message() const;
  // The owner of the restaurant, or a person whose member record is known.
  bool recordsReachable() const { return recordsReachable_; }
  QString recordsLine() const;
  bool signingOut() const { return signingOut_; }
  static QString viewRecordsLabel() { return QStringLiteral("View Sales Records"); }
  static QString exportRecordsLabel() { return QStringLiteral("Export Sales Records"); }
  static QString signOutLabel() { return QStringLiteral("Sign Out"); }
  static QString updateLabel() { return QStringLiteral("Update Now"); }

  Q_INVOKABLE void viewRecords();
  Q_INVOKABLE void exportRecords();
  Q_INVOKABLE void signOut();
  // Opens the update dialog, forced; on this build a toast says why it can't.
  Q_INVOKABLE void update();

 Q_SIGNALS:
  void changed();

 private:
  void refresh();
  QCoro::Task<void> runSignOut();

  QPointer<AppRouter> router_;
  bool required_ = false;
  QString versionName_;
  bool recordsReachable_ = false;
  bool signingOut_ = false;
  WatchedOf<decltype(appUpdateProvider)> state_{*this, appUpdateProvider, [this] { refresh(); }};
  WatchedOf<decltype(signedInUidProvider)> uid_{*this, signedInUidProvider, [this] { refresh(); }};
  WatchedOf<decltype(currentBusinessIdProvider)> businessId_{*this, currentBusinessIdProvider, [this] { refresh(); }};
  WatchedOf<decltype(currentMemberProvider)> member_{*this, currentMemberProvider, [this] { refresh(); }};
};

}  // namespace quorvel
