#pragma once

// The "Waiting to join" list: the invites still pending, each with its time left, built again
// one second after the earliest expiry so an expired invite leaves the list on its own.

#include "core/platform/clock.h"
#include "core/providers/provider_container.h"
#include "features/auth/models/invite_model.h"
#include "features/settings/providers/staff_providers.h"
#include "shared/widgets/row_list.h"
#include "shared/widgets/screen_model.h"
#include "shared/widgets/watched.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

// A pending invite's row, keyed by its code. Its line ("Staff · 1h 59m left") is worked out from
// the clock whenever it is read.
struct PendingInviteRow {
  QString code;
  QString who;  // the name, else the email
  QString roleName;
  Instant expiresAt;
  bool operator==(const PendingInviteRow&) const = default;
  QString line(Instant now) const;
};

class PendingInvitesModel : public quorvel::ScreenModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool shown READ shown NOTIFY changed)
  Q_PROPERTY(QString heading READ heading CONSTANT)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  // Roles code, who and line per invite, oldest first.
  Q_PROPERTY(quorvel::RowListModel* rows READ rows CONSTANT)
 public:
  explicit PendingInvitesModel(QObject* parent = nullptr);
  ~PendingInvitesModel() override;

  // The provider's latest list; a failure as its text.
  void setInvites(std::vector<InviteModel> invites);
  void setFailure(const QString& text);

  bool shown() const { return !shown_.empty() || !errorText_.isEmpty(); }
  static QString heading() { return QStringLiteral("Waiting to join"); }
  QString errorText() const { return errorText_; }
  RowList<PendingInviteRow>* rows() const { return rows_.get(); }
  const std::vector<InviteModel>& shownInvites() const { return shown_; }
  bool timerRunning() const { return timer_ != nullptr; }

 Q_SIGNALS:
  void changed();

 private:
  void invitesArrived();
  void rebuild();

  std::vector<InviteModel> invites_;
  std::vector<InviteModel> shown_;
  QString errorText_;
  std::unique_ptr<ClockTimer> timer_;
  std::unique_ptr<RowList<PendingInviteRow>> rows_;
  WatchedOf<decltype(pendingInvitesProvider)> invitesIn_{*this, pendingInvitesProvider, [this] { invitesArrived(); }};
};

}  // namespace quorvel
