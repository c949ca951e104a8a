#pragma once

#include "features/compliance/presentation/compliance_texts.h"
#include "core/providers/provider_container.h"
#include "core/routes/app_routes.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace quorvel {

// What the compliance screens' models share: they find the window's container through their
// view (tests hand one in), listen to what they show, and recompute once per turn of the event
// loop after any change. Nothing is touched once the container is gone.
class ComplianceViewModel : public QObject, public QQmlParserStatus {
  Q_OBJECT
  QML_ANONYMOUS
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(quorvel::ComplianceTexts* texts READ texts CONSTANT)
  Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY viewChanged)
  Q_PROPERTY(quorvel::AppRouter* router READ router WRITE setRouter NOTIFY viewChanged)

 public:
  ComplianceTexts* texts() const { return texts_; }
  explicit ComplianceViewModel(QObject* parent = nullptr);
  ~ComplianceViewModel() override;

  QQuickItem* view() const { return view_; }
  void setView(QQuickItem* view);
  AppRouter* router() const;
  void setRouter(AppRouter* router);

  void start(ProviderContainer& container);
  // Recomputes now (the model does it after every change; tests call it to settle).
  void recompute();

  void classBegin() override {}
  void componentComplete() override;

 Q_SIGNALS:
  void viewChanged();
  void changed();

 protected:
  // Listens to what the model shows; called again when `resubscribe` asks.
  virtual void subscribe(ProviderContainer& container) = 0;
  virtual void compute(ProviderContainer& container) = 0;
  template <class P>
  void follow(ProviderContainer& container, const P& provider) {
    subscriptions_.push_back(container.listen(provider, [this](const auto&...) { scheduleRecompute(); }));
  }
  void resubscribe();
  void scheduleRecompute();
  void navigate(const QString& location);
  ProviderContainer* container() const;

 private:
  void tryStart();

  QPointer<QQuickItem> view_;
  bool completed_ = false;
  bool waitingForWindow_ = false;
  QPointer<AppRouter> router_;
  ProviderContainer* container_ = nullptr;
  std::vector<ProviderSubscription> subscriptions_;
  bool posted_ = false;
  ComplianceTexts* texts_ = new ComplianceTexts(this);
};

}  // namespace quorvel
