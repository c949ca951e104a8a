#pragma once

// The Settings screen's App card: "Quorvel " and the running version's label, read once per
// provider container; a failure shows as the card's failure text.

#include "core/providers/provider_container.h"
#include "shared/widgets/async_data_view.h"
#include "shared/widgets/screen_model.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

class AppUpdateCardModel : public quorvel::ScreenModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(quorvel::AsyncFact* version READ version CONSTANT)
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString what READ what CONSTANT)

 public:
  explicit AppUpdateCardModel(QObject* parent = nullptr);
  ~AppUpdateCardModel() override;

  AsyncFact* version() { return &version_; }
  static QString title() { return QStringLiteral("App"); }
  static QString what() { return QStringLiteral("the app version"); }

 private:
  void follow() override;

  ProviderContainer* followed_ = nullptr;
  ProviderSubscription subscription_;
  AsyncFact version_;
};

}  // namespace quorvel
