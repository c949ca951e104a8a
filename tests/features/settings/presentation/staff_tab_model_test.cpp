// The Staff tab's brain with live lists given by the container: the join code card and the
// clipboard, the "Invite" button, member rows and the role picker; the invite dialog's checks
// and creation; the name dialog's submit.
#include "core/data/business/business_scope.h"
#include "core/platform/clock.h"
#include "core/providers/providers.h"
#include "features/auth/providers/account_providers.h"
#include "features/auth/providers/identity_providers.h"
#include "features/settings/presentation/invite_dialog_model.h"
#include "features/settings/presentation/name_dialog.h"
#include "features/settings/presentation/staff_tab_model.h"
#include "features/settings/providers/staff_providers.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/clipboard.h"
#include "shared/widgets/clipboard_copier.h"
#include "support/member_fixtures.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <stdexcept>

namespace quorvel {
namespace {

// Keeps the texts in the order they were copied, so a test can tell no copy from one copy and from
// a copy of the wrong text.
class FakeClipboard final : public Clipboard {
 public:
  void setText(const QString& text) override { texts.append(text); }
  QStringList texts;
};

// Values from the container's streams reach the models through the event loop, and handling one
// event can queue another. Several passes let such a chain finish before the checks.
void settle() {
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
}

// Replaces the providers behind the Staff tab with fixed values and streams that give one value.
// The signed-in user and the business share an id, so the user is the owner. The lambdas capture
// copies, so the container does not depend on the arguments staying alive.
std::vector<ProviderOverride> staffOverrides(std::optional<std::string> joinCode, std::vector<MemberModel> members,
                                             std::shared_ptr<FakeClipboard> clipboard,
                                             std::vector<InviteModel> invites = {}) {
  return {currentBusinessIdProvider.overrideWithValue(std::string("uid_owner")),
          currentUidProvider.overrideWithValue(TextReader([] { return std::optional<std::string>("uid_owner"); })),
          staffJoinCodeProvider.overrideWith(
              [joinCode](Ref) { return Stream<std::optional<std::string>>::value(joinCode); }),
          membersProvider.overrideWith([members](Ref) { return Stream<std::vector<MemberModel>>::value(members); }),
          pendingInvitesProvider.overrideWith(
              [invites](Ref) { return Stream<std::vector<InviteModel>>::value(invites); }),
          customRolesProvider.overrideWith(
              [](Ref) { return Stream<std::vector<RoleModel>>::value(std::vector<RoleModel>{}); }),
          clipboardProvider.overrideWithValue(std::shared_ptr<Clipboard>(clipboard))};
}

// Without a join code the invite button explains itself with a tooltip and copying does nothing;
// with one the tooltip is empty and the code reaches the clipboard. The generate label is the same
// in both cases.
TEST(StaffTabModelTest, TheJoinCodeDecidesTheCardAndTheInviteButton) {
  const struct {
    const char* what;
    std::optional<std::string> code;
    bool hasCode;
    const char* tooltip;
    int copies;
  } rows[] = {
      {"with a code", std::string("QRV-CC-4821"), true, "", 1},
      {"without one", std::nullopt, false, "Generate a join code first", 0},
  };
  for (const auto& row : rows) {
    auto clipboard = std::make_shared<FakeClipboard>();
    // The container is declared before the model, so it is destroyed after it and the model never
    // holds a dead container here.
    ProviderContainer container(staffOverrides(row.code, {}, clipboard));
    StaffTabModel model;
    model.useContainer(&container);
    settle();
    EXPECT_EQ(model.hasJoinCode(), row.hasCode) << row.what;
    EXPECT_EQ(model.joinCode(), QString::fromStdString(row.code.value_or(""))) << row.what;
    EXPECT_EQ(model.inviteTooltip(), row.tooltip) << row.what;
    EXPECT_EQ(model.generateLabel(), "Generate Join Code") << row.what;
    model.copyJoinCode();
    // This has to be an ASSERT: the next step reads the first text, which must not happen on an
    // empty list.
    ASSERT_EQ(clipboard->texts.size(), row.copies) << row.what;
    if (row.copies) {
      EXPECT_EQ(clipboard->texts.front(), "QRV-CC-4821");
    }
  }
}

TEST(StaffTabModelTest, TheWaitingListFollowsTheTabsContainer) {
  const auto invite = [](const char* code) {
    InviteModel invite;
    invite.inviteCode = code;
    invite.email = "sam@example.com";
    invite.roleName = "Staff";
    invite.status = "pending";
    // This test runs on the current clock, so the invites are created now and stay two hours from
    // expiry while it runs.
    invite.createdAt = Clock::current().now();
    invite.expiresAt = invite.createdAt.plus(std::chrono::hours(2));
    return invite;
  };
  ProviderContainer first(staffOverrides(std::nullopt, {}, std::make_shared<FakeClipboard>(), {invite("AAAA2345")}));
  // Held by pointer so that it can be destroyed while the model is still alive; the first
  // container lives until the end of the test.
  auto second = std::make_unique<ProviderContainer>(
      staffOverrides(std::nullopt, {}, std::make_shared<FakeClipboard>(), {invite("BBBB2345"), invite("CCCC2345")}));
  StaffTabModel model;
  const auto codes = [&model] {
    QStringList codes;
    for (const PendingInviteRow& row : model.pending()->rows()->rows()) codes << row.code;
    return codes;
  };
  model.useContainer(&first);
  settle();
  EXPECT_EQ(codes(), QStringList{"AAAA2345"});
  // Switching containers replaces the list: the first container's invite must not remain beside
  // the two new ones.
  model.useContainer(second.get());
  settle();
  EXPECT_EQ(codes(), (QStringList{"BBBB2345", "CCCC2345"}));
  // Signed out with the tab open: the list lets go of the container before it is destroyed.
  second->dispose();
  // The model still points at this container when it goes. The rows it last gave stay in the list
  // until another container is set.
  second.reset();
  settle();
  EXPECT_EQ(codes(), (QStringList{"BBBB2345", "CCCC2345"}));
  // Going back to the first container proves that the model can still subscribe after losing the
  // previous one.
  model.useContainer(&first);
  settle();
  EXPECT_EQ(codes(), QStringList{"AAAA2345"});
}

// The clipboard receives the code alone, without the label passed beside it. The second call
// leaves no entry at all, not even an empty text.
TEST(StaffTabModelTest, ACodeTileCopiesItsCode) {
  auto clipboard = std::make_shared<FakeClipboard>();
  ProviderContainer container(staffOverrides(std::nullopt, {}, clipboard));
  ClipboardCopier copier;
  copier.useContainer(&container);
  copier.copyLabelled(QStringLiteral("ABCD2345"), QStringLiteral("Invite Code"));
  copier.copyLabelled(QString(), QStringLiteral("Business Code"));
  EXPECT_EQ(clipboard->texts, QStringList{QStringLiteral("ABCD2345")}) << "an empty code is not copied";
}

TEST(StaffTabModelTest, MemberRowsCarryTheirColoursAndMenus) {
  MemberModel owner = testing::memberWith(true, "active");
  MemberModel waiting = testing::memberWith(false, "unverified");
  // The uids are set by hand so that the rows can be told apart and addressed by uid. The blank
  // display name makes the row fall back to the fixture's e-mail.
  waiting.uid = "uid_new";
  waiting.displayName = "  ";
  MemberModel chef = testing::memberWith(false, "inactive");
  chef.uid = "uid_chef";
  chef.roleId = "chef";
  // The container's custom role list is empty, so the chip text "Chef" has to come from the
  // member's own record.
  chef.role = "Chef";
  ProviderContainer container(staffOverrides(std::string("QRV-CC-4821"), {owner, waiting, chef},
                                             std::make_shared<FakeClipboard>()));
  StaffTabModel model;
  model.useContainer(&container);
  settle();
  // The value is read as a list only once the state is known, and the size is checked before rows
  // are picked by index. Both checks stop the test if they fail.
  ASSERT_EQ(model.members()->state(), AsyncFact::Known);
  const QVariantList rows = model.members()->value().toList();
  ASSERT_EQ(rows.size(), 3);

  const struct {
    const char* uid;
    const char* shownName;
    const char* chip;
    bool picks;
    QStringList menu;
  } expected[] = {
      {"uid_owner", "Olivia", "Owner", false, {}},
      {"uid_new", "staff@example.com", "Staff", true, {"Approve", "Rename", "Remove"}},
      {"uid_chef", "Sam", "Chef", true, {"Rename", "Turn Back On", "Remove"}},
  };
  for (int i = 0; i < 3; ++i) {
    const QVariantMap row = rows[i].toMap();
    EXPECT_EQ(row.value("uid").toString(), expected[i].uid);
    EXPECT_EQ(row.value("shownName").toString(), expected[i].shownName);
    EXPECT_EQ(row.value("chip").toString(), expected[i].chip);
    EXPECT_EQ(row.value("chipPicksRole").toBool(), expected[i].picks);
    QStringList menu;
    for (const QVariant& action : row.value("actions").toList()) menu.append(action.toMap().value("title").toString());
    EXPECT_EQ(menu, expected[i].menu) << expected[i].uid;
  }
  // The role colour: owner teal, staff green, a custom role its own; the chip text is readable.
  EXPECT_NE(rows[0].toMap().value("tint"), rows[1].toMap().value("tint"));
  EXPECT_NE(rows[1].toMap().value("tint"), rows[2].toMap().value("tint"));
  EXPECT_NE(rows[2].toMap().value("tint"), rows[2].toMap().value("ink"));

  // Unknown members and actions out of range do nothing.
  model.memberAction(QStringLiteral("nobody"), 0);
  // This member exists but has three actions, so 99 lies past the end of the menu. The owner in
  // the next call has a chip that opens no role picker.
  model.memberAction(QStringLiteral("uid_new"), 99);
  model.changeRole(QStringLiteral("uid_owner"));
}

// The current row is found by role id, so "staff" marks the second built-in role and leaves the
// first unmarked.
TEST(StaffTabModelTest, TheRolePickerMarksTheCurrentRoleAndPickingItChangesNothing) {
  ProviderContainer container(staffOverrides(std::string("QRV-CC-4821"), {}, std::make_shared<FakeClipboard>()));
  settle();
  const QVariantList rows = rolePickerRows(builtinRoles(), "staff");
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].toMap().value("name").toString(), "Manager");
  EXPECT_EQ(rows[0].toMap().value("line").toString(), "4 of 5 \u00B7 up to 50% off");
  EXPECT_FALSE(rows[0].toMap().value("current").toBool());
  EXPECT_TRUE(rows[1].toMap().value("current").toBool());

