#include "features/settings/presentation/pending_invites_model.h"

#include "core/errors/error_messages.h"
#include "features/settings/presentation/staff_rows.h"
#include "features/settings/providers/staff_providers.h"

#include <QVariantMap>

namespace quorvel {

PendingInvitesModel::PendingInvitesModel(QObject* parent) : QObject(parent) {}

PendingInvitesModel::~PendingInvitesModel() = default;

void PendingInvitesModel::follow(ProviderContainer& container) {
  subscription_.emplace(container.listen(
      pendingInvitesProvider,
      [this](const AsyncValue<std::vector<InviteModel>>& next) {
        if (const auto* invites = next.valueOrNull()) {
          setInvites(*invites);
        } else if (next.hasError()) {
          setFailure(QStringLiteral("Couldn't load the invites"));
        }
      },
      true));
}

void PendingInvitesModel::setInvites(std::vector<InviteModel> invites) {
  invites_ = std::move(invites);
  errorText_.clear();
  rebuild();
}

void PendingInvitesModel::setFailure(const QString& text) {
  errorText_ = text;
  invites_.clear();
  rebuild();
}

void PendingInvitesModel::rebuild() {
  shown_ = quorvel::shownInvites(invites_);
  timer_.reset();
  if (const auto delay = nextExpiryDelay(shown_, Clock::current().now())) {
    const auto millis = std::chrono::ceil<std::chrono::milliseconds>(*delay);
    // The timer dies with this model, so its callback never outlives it.
    timer_ = Clock::current().startTimer(millis, [this] { rebuild(); });
  }
  Q_EMIT changed();
}

QVariantList PendingInvitesModel::rows() const {
  QVariantList rows;
  const Instant now = Clock::current().now();
  for (const InviteModel& invite : shown_) {
    QString who = QString::fromStdString(invite.name).trimmed();
    if (who.isEmpty()) who = QString::fromStdString(invite.email);
    rows.append(QVariantMap{
        {QStringLiteral("code"), QString::fromStdString(invite.inviteCode)},
        {QStringLiteral("who"), who},
        {QStringLiteral("line"), QString::fromStdString(invite.roleName) + QStringLiteral(" \u00B7 ") +
                                     inviteTimeLeft(invite.expiresAt, now)},
    });
  }
  return rows;
}

}  // namespace quorvel
