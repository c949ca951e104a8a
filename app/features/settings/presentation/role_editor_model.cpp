/*
 * Holds the draft of one role while it is edited. start copies a known role, or the defaults for a
 * new one, into name_, discountText_ and permissions_; the setters and toggle then change that
 * draft, while role_ stays as loaded and decides between new, custom and built-in. An accepted
 * edit emits changed, on which the switch rows are rebuilt and bound properties are read again, so
 * error texts are worked out afresh and never stored. save and deleteRole set busy_, then hand
 * copies to a static coroutine, which clears busy_ and asks to close after success.
 */
#include "features/settings/presentation/role_editor_model.h"

#include "core/format/bidi_isolate.h"
#include "core/errors/error_messages.h"
#include "core/format/decimal_input.h"
#include "core/format/percent_format.h"
#include "core/providers/known.h"
#include "features/auth/models/permission_switches.h"
#include "features/auth/providers/account_providers.h"
#include "features/settings/data/staff_repository.h"
#include "features/settings/providers/staff_providers.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/provider_scope.h"


namespace quorvel {

// The percent text is filled in last, so its own % sign can't be taken for a place marker by a
// later arg.
QString roleCardSummary(const RoleModel& role) {
  return QStringLiteral("%1 of %2 \u00B7 up to %3 off")
      .arg(role.enabledCount())
      .arg(int(setupSwitches.size()))
      .arg(formatPercent(role.maxDiscountPercent));
}

// The connection is made before start, whose changed signal fills the rows for the first time; the
// other way round the list would stay empty until the first edit. Slots run in the order they were
// connected, so the rows are already new when a later listener hears of the change.
RoleEditorModel::RoleEditorModel(QObject* parent)
    : ScreenModel(parent),
      switches_(std::make_unique<RowList<RoleSwitchRow>>(
          std::vector<RowRole<RoleSwitchRow>>{{"key", [](const RoleSwitchRow& row) { return QVariant(row.key); }},
                                              {"label", [](const RoleSwitchRow& row) { return QVariant(row.label); }},
                                              {"detail", [](const RoleSwitchRow& row) { return QVariant(row.detail); }},
                                              {"on", [](const RoleSwitchRow& row) { return QVariant(row.on); }}},
          [](const RoleSwitchRow& row) { return row.key; }, this)) {
  // Every edit of the permissions is told through `changed`.
  connect(this, &RoleEditorModel::changed, this, [this] {
    std::vector<RoleSwitchRow> rows;
    for (const PermissionSwitch& entry : setupSwitches) {
      // A key that is absent or holds something other than a bool shows as off; toggle reads it
      // the same way.
      const cloud::Value* on = permissions_.find(entry.key);
      rows.push_back({QString::fromUtf8(entry.key.data(), qsizetype(entry.key.size())),
                      QString::fromUtf8(entry.label.data(), qsizetype(entry.label.size())),
                      QString::fromUtf8(entry.detail.data(), qsizetype(entry.detail.size())),
                      on && on->isBool() && on->asBool()});
    }
    switches_->replace(std::move(rows));
  });
  start(std::nullopt);
}

RoleEditorModel::~RoleEditorModel() = default;

void RoleEditorModel::start(std::optional<RoleModel> role) {
  role_ = std::move(role);
  name_ = role_ ? QString::fromStdString(role_->name) : QString();
  discountText_ = formatPercentNumber(role_ ? role_->maxDiscountPercent : 0.0);
  permissions_ = role_ ? role_->fullPermissions() : RoleModel{}.fullPermissions();
  // Opening another role hides the blank-name message again until the next save.
  submitted_ = false;
  Q_EMIT changed();
}

// Looks only at the roles loaded at this moment and doesn't wait for them: without a container or
// a loaded list, even a valid id opens a new role.
void RoleEditorModel::startWith(const QString& roleId) {
  std::optional<RoleModel> found;
  if (ProviderContainer* c = container(); c && !roleId.isEmpty()) {
    const AsyncValue<std::vector<RoleModel>> known = c->read(allRolesProvider);
    if (const auto* roles = known.valueOrNull()) {
      for (const RoleModel& role : *roles) {
        if (QString::fromStdString(role.roleId) == roleId) found = role;
      }
    }
  }
  start(std::move(found));
}

QString RoleEditorModel::title() const { return role_ ? QStringLiteral("Edit Role") : QStringLiteral("New Role"); }

QString RoleEditorModel::submitLabel() const {
  return role_ ? QStringLiteral("Save Changes") : QStringLiteral("Create Role");
}

// A new role has no id yet, so its name is free. A built-in role is recognised by its id, not by
// its name.
bool RoleEditorModel::nameReadOnly() const { return role_ && builtinRoleIds().contains(role_->roleId); }

QString RoleEditorModel::nameNote() const {
  return nameReadOnly() ? QStringLiteral("Built-in role names can't be changed") : QString();
}

bool RoleEditorModel::canDelete() const { return role_ && !builtinRoleIds().contains(role_->roleId); }

// Uses the loaded name from role_, not the draft in name_, so an unsaved rename doesn't show in
// the question.
QString RoleEditorModel::deleteMessage() const {
  return role_ ? QStringLiteral("Delete \"%1\"?").arg(isolated(QString::fromStdString(role_->name))) : QString();
}

// A built-in role ignores the new name, so save later sends the loaded one. The equality test
// keeps a field that writes its own value back from setting off another changed.
void RoleEditorModel::setName(const QString& name) {
  if (name_ == name || nameReadOnly()) return;
  name_ = name;
  Q_EMIT changed();
}

// Keeps the text exactly as typed, valid or not; discount parses it when needed, so a half-typed
// number isn't rewritten under the user.
void RoleEditorModel::setDiscountText(const QString& text) {
  if (discountText_ == text) return;
  discountText_ = text;
  Q_EMIT changed();
}

// No value means the roles can't be told right now, which is different from an empty list.
std::optional<std::vector<RoleModel>> RoleEditorModel::knownRoles() const {
  ProviderContainer* c = container();
  if (!c) return std::nullopt;
  const AsyncValue<std::vector<RoleModel>> roles = c->read(allRolesProvider);
  if (const auto* known = roles.valueOrNull()) return *known;
  return std::nullopt;
}

QString RoleEditorModel::nameError() const {
  const auto known = knownRoles();
  if (!known) return {};
  // The list still holds the role being edited, so its own id goes along with the name.
  const auto problem = roleNameProblem(name_.toStdString(), *known,
                                       role_ ? std::optional<std::string>(role_->roleId) : std::nullopt);
  if (!problem) return {};
  if (name_.trimmed().isEmpty() && !submitted_) return {};
  return QString::fromStdString(*problem);
}

// Both ends count: 0 and 100 pass, while 100.5, -1 and text that doesn't parse give no value.
std::optional<double> RoleEditorModel::discount() const {
  const std::optional<double> value = parseDecimalInput(discountText_);
  if (!value || *value < 0 || *value > 100) return std::nullopt;
  return value;
}

QString RoleEditorModel::discountError() const {
  return discount() ? QString() : QStringLiteral("Enter a number from 0 to 100.");
}

// A key that isPermissionSwitch turns down leaves the map untouched. A missing entry counts as
// off, so its first toggle stores true.
void RoleEditorModel::toggle(const QString& key) {
  const std::string k = key.toStdString();
  if (!isPermissionSwitch(k)) return;
  const cloud::Value* on = permissions_.find(k);
  permissions_.set(k, !(on && on->isBool() && on->asBool()));
  Q_EMIT changed();
}

void RoleEditorModel::save() {
  if (busy_) return;
  // Set and told before the checks, so a blank name shows its message even when the save stops
  // early.
  submitted_ = true;
  Q_EMIT changed();
  ProviderContainer* c = container();
  if (!c) return;
  const AppNotifier notifier = AppNotifier::forItem(view());
  std::vector<RoleModel> known;
  // The name can't be checked without the other roles, so when requireKnown throws, the save ends
  // here with a message.
  try {
    known = requireKnown(c->read(allRolesProvider));
  } catch (...) {
    notifier.error(friendlyError(std::current_exception(), QStringLiteral("Couldn't load the roles. Try again.")));
    return;
  }
  const auto problem = roleNameProblem(name_.toStdString(), known,
                                       role_ ? std::optional<std::string>(role_->roleId) : std::nullopt);
  // With both wrong, the name's message is the one shown. Past this point discount has a value,
  // which makes the dereference below valid.
  if (problem || !discount()) {
    notifier.error(problem ? QString::fromStdString(*problem) : discountError());
    return;
  }
  const std::shared_ptr<StaffRepository> repository = c->read(staffRepositoryProvider);
  RoleModel role{role_ ? role_->roleId : repository->newRoleId(), name_.toStdString(), permissions_, *discount()};
  // Set before the coroutine starts, so a second tap stops at the guard on top.
  busy_ = true;
  Q_EMIT changed();
  runSave(this, repository, std::move(role), std::move(known));
}

// Static and given copies, because the model may be destroyed while the save is under way: self
// then turns null, and the save still has all it needs.
QCoro::Task<void> RoleEditorModel::runSave(QPointer<RoleEditorModel> self, std::shared_ptr<StaffRepository> repository,
                                           RoleModel role, std::vector<RoleModel> known) {
  AppNotifier::Work work = [repository, role, known] { return repository->saveRole(role, known); };
  const bool saved = co_await runAndReport(viewOf(self), std::move(work), QStringLiteral("Couldn't save the role. Try again."));
  if (!self) co_return;
  // Cleared after success and failure alike. After a failure the editor isn't asked to close, so
  // the draft is still there for another try.
  self->busy_ = false;
  Q_EMIT self->changed();
  if (saved) Q_EMIT self->closeRequested();
}

// Sends the role as loaded, without the unsaved edits.
void RoleEditorModel::deleteRole() {
  if (busy_ || !canDelete()) return;
  ProviderContainer* c = container();
  if (!c) return;
  busy_ = true;
  Q_EMIT changed();
  runDelete(this, c->read(staffRepositoryProvider), *role_);
}

// Follows runSave: self is tested after the wait, and closing is asked for only when the delete
// succeeded.
QCoro::Task<void> RoleEditorModel::runDelete(QPointer<RoleEditorModel> self, std::shared_ptr<StaffRepository> repository,
                                             RoleModel role) {
  AppNotifier::Work work = [repository, role] { return repository->deleteRole(role); };
  const bool deleted =
      co_await runAndReport(viewOf(self), std::move(work), QStringLiteral("Couldn't delete the role. Try again."));
  if (!self) co_return;
  self->busy_ = false;
  Q_EMIT self->changed();
  if (deleted) Q_EMIT self->closeRequested();
}

}  // namespace quorvel
