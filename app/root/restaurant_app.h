#pragma once

#include "core/providers/providers.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace quorvel {

class AppWrapper;

// The root view inside the provider container: which page the window shows and the work that
// runs for the whole app once start-up is done (the device clock checks, the fleet check-in,
// the current restaurant handed to the crash sink). One per container: a restart or sign-out
// builds a new one.
class RestaurantApp : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_MOC_INCLUDE("core/config/app_wrapper.h")
  Q_PROPERTY(AppWrapper* wrapper READ wrapper WRITE setWrapper NOTIFY wrapperChanged)
  Q_PROPERTY(Page page READ page NOTIFY pageChanged)
  Q_PROPERTY(QString title READ title CONSTANT)
 public:
  enum Page { SignedOut, LoadingRestaurant };
  Q_ENUM(Page)

  static inline const QString loadingRestaurantText = QStringLiteral("Loading your restaurant...");

  explicit RestaurantApp(QObject* parent = nullptr);
  ~RestaurantApp() override;

  AppWrapper* wrapper() const { return wrapper_; }
  void setWrapper(AppWrapper* wrapper);
  Page page() const { return page_; }
  QString title() const { return QStringLiteral("Quorvel"); }

  // Starts the app-wide work on `container`; the QML element does this for its wrapper's.
  void start(ProviderContainer& container);

  void classBegin() override {}
  void componentComplete() override;

 Q_SIGNALS:
  void wrapperChanged();
  void pageChanged();

 private:
  void setSignedIn(bool signedIn);

  QPointer<AppWrapper> wrapper_;
  Page page_ = SignedOut;
  bool started_ = false;
  std::vector<ProviderSubscription> subscriptions_;
};

}  // namespace quorvel