  StaffTabModel model;
  model.useContainer(&container);
  const MemberModel sam = testing::memberWith(false, "active");
  // The member's own role: no question, no write (the repository is never read).
  EXPECT_FALSE(testing::runTask(model.changeRoleTo(sam, builtinRoles()[1])));
}

// The dialog opens on the staff role wherever it stands in the list, here index 1, and falls back
// to the first role when there is none. No invite is created in this test, so the create function
// is left empty.
TEST(InviteDialogModelTest, StartsOnStaffAndChecksTheFields) {
  RoleModel chef{"chef", "Chef", {}, 0};
  const struct {
    const char* what;
    std::vector<RoleModel> roles;
    int selected;
  } starts[] = {{"built in", {builtinRoles()[0], builtinRoles()[1], chef}, 1}, {"no staff role", {chef, builtinRoles()[0]}, 0}};
  for (const auto& start : starts) {
    InviteDialogModel model(start.roles, {}, nullptr);
    EXPECT_EQ(model.selected(), start.selected) << start.what;
  }

  const struct {
    const char* name;
    const char* error;
  } names[] = {{"Sam", ""}, {"   ", "Enter a name"}, {"", "Enter a name"}};
  for (const auto& row : names) EXPECT_EQ(InviteDialogModel::nameError(row.name), row.error) << row.name;
  // The limit of 60 is inclusive, so 61 is the shortest length that is refused.
  EXPECT_EQ(InviteDialogModel::nameError(QString(61, QLatin1Char('a'))), "Use 60 characters or fewer");
  const struct {
    const char* email;
    const char* error;
  } emails[] = {{"sam@example.com", ""}, {"  ", "Enter an email address."}, {"sam.example.com", "Enter a valid email address."}};
  for (const auto& row : emails) EXPECT_EQ(InviteDialogModel::emailError(row.email), row.error) << row.email;
}

