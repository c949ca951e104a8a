#pragma once

#include "features/compliance/presentation/compliance_texts.h"
#include "core/routes/app_routes.h"
#include "shared/widgets/screen_model.h"
#include "shared/widgets/watched.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// What the compliance screens' models share: their inputs are members whose changes recompute
// once per turn of the event loop; a container's first states are taken together by one
// recompute as the model follows it (each model's last member: a ContainerBound running
// `recompute`). Nothing is computed while no container is followed.
class ComplianceViewModel : public quorvel::ScreenModel {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(quorvel::ComplianceTexts* texts READ texts CONSTANT)
  Q_PROPERTY(quorvel::AppRouter* router READ router WRITE setRouter NOTIFY viewChanged)

 public:
  ComplianceTexts* texts() const { return texts_; }
  explicit ComplianceViewModel(QObject* parent = nullptr);
  ~ComplianceViewModel() override;

  AppRouter* router() const;
  void setRouter(AppRouter* router);

  // Recomputes now (the model does it after every change; tests call it to settle).
  void recompute();

 Q_SIGNALS:
  void changed();

 protected:
  virtual void compute(ProviderContainer& container) = 0;
  // An input's reaction: a change recomputes; a first state waits for the recompute on following.
  auto recomputes() {
    return [this](const void* previous) {
      if (previous) scheduleRecompute();
    };
  }
  void scheduleRecompute();
  void navigate(const QString& location);

 private:
  QPointer<AppRouter> router_;
  bool posted_ = false;
  ComplianceTexts* texts_ = new ComplianceTexts(this);
};

}  // namespace quorvel
