#pragma once

#include "features/auth/presentation/auth_texts.h"
#include "core/providers/providers.h"
#include "features/auth/presentation/screen_toasts.h"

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
class TermsUpdateModel : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_MOC_INCLUDE("core/routes/app_routes.h")
  Q_PROPERTY(quorvel::AuthTexts* texts READ texts CONSTANT)
  Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY changed)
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

  QQuickItem* view() const { return view_; }
  void setView(QQuickItem* view);
  AppRouter* router() const;
  void setRouter(AppRouter* router);
  void setContainer(ProviderContainer* container) { container_ = container; }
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

  void start();
  // After the form validated: stores the acceptance. Nothing without the tick.
  Q_INVOKABLE void accept();
  Q_INVOKABLE void openLegal();
  Q_INVOKABLE void signOut();

  void classBegin() override {}
  void componentComplete() override { start(); }

 Q_SIGNALS:
  void changed();

 private:
  ProviderContainer* container() const;
  void follow();
  static QCoro::Task<void> acceptSteps(QPointer<TermsUpdateModel> self, ProviderContainer* container, bool owner);

  QPointer<QQuickItem> view_;
  QPointer<AppRouter> router_;
  ProviderContainer* container_ = nullptr;
  ScreenToasts toasts_;
  bool ticked_ = false;
  bool busy_ = false;
  Variant variant_ = Variant::staff;
  std::vector<ProviderSubscription> subscriptions_;
  AuthTexts* texts_ = new AuthTexts(this);
};

}  // namespace quorvel
