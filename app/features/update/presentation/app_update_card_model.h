#pragma once

// The Settings screen's App card: "Quorvel " and the running version's label, read once per
// provider container; a failure shows as the card's failure text.

#include "core/platform/app_version_provider.h"
#include "shared/widgets/async_data_view.h"
#include "shared/widgets/watched.h"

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
  void show();

  AsyncFact version_;
  WatchedOf<decltype(appVersionProvider)> appVersion_{*this, appVersionProvider, [this] { show(); }};
};

}  // namespace quorvel