// Takes one model through a refused input, a failed creation and a retry that succeeds, so what
// one attempt leaves behind would show in the next.
TEST(InviteDialogModelTest, CreatesWithTrimmedInputsAndClosesWithTheCode) {
  struct Call {
    std::string email, name, roleId;
  };
  auto calls = std::make_shared<std::vector<Call>>();
  // Shared with the lambda, because the model receives a copy of it; changing the value through
  // the pointer reaches that copy too.
  auto fail = std::make_shared<bool>(true);
  // The parameters are taken by value, so they live in the coroutine's own frame. The captures do
  // not: they belong to the lambda object, which must outlive a running task.
  InviteDialogModel::Create create = [calls, fail](std::string email, std::string name,
                                                   RoleModel role) -> QCoro::Task<InviteModel> {
    // Recorded before the possible failure, so a failed attempt counts as a call as well.
    calls->push_back({email, name, role.roleId});
    if (*fail) throw std::runtime_error("offline");
    InviteModel invite;
    invite.inviteCode = "ABCD2345";
    invite.email = email;
    co_return invite;
  };
  InviteDialogModel model(builtinRoles(), create, nullptr);
  DialogResult dialog;

  testing::runTask(model.submitNow(&dialog, QStringLiteral("Sam"), QStringLiteral("no at sign")));
  EXPECT_TRUE(calls->empty()) << "a field with an error stops the submit";

  // This input is valid, so create is called once and throws. Afterwards busy must be off again,
  // otherwise the retry below could be held back.
  testing::runTask(model.submitNow(&dialog, QStringLiteral("  Sam Lee "), QStringLiteral(" Sam@Example.com ")));
  ASSERT_EQ(calls->size(), 1u);
  EXPECT_FALSE(dialog.done()) << "a failure leaves the dialog open";
  EXPECT_FALSE(model.busy());
  EXPECT_FALSE(model.created());

  *fail = false;
  // Index 0 is the manager role, which differs from the starting choice, so the recorded role id
  // proves that the selection is what gets sent.
  model.setSelected(0);
  testing::runTask(model.submitNow(&dialog, QStringLiteral("  Sam Lee "), QStringLiteral(" Sam@Example.com ")));
  ASSERT_EQ(calls->size(), 2u);
  // Only the outer blanks are removed; the capitals of the e-mail are kept as typed.
  EXPECT_EQ(calls->back().email, "Sam@Example.com");
  EXPECT_EQ(calls->back().name, "Sam Lee");
  EXPECT_EQ(calls->back().roleId, "manager");
  EXPECT_TRUE(dialog.done());
  // The dialog closes with the code alone, while the model keeps the whole invite in created().
  EXPECT_EQ(dialog.value().value_or(QVariant()).toString(), "ABCD2345");
  ASSERT_TRUE(model.created());
  EXPECT_EQ(model.created()->inviteCode, "ABCD2345");
}

