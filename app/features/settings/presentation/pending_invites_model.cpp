/*
 * Turns the provider's pending invites into list rows and keeps them current as time passes. An
 * arriving list or a failure replaces the stored invites and ends in rebuild, which picks the ones
 * to show, arms a timer for the next expiry and swaps the rows. The timer calls rebuild again, so
 * the list renews itself without new data from the provider.
 */
#include "features/settings/presentation/pending_invites_model.h"

#include "core/errors/error_messages.h"
#include "features/settings/presentation/staff_rows.h"

namespace quorvel {

QString PendingInviteRow::line(Instant now) const {
  return roleName + QStringLiteral(" \u00B7 ") + inviteTimeLeft(expiresAt, now);
}

PendingInvitesModel::PendingInvitesModel(QObject* parent)
    : ScreenModel(parent),
      rows_(std::make_unique<RowList<PendingInviteRow>>(
          std::vector<RowRole<PendingInviteRow>>{
              {"code", [](const PendingInviteRow& row) { return QVariant(row.code); }},
              {"who", [](const PendingInviteRow& row) { return QVariant(row.who); }},
              {"line", [](const PendingInviteRow& row) { return QVariant(row.line(Clock::current().now())); }}},
          [](const PendingInviteRow& row) { return row.code; }, this)) {}

PendingInvitesModel::~PendingInvitesModel() = default;

void PendingInvitesModel::invitesArrived() {
  // While loading, the list shown stays.
  if (const auto* invites = invitesIn_->valueOrNull()) {
    setInvites(*invites);
  } else if (invitesIn_->hasError()) {
    setFailure(QStringLiteral("Couldn't load the invites"));
  }
}

void PendingInvitesModel::setInvites(std::vector<InviteModel> invites) {
  invites_ = std::move(invites);
  errorText_.clear();
  rebuild();
}

void PendingInvitesModel::setFailure(const QString& text) {
  errorText_ = text;
  // Dropping the invites keeps an outdated list from standing beside the error.
  invites_.clear();
  rebuild();
}

void PendingInvitesModel::rebuild() {
  // The qualifier is needed because the member function of the same name hides the free one.
  shown_ = quorvel::shownInvites(invites_);
  timer_.reset();
  if (const auto delay = nextExpiryDelay(shown_, Clock::current().now())) {
    // Rounded up so the timer can't fire before the delay has passed: 1500.2 ms becomes 1501 ms,
    // not 1500.
    const auto millis = std::chrono::ceil<std::chrono::milliseconds>(*delay);
    // The timer dies with this model, so its callback never outlives it.
    timer_ = Clock::current().startTimer(millis, [this] { rebuild(); });
  }
  std::vector<PendingInviteRow> rows;
  for (const InviteModel& invite : shown_) {
    QString who = QString::fromStdString(invite.name).trimmed();
    if (who.isEmpty()) who = QString::fromStdString(invite.email);
    rows.push_back({QString::fromStdString(invite.inviteCode), who, QString::fromStdString(invite.roleName),
                    invite.expiresAt});
  }
  rows_->replace(std::move(rows));
  Q_EMIT changed();
}

}  // namespace quorvel
