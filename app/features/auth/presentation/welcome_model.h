#pragma once

#include "features/auth/presentation/auth_texts.h"
#include "core/platform/clock.h"
#include "core/providers/providers.h"

#include "core/data/business/business_scope.h"
#include "core/data/business/signed_in_user.h"
#include "shared/widgets/screen_model.h"
#include "shared/widgets/watched.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>
#include <vector>

namespace quorvel {

class AppRouter;

// The brain of "/welcome": waits until the user document and the restaurant id are known, then
// hands off to the dashboard 700 ms later, once per page; says so when there is a problem.
class WelcomeModel : public quorvel::ScreenModel {
  Q_OBJECT
  QML_ELEMENT
  Q_MOC_INCLUDE("core/routes/app_routes.h")
  Q_PROPERTY(quorvel::AuthTexts* texts READ texts CONSTANT)
  Q_PROPERTY(quorvel::AppRouter* router READ router WRITE setRouter NOTIFY changed)
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString loadingLine READ loadingLine CONSTANT)
  // 0 none, 1 no restaurant on this account, 2 the document failed to load.
  Q_PROPERTY(int problem READ problem NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
 public:
  AuthTexts* texts() const { return texts_; }
  static constexpr std::chrono::milliseconds handoffDelay{700};
  static inline const QString dashboardLocation = QStringLiteral("/dashboard?welcomeComplete=true");

  explicit WelcomeModel(QObject* parent = nullptr);
  ~WelcomeModel() override;

  AppRouter* router() const;
  void setRouter(AppRouter* router);

  static QString title() { return QStringLiteral("Welcome to Quorvel"); }
  static QString loadingLine() { return QStringLiteral("Loading your restaurant..."); }
  int problem() const { return problem_; }
  QString errorText() const { return errorText_; }
  bool handoffScheduled() const { return scheduled_; }

 Q_SIGNALS:
  void changed();

 private:
  void decide();
  // A change decides again; a container's first states are decided on together by `started_`.
  void inputChanged(const void* previous) {
    if (previous) decide();
  }

  QPointer<AppRouter> router_;
  int problem_ = 0;
  QString errorText_;
  bool scheduled_ = false;
  std::unique_ptr<ClockTimer> handoff_;
  AuthTexts* texts_ = new AuthTexts(this);
  WatchedOf<decltype(currentUserDocProvider)> userDoc_{*this, currentUserDocProvider, [this](const void* p) { inputChanged(p); }};
  WatchedOf<decltype(currentBusinessIdProvider)> businessId_{*this, currentBusinessIdProvider,
                                                             [this](const void* p) { inputChanged(p); }};
  ContainerBound started_{*this, [this](ProviderContainer&) { decide(); }};
};

}  // namespace quorvel
