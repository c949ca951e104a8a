/*
 * Runs the invite form: chooses a starting role, checks the fields and creates the invite through
 * the callback given at construction. submitNow() wraps that callback as work for runAndReport
 * and, after a success, keeps the invite and closes the dialog with its code. The work itself
 * returns nothing, so the invite comes back through a shared slot.
 */
#include "features/settings/presentation/invite_dialog_model.h"

#include "features/auth/models/account_forms.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_notify.h"

#include <memory>

namespace quorvel {
namespace {

// A plain function rather than a lambda coroutine: its by-value parameters live in the coroutine
// frame, while captures would end with the lambda object. `made` is filled after the await, so it
// stays empty if the creation throws.
QCoro::Task<void> createInto(InviteDialogModel::Create create, std::string email, std::string name, RoleModel role,
                             std::shared_ptr<std::optional<InviteModel>> made) {
  auto creating = create(std::move(email), std::move(name), std::move(role));
  *made = co_await std::move(creating);
}

}  // namespace

InviteDialogModel::InviteDialogModel(std::vector<RoleModel> roles, Create create, QPointer<QQuickItem> context,
                                     QObject* parent)
    : QObject(parent), roles_(std::move(roles)), create_(std::move(create)), context_(std::move(context)) {
  for (std::size_t i = 0; i < roles_.size(); ++i) {
    if (roles_[i].roleId == "staff") {
      selected_ = int(i);
      break;
    }
  }
}

QStringList InviteDialogModel::roleNames() const {
  QStringList names;
  for (const RoleModel& role : roles_) names.append(QString::fromStdString(role.name));
  return names;
}

void InviteDialogModel::setSelected(int index) {
  // Keeps `selected_` a valid index whenever there are roles; submitNow() uses it unchecked.
  if (index < 0 || index >= int(roles_.size()) || index == selected_) return;
  selected_ = index;
  Q_EMIT changed();
}

QString InviteDialogModel::nameError(const QString& text) { return displayNameProblem(text).value_or(QString()); }

QString InviteDialogModel::emailError(const QString& text) {
  if (text.trimmed().isEmpty()) return QStringLiteral("Enter an email address.");
  if (!text.contains(QLatin1Char('@'))) return QStringLiteral("Enter a valid email address.");
  return {};
}

void InviteDialogModel::submit(QObject* dialog, const QString& name, const QString& email) {
  // An object of another type casts to null: the invite is still created, but no dialog is closed.
  submitNow(qobject_cast<DialogResult*>(dialog), name, email);
}

QCoro::Task<void> InviteDialogModel::submitNow(QPointer<DialogResult> dialog, QString name, QString email) {
  // The busy flag stops a second click from creating a second invite, and the test for roles
  // protects the indexing below.
  if (busy_ || roles_.empty() || !create_) co_return;
  if (!nameError(name).isEmpty() || !emailError(email).isEmpty()) co_return;
  QPointer<InviteDialogModel> self(this);
  busy_ = true;
  Q_EMIT changed();
  auto made = std::make_shared<std::optional<InviteModel>>();
  // Callback, role and texts are copied so the work never reaches into the model, which may be
  // destroyed while it runs.
  Create create = create_;
  RoleModel role = roles_[std::size_t(selected_)];
  const std::string trimmedEmail = email.trimmed().toStdString();
  const std::string trimmedName = name.trimmed().toStdString();
  AppNotifier::Work work = [create, role, trimmedEmail, trimmedName, made] {
    return createInto(create, trimmedEmail, trimmedName, role, made);
  };
  auto running = runAndReport(context_, std::move(work), QStringLiteral("Couldn't create the invite. Try again."));
  const bool ok = co_await std::move(running);
  if (!self) co_return;
  self->busy_ = false;
  Q_EMIT self->changed();
  if (ok && *made) {
    self->created_ = **made;
    // The dialog may have closed during the wait; the invite is then still kept in `created_`.
    if (dialog) dialog->close(QString::fromStdString((*made)->inviteCode));
  }
}

}  // namespace quorvel
