/*
 * Connects the staff tab to its data and dialogs. Incoming values are turned into variant maps and
 * lists for QML; actions come back as a uid, a role id or an invite code, which is looked up again
 * in the data held here before anything runs. The public methods check their conditions and then
 * start a coroutine with copies of what it needs, because lists can be replaced and the tab can
 * close while a dialog is open. Each coroutine therefore holds the model through a QPointer and
 * tests it after waiting, before touching its state.
 */
#include "features/settings/presentation/staff_tab_model.h"

#include "core/data/business/business_scope.h"
#include "core/errors/error_messages.h"
#include "core/format/percent_format.h"
#include "core/providers/known.h"
#include "core/theme/color_rules.h"
#include "features/auth/models/permission_switches.h"
#include "features/auth/providers/account_providers.h"
#include "features/auth/providers/identity_providers.h"
#include "features/settings/data/staff_repository.h"
#include "features/settings/presentation/invite_dialog_model.h"
#include "features/settings/presentation/name_dialog.h"
#include "features/settings/presentation/role_editor_model.h"
#include "features/settings/providers/staff_providers.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/clipboard_copier.h"
#include "shared/widgets/confirmation_dialog.h"

#include <QColor>

namespace quorvel {
namespace {

QString staffTabText(const std::string& text) { return QString::fromStdString(text); }

// The owner, manager and staff ids have fixed colours; any other id, an empty one included, gets
// its colour from customRoleColor.
QColor roleColour(const std::string& roleId) {
  if (roleId == "owner") return QColor(0x11, 0x81, 0x7B);
  if (roleId == "manager") return QColor(0x1D, 0x4E, 0xD8);
  if (roleId == "staff") return QColor(0x15, 0x80, 0x3D);
  return colors::customRoleColor(staffTabText(roleId));
}

// True while the model exists and still has a window. The coroutines ask this after a wait and
// before they open a further dialog, since the tab may have closed meanwhile.
bool shownOn(const QPointer<StaffTabModel>& self) { return self && self->window(); }

// What the invite codes dialog shows: the restaurant's join code and one member's invite code.
QVariantMap inviteCodesDialog(const InviteCodesTexts& texts, const QString& joinCode, const QString& inviteCode) {
  // Shared by runInvite and showInviteCodes, so a new invite and one reopened from the list look
  // alike. The keys are plain strings that the dialog has to match exactly; the compiler does not
  // check them.
  return {{QStringLiteral("title"), texts.title},
          {QStringLiteral("message"), texts.message},
          {QStringLiteral("businessLabel"), texts.businessLabel},
          {QStringLiteral("businessLine"), texts.businessLine},
          {QStringLiteral("joinCode"), joinCode},
          {QStringLiteral("inviteLabel"), texts.inviteLabel},
          {QStringLiteral("inviteLine"), texts.inviteLine},
          {QStringLiteral("inviteCode"), inviteCode},
          {QStringLiteral("signInLine"), texts.signInLine},
          {QStringLiteral("copyLabel"), SettingsTexts::copy()},
          {QStringLiteral("buttonLabel"), SettingsTexts::done()}};
}

// The code itself is not used: the card follows the business document.
QCoro::Task<void> generateDroppingCode(std::shared_ptr<StaffRepository> repository) {
  // Awaiting here turns a task with a result into one without. The shared pointer is taken by
  // value, so the coroutine's own copy keeps the repository alive until the call has finished.
  co_await repository->generateJoinCode();
}

}  // namespace

// Adds to the plain row what QML needs: the uid to send back with an action, and the colours. Each
// action travels as its enum number, which memberAction turns back into a MemberAction.
QVariantMap memberRowMap(const MemberModel& member) {
  const MemberRow row = memberRowOf(member);
  QVariantList actions;
  for (const MemberActionEntry& entry : row.actions) {
    actions.append(QVariantMap{{QStringLiteral("action"), int(entry.action)},
                               {QStringLiteral("title"), entry.title},
                               {QStringLiteral("detail"), entry.detail}});
  }
  // The owner gets the owner colour whatever role id is stored with the member.
  const QColor colour = roleColour(member.isOwner ? std::string("owner") : member.roleId);
  return {{QStringLiteral("uid"), staffTabText(member.uid)},
          {QStringLiteral("initial"), row.initial},
          {QStringLiteral("shownName"), row.shownName},
          {QStringLiteral("secondLine"), row.secondLine},
          {QStringLiteral("note"), row.note},
          {QStringLiteral("chip"), row.chip},
          {QStringLiteral("chipPicksRole"), row.chipPicksRole},
          {QStringLiteral("active"), row.active},
          {QStringLiteral("tint"), colors::tintOf(colour)},
          {QStringLiteral("ink"), colors::textOnTint(colour)},
          {QStringLiteral("actions"), actions}};
}

// The id of each row is what the picker hands back, and runRoleChange looks it up in the same list
// of roles. The row with the member's present role is marked by comparing ids, so two roles
// sharing a name stay distinct.
QVariantList rolePickerRows(const std::vector<RoleModel>& roles, const std::string& currentRoleId) {
  QVariantList rows;
  for (const RoleModel& role : roles) {
    rows.append(QVariantMap{
        {QStringLiteral("id"), staffTabText(role.roleId)},
        {QStringLiteral("name"), staffTabText(role.name)},
        {QStringLiteral("line"), QStringLiteral("%1 of %2 \u00B7 up to %3% off")
                                     .arg(role.enabledCount())
                                     .arg(int(setupSwitches.size()))
                                     .arg(formatPercentNumber(role.maxDiscountPercent))},
        {QStringLiteral("current"), role.roleId == currentRoleId}});
  }
  return rows;
}

StaffTabModel::StaffTabModel(QObject* parent) : ScreenModel(parent) {}

StaffTabModel::~StaffTabModel() = default;

// Follows generating_, which is why each change of that flag is followed by changed().
QString StaffTabModel::generateLabel() const {
  return generating_ ? QStringLiteral("Generating...") : QStringLiteral("Generate Join Code");
}

// Empty once a join code exists; until then it gives the reason why invite() does nothing.
QString StaffTabModel::inviteTooltip() const {
  return hasJoinCode() ? QString() : QStringLiteral("Generate a join code first");
}

// Wraps the two flags in a map so that QML can read them by name; the limits themselves are in
// staffTabLayout.
QVariantMap StaffTabModel::layoutFor(double width) const {
  const StaffTabLayout layout = staffTabLayout(width);
  return {{QStringLiteral("twoColumns"), layout.twoColumns},
          {QStringLiteral("cardsSideBySide"), layout.cardsSideBySide}};
}

void StaffTabModel::showJoinCode() {
  // Loading or failed: the card offers the generate button.
  const auto* code = code_->valueOrNull();
  // There are two levels to test: the pointer is null when there is no value, and the value it
  // points to may itself hold no code. Both cases end as an empty string.
  const QString next = code && *code ? staffTabText(**code) : QString();
  // Without this test an update carrying the same code would emit changed() and make QML read its
  // bindings again for nothing.
  if (next == joinCode_) return;
  joinCode_ = next;
  Q_EMIT changed();
}

// The lambda does the conversion for a loaded list of roles; showAsyncValue receives the whole
// async value along with it.
void StaffTabModel::showRoles() {
  showAsyncValue(rolesFact_, roles_.value(), [](const std::vector<RoleModel>& roles) {
    QVariantList cards;
    for (const RoleModel& role : roles) {
      cards.append(QVariantMap{{QStringLiteral("id"), staffTabText(role.roleId)},
                               {QStringLiteral("name"), staffTabText(role.name)},
                               {QStringLiteral("summary"), roleCardSummary(role)}});
    }
    return QVariant(cards);
  });
}

void StaffTabModel::showMembers() {
  // members_ is replaced just when a list is there. While there is none, the earlier list stays,
  // so memberOf can still find the member behind a uid.
  if (const auto* list = membersIn_->valueOrNull()) members_ = *list;
  showAsyncValue(membersFact_, membersIn_.value(), [](const std::vector<MemberModel>& members) {
    QVariantList rows;
    for (const MemberModel& member : members) rows.append(memberRowMap(member));
    return QVariant(rows);
  });
}

// Returns a copy, not a reference into members_, so a coroutine can keep the member after
// showMembers has replaced the list. An unknown uid gives nullopt, and the callers then do
// nothing.
std::optional<MemberModel> StaffTabModel::memberOf(const QString& uid) const {
  for (const MemberModel& member : members_) {
    if (staffTabText(member.uid) == uid) return member;
  }
  return std::nullopt;
}

// Searches the invites on show, not all that were loaded. A code whose invite has dropped out of
// that list finds nothing, and the action ends quietly.
std::optional<InviteModel> StaffTabModel::inviteOf(const QString& code) const {
  for (const InviteModel& invite : pending_.shownInvites()) {
    if (staffTabText(invite.inviteCode) == code) return invite;
  }
  return std::nullopt;
}

// An empty optional means stop: either there is no container, or reading the roles threw and the
// user has been told here. Callers therefore return without a message of their own. An empty list
// is a different result and does not stop them.
std::optional<std::vector<RoleModel>> StaffTabModel::knownRoles() {
  ProviderContainer* c = container();
  if (!c) return std::nullopt;
  try {
    return requireKnown(c->read(allRolesProvider));
  } catch (...) {
    showAppError(view(), friendlyError(std::current_exception(), QStringLiteral("Couldn't load the roles. Try again.")));
    return std::nullopt;
  }
}

void StaffTabModel::copyJoinCode() { copyWithToast(view(), container(), joinCode_, QStringLiteral("Join code copied")); }

void StaffTabModel::generateJoinCode() {
  ProviderContainer* c = container();
  // generating_ keeps a second press from starting another request while one runs. The flag is set
  // before the coroutine starts, and changed() lets the label switch to "Generating...".
  if (!c || generating_ || c->read(currentBusinessIdProvider).empty()) return;
  generating_ = true;
  Q_EMIT changed();
  // The returned task is not kept. A QCoro task starts at once and runs on after its Task object
  // is dropped, so nobody has to wait for it; the other run methods are started in the same way.
  runGenerate(this, c->read(staffRepositoryProvider));
}

QCoro::Task<void> StaffTabModel::runGenerate(QPointer<StaffTabModel> self, std::shared_ptr<StaffRepository> repository) {
  // The work captures the repository and not the model, so it does not depend on the tab staying
  // open.
  AppNotifier::Work work = [repository] { return generateDroppingCode(repository); };
  auto running = runAndReport(viewOf(self), std::move(work), QStringLiteral("Couldn't generate a join code. Try again."));
  co_await std::move(running);
  // The model may have been destroyed during the wait, and then there is no flag left to reset.
  // Otherwise the flag is cleared whatever the outcome, so the button can be used again after a
  // failure.
  if (!self) co_return;
  self->generating_ = false;
  Q_EMIT self->changed();
}

// Hands over just the role's id, not a copy of the role.
void StaffTabModel::editRole(const QString& roleId) {
  showAppDialog(QPointer<QQuickItem>(view()), {QStringLiteral("Quorvel.Settings"), QStringLiteral("RoleEditorDialog")},
                QVariantMap{{QStringLiteral("roleId"), roleId}});
}

void StaffTabModel::memberAction(const QString& uid, int action) {
  ProviderContainer* c = container();
  const auto member = memberOf(uid);
  // The action arrives as a plain number, so it is checked against the first and last enum values
  // before the cast: 0 to 4 pass, -1 and 5 are ignored. The check relies on approve staying first
  // and remove staying last in MemberAction.
  if (!c || !member || action < int(MemberAction::approve) || action > int(MemberAction::remove)) return;
  runMemberAction(this, c->read(staffRepositoryProvider), *member, MemberAction(action));
}

// Runs one action from question to toast. The member is a copy taken when the action was chosen,
// so the texts and the request concern the same record even if the list changes while the question
// is open.
QCoro::Task<void> StaffTabModel::runMemberAction(QPointer<StaffTabModel> self,
                                                 std::shared_ptr<StaffRepository> repository, MemberModel member,
                                                 MemberAction action) {
  const MemberActionTexts texts = memberActionTexts(action, member);
  // Renaming takes a separate path, since its dialog asks for the name and is given the work, the
  // failure text and a function that builds the success text from the name entered. Nothing below
  // runs for it.
  if (action == MemberAction::rename) {
    NameDialogRequest request{texts.questionTitle,
                              texts.questionMessage,
                              staffTabText(member.displayName),
                              [repository, member](QString name) { return repository->rename(member, name.toStdString()); },
                              [](const QString& name) { return QStringLiteral("Renamed to %1.").arg(name); },
                              texts.failure};
    auto naming = showNameDialog(viewOf(self), std::move(request));
    co_await std::move(naming);
    co_return;
  }
  // The notifier is taken before the question: the work runs even when the row has gone.
  const AppNotifier notifier = AppNotifier::forItem(viewOf(self));
  // An empty title means that no question is asked. Of the actions that get this far, that is
  // turnOn; the others stop here unless the user confirms.
  if (!texts.questionTitle.isEmpty()) {
    auto asking = confirmRisk(viewOf(self), RiskQuestion{texts.questionTitle, texts.questionMessage, texts.confirmLabel, {}, {}});
    if (!co_await std::move(asking)) co_return;
  }
  AppNotifier::Work work;
  switch (action) {
    case MemberAction::approve: work = [repository, member] { return repository->approve(member); }; break;
    case MemberAction::turnOff: work = [repository, member] { return repository->setActive(false, member); }; break;
    case MemberAction::turnOn: work = [repository, member] { return repository->setActive(true, member); }; break;
    case MemberAction::remove: work = [repository, member] { return repository->remove(member); }; break;
    // Already handled above; it is listed so that the switch names every action and work is set
    // whenever the code goes on.
    case MemberAction::rename: co_return;
  }
  auto running = notifier.run(std::move(work), texts.failure, texts.success);
  co_await std::move(running);
}

// The member is checked before the roles are read, so an unknown uid or the owner ends here
// without a message about roles that could not be loaded.
void StaffTabModel::changeRole(const QString& uid) {
  const auto member = memberOf(uid);
  if (!member || member->isOwner) return;
  const auto roles = knownRoles();
  if (!roles) return;
  runRoleChange(this, *member, *roles);
}

// Shows the picker, then leaves the question and the saving to changeRoleTo. The roles are held by
// value, so the answer is matched against the very list the picker displayed.
QCoro::Task<void> StaffTabModel::runRoleChange(QPointer<StaffTabModel> self, MemberModel member,
                                               std::vector<RoleModel> roles) {
  auto picking = showAppNotice(viewOf(self), {QStringLiteral("Quorvel.Settings"), QStringLiteral("RolePickerDialog")},
                               QVariantMap{{QStringLiteral("title"), SettingsTexts::changeRole()},
                                           {QStringLiteral("message"), SettingsTexts::changeRoleMessage()},
                                           {QStringLiteral("buttonLabel"), SettingsTexts::cancel()},
                                           {QStringLiteral("roles"), rolePickerRows(roles, member.roleId)}});
  const std::optional<QVariant> picked = co_await std::move(picking);
  // No value means that the picker was closed without a choice. The window is tested as well
  // because changeRoleTo opens another dialog over the same view.
  if (!picked || !shownOn(self)) co_return;
  for (const RoleModel& role : roles) {
    // The answer is a role id. If it matches none of the roles, the loop runs out and nothing
    // changes.
    if (staffTabText(role.roleId) != picked->toString()) continue;
    auto changing = self->changeRoleTo(member, role);
    co_await std::move(changing);
    co_return;
  }
}

// Asks for confirmation and assigns the role. The result is false when the role is the one already
// held, the answer is not yes, or the tab has gone; otherwise it is what runAndReport returns.
QCoro::Task<bool> StaffTabModel::changeRoleTo(MemberModel member, RoleModel picked) {
  if (picked.roleId == member.roleId) co_return false;
  // Taken before the first wait, because a coroutine that is a member function does not keep its
  // object alive. After the wait the code goes through self and not through this.
  QPointer<StaffTabModel> self(this);
  const QVariantMap question{{QStringLiteral("title"), QStringLiteral("Change Role?")},
                             {QStringLiteral("message"), roleChangeMessage(member, picked)},
                             {QStringLiteral("confirmLabel"), QStringLiteral("Change")},
                             {QStringLiteral("cancelLabel"), QStringLiteral("Cancel")},
                             {QStringLiteral("icon"), QStringLiteral("manage_accounts")},
                             {QStringLiteral("risky"), false}};
  auto asking = showAppDialog(viewOf(self), {QStringLiteral("Quorvel.Kit"), QStringLiteral("AppConfirmationDialog")}, question);
  const std::optional<QVariant> answer = co_await std::move(asking);
  if (!answer || !answer->toBool() || !shownOn(self)) co_return false;
  // The container is fetched after the answer, not before the question, as it may have gone while
  // the dialog was open.
  ProviderContainer* c = self->container();
  if (!c) co_return false;
  const std::shared_ptr<StaffRepository> repository = c->read(staffRepositoryProvider);
  AppNotifier::Work work = [repository, member, picked] { return repository->assignRole(member, picked); };
  auto running = runAndReport(viewOf(self), std::move(work), QStringLiteral("Couldn't update the role. Try again."));
  co_return co_await std::move(running);
}

// An invite is shared together with the join code, so there must be one before the dialog opens.
// The roles are read up front too, and knownRoles reports a failure itself.
void StaffTabModel::invite() {
  ProviderContainer* c = container();
  if (!c || !hasJoinCode() || c->read(currentBusinessIdProvider).empty()) return;
  // The provider gives a function, which is called to get the uid; with no uid the text is empty.
  const std::string uid = c->read(currentUidProvider)().value_or(std::string());
  const auto roles = knownRoles();
  if (!roles) return;
  // The join code is passed as a copy, so the codes dialog shows the one that was there when the
  // invite was started.
  runInvite(this, c->read(staffRepositoryProvider), uid, *roles, joinCode_);
}

QCoro::Task<void> StaffTabModel::runInvite(QPointer<StaffTabModel> self, std::shared_ptr<StaffRepository> repository,
                                           std::string uid, std::vector<RoleModel> roles, QString joinCode) {
  // Lets the dialog model create the invite without knowing the repository or who is inviting.
  InviteDialogModel::Create create = [repository, uid](std::string email, std::string name, RoleModel role) {
    return repository->createInvite(uid, std::move(email), std::move(name), std::move(role));
  };
  // This model lives in the coroutine's frame and the dialog gets a bare pointer to it. The wait
  // below keeps the frame, and so the model, in place until the dialog has finished; returning
  // earlier would leave the dialog with a dangling pointer.
  InviteDialogModel model(std::move(roles), std::move(create), viewOf(self));
  auto asking = showAppDialog(viewOf(self), {QStringLiteral("Quorvel.Settings"), QStringLiteral("InviteDialog")},
                              QVariantMap{{QStringLiteral("invite"), QVariant::fromValue(&model)}});
  co_await std::move(asking);
  // created() is empty when the dialog closed without making an invite. If the tab has gone the
  // invite still exists, but its codes are not shown now.
  if (!model.created() || !shownOn(self)) co_return;
  const InviteCodesTexts texts = inviteCodesTexts(*model.created());
  auto showing = showAppNotice(viewOf(self), {QStringLiteral("Quorvel.Settings"), QStringLiteral("InviteCodesDialog")},
                               inviteCodesDialog(texts, joinCode, staffTabText(model.created()->inviteCode)));
  co_await std::move(showing);
}

// Opens the codes of an invite already in the list, with the join code as it is now. Nothing
// follows the dialog, so its result is not awaited.
void StaffTabModel::showInviteCodes(const QString& inviteCode) {
  const auto invite = inviteOf(inviteCode);
  if (!invite || !hasJoinCode()) return;
  const InviteCodesTexts texts = inviteCodesTexts(*invite);
  showAppNotice(view(), {QStringLiteral("Quorvel.Settings"), QStringLiteral("InviteCodesDialog")}, inviteCodesDialog(texts, joinCode_, inviteCode));
}

// Looks the invite up first and passes on a copy, so the request does not depend on the list
// staying unchanged.
void StaffTabModel::cancelInvite(const QString& inviteCode) {
  ProviderContainer* c = container();
  const auto invite = inviteOf(inviteCode);
  if (!c || !invite) return;
  runCancel(this, c->read(staffRepositoryProvider), *invite);
}

QCoro::Task<void> StaffTabModel::runCancel(QPointer<StaffTabModel> self, std::shared_ptr<StaffRepository> repository,
                                           InviteModel invite) {
  // The same wording goes into the question and the success toast: the trimmed name, or the e-mail
  // when that is blank.
  QString who = staffTabText(invite.name).trimmed();
  if (who.isEmpty()) who = staffTabText(invite.email);
  // Taken before the question, as in runMemberAction, so that a confirmed cancellation is carried
  // out and reported even if the tab closes meanwhile.
  const AppNotifier notifier = AppNotifier::forItem(viewOf(self));
  auto asking = confirmRisk(viewOf(self), RiskQuestion{QStringLiteral("Cancel invite?"),
                                               QStringLiteral("The invite for %1 stops working immediately.").arg(who),
                                               QStringLiteral("Cancel Invite"), {}, {}});
  if (!co_await std::move(asking)) co_return;
  AppNotifier::Work work = [repository, invite] { return repository->cancelInvite(invite); };
  auto running = notifier.run(std::move(work), QStringLiteral("Couldn't cancel the invite. Try again."),
                              QStringLiteral("Invite for %1 cancelled.").arg(who));
  co_await std::move(running);
}

// The three retry methods change no state of the model themselves; they invalidate one provider
// each, and without a container they do nothing.
void StaffTabModel::retryRoles() {
  if (ProviderContainer* c = container()) c->invalidate(customRolesProvider);
}

void StaffTabModel::retryMembers() {
  if (ProviderContainer* c = container()) c->invalidate(membersProvider);
}

void StaffTabModel::retryInvites() {
  if (ProviderContainer* c = container()) c->invalidate(pendingInvitesProvider);
}

}  // namespace quorvel