// The typed and the stored name are compared without their outer blanks: "  Sam  " against " Sam "
// is no change, so the dialog closes without a save and without a name. A blank name is refused
// and a failed save can be tried again, so both leave the dialog open.
TEST(NameDialogTest, AnUnchangedNameClosesWithoutASave) {
  auto saved = std::make_shared<QStringList>();
  auto fail = std::make_shared<bool>(false);
  NameDialogRequest request{QStringLiteral("Rename"),
                            QString(),
                            QStringLiteral(" Sam "),
                            [saved, fail](QString name) -> QCoro::Task<void> {
                              // The name is noted before the failure is thrown, which is why the
                              // failing row still expects one save.
                              saved->append(name);
                              if (*fail) throw std::runtime_error("offline");
                              co_return;
                            },
                            [](const QString& name) { return QStringLiteral("Renamed to %1.").arg(name); },
                            QStringLiteral("Couldn't change the name. Try again.")};
  const struct {
    const char* what;
    const char* typed;
    bool fails;
    int saves;
    bool done;
    const char* closedWith;
  } rows[] = {
      {"unchanged with blanks", "  Sam  ", false, 0, true, ""},
      {"blank", "   ", false, 0, false, ""},
      {"failing save", "Sam Lee", true, 1, false, ""},
      {"new name, trimmed", " Sam Lee ", false, 1, true, "Sam Lee"},
  };
  for (const auto& row : rows) {
    // The list and the failure flag are shared by the rows through the request, so both are set
    // anew before each submit.
    saved->clear();
    *fail = row.fails;
    DialogResult dialog;
    testing::runTask(submitName(nullptr, &dialog, request, QString::fromUtf8(row.typed)));
    EXPECT_EQ(saved->size(), row.saves) << row.what;
    if (row.saves) {
      EXPECT_EQ(saved->front(), "Sam Lee") << row.what;
    }
    EXPECT_EQ(dialog.done(), row.done) << row.what;
    // A dialog without a value reads as an empty string here, so an unchanged name and a dialog
    // that is still open expect the same text and done() tells them apart.
    EXPECT_EQ(dialog.value().value_or(QVariant()).toString(), row.closedWith) << row.what;
  }
}

}  // namespace
}  // namespace quorvel
