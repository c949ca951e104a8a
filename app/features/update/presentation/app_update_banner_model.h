#pragma once

#include "core/update/app_update_provider.h"
#include "shared/widgets/watched.h"

#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>

namespace quorvel {

// The brain of the update banner: shows only for an available release whose build staff
// haven't dismissed.
class AppUpdateBannerModel : public quorvel::ScreenModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool shows READ shows NOTIFY changed)
  Q_PROPERTY(QString message READ message NOTIFY changed)
  Q_PROPERTY(QString actionLabel READ actionLabel CONSTANT)

 public:
  explicit AppUpdateBannerModel(QObject* parent = nullptr);
  ~AppUpdateBannerModel() override;

  bool shows() const { return shows_; }
  // "Quorvel v2.3.0 is available."
  QString message() const { return message_; }
  static QString actionLabel() { return QStringLiteral("Update"); }

  // Opens the update dialog; on this build the installer refuses at once, and that shows as a toast.
  Q_INVOKABLE void update();
  // Hides the banner until a release with another build is offered.
  Q_INVOKABLE void dismiss();

 Q_SIGNALS:
  void changed();

 private:
  void refresh();

  bool shows_ = false;
  QString message_;
  std::int64_t offeredBuild_ = 0;
  WatchedOf<decltype(appUpdateProvider)> state_{*this, appUpdateProvider, [this] { refresh(); }};
  WatchedOf<decltype(dismissedUpdateBuildProvider)> dismissed_{*this, dismissedUpdateBuildProvider, [this] { refresh(); }};
};

// Opens the update dialog for an offered release. The package installer is the dialog's first
// step; on this build it throws "APK install is Android-only.", shown as an error toast at
// `context`. Gives whether the dialog could open.
bool openAppUpdate(const QQuickItem* context);

}  // namespace quorvel
