#pragma once

// The brain of the owner's Staff tab: the join code card, the roles section, the team members
// with their account menus and role change, the "Invite" button and the invites waiting to be
// used. Every change goes through the staff repository read when the action starts.

#include "features/auth/models/invite_model.h"
#include "features/auth/models/member_model.h"
#include "features/auth/models/role_model.h"
#include "features/settings/presentation/pending_invites_model.h"
#include "features/auth/providers/account_providers.h"
#include "features/settings/providers/staff_providers.h"
#include "shared/widgets/watched.h"
#include "features/settings/presentation/settings_texts.h"
#include "features/settings/presentation/staff_rows.h"
#include "shared/widgets/async_data_view.h"
#include "shared/widgets/screen_model.h"

#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>
#include <string>
#include <vector>

namespace quorvel {

class StaffRepository;

// The Staff tab's fixed words.
struct StaffTabTexts {
  Q_GADGET
  QML_VALUE_TYPE(staffTabTexts)
  Q_PROPERTY(QString joinTitle MEMBER joinTitle)
  Q_PROPERTY(QString joinNote MEMBER joinNote)
  Q_PROPERTY(QString copy MEMBER copy)
  Q_PROPERTY(QString rolesTitle MEMBER rolesTitle)
  Q_PROPERTY(QString newRole MEMBER newRole)
  Q_PROPERTY(QString rolesNote MEMBER rolesNote)
  Q_PROPERTY(QString rolesFailed MEMBER rolesFailed)
  Q_PROPERTY(QString edit MEMBER edit)
  Q_PROPERTY(QString teamTitle MEMBER teamTitle)
  Q_PROPERTY(QString invite MEMBER invite)
  Q_PROPERTY(QString membersFailed MEMBER membersFailed)
  Q_PROPERTY(QString noMembers MEMBER noMembers)
  Q_PROPERTY(QString account MEMBER account)
  Q_PROPERTY(QString inviteMenu MEMBER inviteMenu)
  Q_PROPERTY(QString showCode MEMBER showCode)
  Q_PROPERTY(QString cancelInvite MEMBER cancelInvite)
  Q_PROPERTY(QString cancelInviteLine MEMBER cancelInviteLine)
  Q_PROPERTY(QString tryAgain MEMBER tryAgain)

 public:
  QString joinTitle = QStringLiteral("Business Join Code");
  QString joinNote = QStringLiteral("Staff use this code to find your restaurant when joining.");
  QString copy = SettingsTexts::copy();
  QString rolesTitle = QStringLiteral("Access Roles");
  QString newRole = QStringLiteral("New Role");
  QString rolesNote = QStringLiteral(
      "All staff can take orders, take payment, void and cash out. A role sets who can change the "
      "setup and the maximum discount. Only custom roles can be deleted.");
  QString rolesFailed = QStringLiteral("Couldn't load the roles");
  QString edit = QStringLiteral("Edit");
  QString teamTitle = QStringLiteral("Team Members");
  QString invite = QStringLiteral("Invite");
  QString membersFailed = QStringLiteral("Couldn't load team members");
  QString noMembers = QStringLiteral("No team members yet.");
  QString account = QStringLiteral("Account");
  QString inviteMenu = QStringLiteral("Invite");
  QString showCode = QStringLiteral("Show Code");
  QString cancelInvite = QStringLiteral("Cancel Invite");
  QString cancelInviteLine = QStringLiteral("The code stops working");
  QString tryAgain = SettingsTexts::tryAgain();
};

class StaffTabModel : public quorvel::ScreenModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(quorvel::StaffTabTexts texts READ texts CONSTANT)
  Q_PROPERTY(QString joinCode READ joinCode NOTIFY changed)
  Q_PROPERTY(bool hasJoinCode READ hasJoinCode NOTIFY changed)
  Q_PROPERTY(bool generating READ generating NOTIFY changed)
  Q_PROPERTY(QString generateLabel READ generateLabel NOTIFY changed)
  // {id, name, summary} per role, Manager and Staff first.
  Q_PROPERTY(quorvel::AsyncFact* roles READ roles CONSTANT)
  // One row per member; see memberRowMap.
  Q_PROPERTY(quorvel::AsyncFact* members READ members CONSTANT)
  Q_PROPERTY(bool canInvite READ hasJoinCode NOTIFY changed)
  Q_PROPERTY(QString inviteTooltip READ inviteTooltip NOTIFY changed)
  Q_PROPERTY(quorvel::PendingInvitesModel* pending READ pending CONSTANT)

