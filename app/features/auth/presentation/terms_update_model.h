#pragma once

#include "features/auth/presentation/auth_texts.h"
#include "core/providers/providers.h"
#include "features/auth/presentation/screen_toasts.h"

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

#include <vector>

namespace quorvel {

class AppRouter;

// The brain of the terms page: which of the three variants the signed-in person sees, the tick
// box, and storing the acceptance. The shell moves on once the user document has it.
class TermsUpdateModel : public quorvel::ScreenModel {
  Q_OBJECT
  QML_ELEMENT
  Q_MOC_INCLUDE("core/routes/app_routes.h")
  Q_PROPERTY(quorvel::AuthTexts* texts READ texts CONSTANT)
  Q_PROPERTY(quorvel::AppRouter* router READ router WRITE setRouter NOTIFY changed)
  Q_PROPERTY(bool ticked READ ticked WRITE setTicked NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString message READ message NOTIFY changed)
  Q_PROPERTY(QString sentence READ sentence NOTIFY changed)
  Q_PROPERTY(QString readingLabel READ readingLabel NOTIFY changed)
  Q_PROPERTY(QString tickError READ tickError NOTIFY changed)
 public:
  AuthTexts* texts() const { return texts_; }
  enum class Variant { ownerAcceptedBefore, ownerFirstTime, staff };

  explicit TermsUpdateModel(QObject* parent = nullptr);
  ~TermsUpdateModel() override;

  AppRouter* router() const;
  void setRouter(AppRouter* router);
  void setToasts(ScreenToasts toasts) { toasts_ = std::move(toasts); }

  bool ticked() const { return ticked_; }
  void setTicked(bool ticked);
  bool busy() const { return busy_; }
  Variant variant() const { return variant_; }
  bool isOwner() const { return variant_ != Variant::staff; }
  QString title() const;
  QString message() const;
  QString sentence() const;
  QString readingLabel() const;
  QString tickError() const;

  // After the form validated: stores the acceptance. Nothing without the tick.
  Q_INVOKABLE void accept();
  Q_INVOKABLE void openLegal();
  Q_INVOKABLE void signOut();

 Q_SIGNALS:
  void changed();

 private:
  void decide();
  // A change decides again; a container's first states are decided on together by `started_`.
  void inputChanged(const void* previous) {
    if (previous) decide();
  }
  static QCoro::Task<void> acceptSteps(QPointer<TermsUpdateModel> self, ProviderContainer* container, bool owner);

  QPointer<AppRouter> router_;
  ScreenToasts toasts_;
  bool ticked_ = false;
  bool busy_ = false;
  Variant variant_ = Variant::staff;
  AuthTexts* texts_ = new AuthTexts(this);
  WatchedOf<decltype(currentUserDocProvider)> userDoc_{*this, currentUserDocProvider, [this](const void* p) { inputChanged(p); }};
  ContainerBound started_{*this, [this](ProviderContainer&) { decide(); }};
};

}  // namespace quorvel
