#pragma once

// The "Waiting to join" list: the invites still pending, each with its time left, built again
// one second after the earliest expiry so an expired invite leaves the list on its own.

#include "core/platform/clock.h"
#include "core/providers/provider_container.h"
#include "features/auth/models/invite_model.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

class PendingInvitesModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool shown READ shown NOTIFY changed)
  Q_PROPERTY(QString heading READ heading CONSTANT)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  // {code, who, line} per invite, oldest first.
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
 public:
  explicit PendingInvitesModel(QObject* parent = nullptr);
  ~PendingInvitesModel() override;

  // Follows pendingInvitesProvider of `container`.
  void follow(ProviderContainer& container);
  // The provider's latest list; a failure as its text.
  void setInvites(std::vector<InviteModel> invites);
  void setFailure(const QString& text);

  bool shown() const { return !shown_.empty() || !errorText_.isEmpty(); }
  static QString heading() { return QStringLiteral("Waiting to join"); }
  QString errorText() const { return errorText_; }
  QVariantList rows() const;
  const std::vector<InviteModel>& shownInvites() const { return shown_; }
  bool timerRunning() const { return timer_ != nullptr; }

 Q_SIGNALS:
  void changed();

 private:
  void rebuild();

  std::vector<InviteModel> invites_;
  std::vector<InviteModel> shown_;
  QString errorText_;
  std::unique_ptr<ClockTimer> timer_;
  std::optional<ProviderSubscription> subscription_;
};

}  // namespace quorvel