 public:
  explicit StaffTabModel(QObject* parent = nullptr);
  ~StaffTabModel() override;

  static StaffTabTexts texts() { return {}; }
  QString joinCode() const { return joinCode_; }
  bool hasJoinCode() const { return !joinCode_.isEmpty(); }
  bool generating() const { return generating_; }
  QString generateLabel() const;
  AsyncFact* roles() { return &rolesFact_; }
  AsyncFact* members() { return &membersFact_; }
  QString inviteTooltip() const;
  PendingInvitesModel* pending() { return &pending_; }
  const std::vector<MemberModel>& memberList() const { return members_; }

  // {twoColumns, cardsSideBySide} for the page's width.
  Q_INVOKABLE QVariantMap layoutFor(double width) const;
  Q_INVOKABLE void copyJoinCode();
  Q_INVOKABLE void generateJoinCode();
  // Opens the role editor for a role id, or for a new role with an empty id.
  Q_INVOKABLE void editRole(const QString& roleId);
  // A menu entry of a member's row (MemberAction as an int).
  Q_INVOKABLE void memberAction(const QString& uid, int action);
  Q_INVOKABLE void changeRole(const QString& uid);
  Q_INVOKABLE void invite();
  Q_INVOKABLE void showInviteCodes(const QString& inviteCode);
  Q_INVOKABLE void cancelInvite(const QString& inviteCode);
  Q_INVOKABLE void retryRoles();
  Q_INVOKABLE void retryMembers();
  Q_INVOKABLE void retryInvites();

  // The role change after the picker gave `picked`: nothing for the member's own role, else the
  // question and the write. Gives whether the write ran.
  QCoro::Task<bool> changeRoleTo(MemberModel member, RoleModel picked);

 Q_SIGNALS:
  void changed();

 private:
  void showJoinCode();
  void showRoles();
  void showMembers();
  std::optional<MemberModel> memberOf(const QString& uid) const;
  std::optional<InviteModel> inviteOf(const QString& code) const;
  std::optional<std::vector<RoleModel>> knownRoles();
  static QCoro::Task<void> runGenerate(QPointer<StaffTabModel> self, std::shared_ptr<StaffRepository> repository);
  static QCoro::Task<void> runMemberAction(QPointer<StaffTabModel> self, std::shared_ptr<StaffRepository> repository,
                                           MemberModel member, MemberAction action);
  static QCoro::Task<void> runRoleChange(QPointer<StaffTabModel> self, MemberModel member,
                                         std::vector<RoleModel> roles);
  static QCoro::Task<void> runInvite(QPointer<StaffTabModel> self, std::shared_ptr<StaffRepository> repository,
                                     std::string uid, std::vector<RoleModel> roles, QString joinCode);
  static QCoro::Task<void> runCancel(QPointer<StaffTabModel> self, std::shared_ptr<StaffRepository> repository,
                                     InviteModel invite);

  AsyncFact rolesFact_;
  AsyncFact membersFact_;
  PendingInvitesModel pending_;
  std::vector<MemberModel> members_;
  QString joinCode_;
  bool generating_ = false;
  WatchedOf<decltype(staffJoinCodeProvider)> code_{*this, staffJoinCodeProvider, [this] { showJoinCode(); }};
  WatchedOf<decltype(allRolesProvider)> roles_{*this, allRolesProvider, [this] { showRoles(); }};
  WatchedOf<decltype(membersProvider)> membersIn_{*this, membersProvider, [this] { showMembers(); }};
  ContainerBound pendingOf_{*this, [this](ProviderContainer& container) { pending_.useContainer(&container); },
                            [this] { pending_.useContainer(nullptr); }};
};

// One member row as QML reads it: the row's texts, its colour key and its menu entries.
QVariantMap memberRowMap(const MemberModel& member);
// The role picker's rows: {id, name, line, current}.
QVariantList rolePickerRows(const std::vector<RoleModel>& roles, const std::string& currentRoleId);

}  // namespace quorvel
