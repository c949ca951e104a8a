// The menu kit: staged edits, who sees the editing controls, where the list stands, and the New
// Category prompt driven through its own dialog.
#include "features/menu/presentation/menu_draft.h"
#include "features/menu/presentation/menu_edit_gate.h"
#include "features/menu/presentation/menu_master_detail.h"
#include "features/menu/presentation/new_category_prompt.h"
#include "menu_editing_fixture.h"

#include "core/errors/exceptions.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::knownMember;
using testing::memberWith;

// change takes the key, the wanted value and the value now stored. After the four calls a and b
// are staged as false and c as true, and a is still first although it was changed last.
TEST(MenuDraftTest, ChangesBackRemoveTheKeyAndOthersKeepTheirPlace) {
  MenuDraft<std::string, bool> draft;
  draft.change("a", true, false);
  draft.change("b", false, true);
  draft.change("c", true, false);
  draft.change("a", false, true);  // a changed key keeps its place
  EXPECT_EQ(draft.keys(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(draft.changedTo(false), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(draft.changedTo(true), (std::vector<std::string>{"c"}));
  EXPECT_TRUE(draft.shown("c", false));
  EXPECT_TRUE(draft.shown("z", true));  // not staged: the current value

  // Wanted and stored are equal here, so the key leaves the draft. Removing b and then c leaves a,
  // and removing a empties it.
  draft.change("b", true, true);  // back to the stored value
  draft.change("c", false, false);
  EXPECT_EQ(draft.keys(), (std::vector<std::string>{"a"}));
  draft.change("a", true, true);
  EXPECT_TRUE(draft.empty());
}

// settle compares each staged value with what live returns for its key and drops the equal ones.
// Here "name" is staged as "Soups" and stored as "Soups", so it goes, while "Mains" against "Main"
// stays.
TEST(MenuDraftTest, SettleDropsWhatTheStoreNowHoldsAndWhatNoLongerApplies) {
  MenuDraft<std::string, std::string> draft;
  draft.change("name", "Soups", "Soup");
  draft.change("gone", "Mains", "Main");
  draft.change("other", "Sides", "Side");
  std::map<std::string, std::string> stored{{"name", "Soups"}, {"gone", "Main"}, {"other", "Side"}};
  // at() throws for a key that is not in the map, so asking about an erased key would fail the
  // test.
  const auto live = [&](const std::string& key) { return stored.at(key); };

  // A copy, so that draft still holds all three keys for the second half.
  MenuDraft<std::string, std::string> withoutApplies = draft;
  withoutApplies.settle(live);  // the save of "name" landed
  EXPECT_EQ(withoutApplies.keys(), (std::vector<std::string>{"gone", "other"}));

  // "gone" was deleted: applies says no, and live is never asked about it.
  stored.erase("gone");
  draft.settle(live, [](const std::string& key) { return key != "gone"; });
  EXPECT_EQ(draft.keys(), (std::vector<std::string>{"other"}));
  // The staged "Sides" wins over the current value passed in.
  EXPECT_EQ(draft.shown("other", "Side"), "Sides");
}

// The controls follow the editable flag alone in these cases. When it is false, the note needs two
// things together: training known to be on, and a member who is the owner or has the menuWrite
// switch. Anything still loading counts as not known and shows nothing.
TEST(MenuEditGateTest, ControlsForEditorsTheNoteInTrainingNothingOtherwise) {
  MemberModel mayEdit = memberWith(false, "active");
  // Not an owner, so this switch is what sets the editor apart from the staff member below.
  mayEdit.permissions.set("menuWrite", true);
  const MemberValue editor = MemberValue::data(mayEdit);
  const MemberValue staff = knownMember(false, "active");
  const MemberValue none = MemberValue::data(std::nullopt);
  const MemberValue loading = MemberValue::loading();
  const auto on = AsyncValue<bool>::data(true);
  const auto off = AsyncValue<bool>::data(false);
  const auto trainingLoading = AsyncValue<bool>::loading();
  struct Case {
    const char* name;
    bool editable;
    MemberValue member;
    AsyncValue<bool> training;
    MenuGateShows shows;
  };
  const Case cases[] = {
      {"editor, training off", true, editor, off, MenuGateShows::controls},
      {"editor, training on", false, editor, on, MenuGateShows::trainingNote},
      {"editor, training loading", false, editor, trainingLoading, MenuGateShows::nothing},
      {"staff without the switch, training on", false, staff, on, MenuGateShows::nothing},
      {"staff without the switch, training off", false, staff, off, MenuGateShows::nothing},
      {"no member", false, none, on, MenuGateShows::nothing},
      {"member loading", false, loading, on, MenuGateShows::nothing},
      {"owner, training on", false, knownMember(true, "active"), on, MenuGateShows::trainingNote},
  };
  // The case's name is printed on failure, since the row cannot be told from the line number.
  for (const Case& c : cases) EXPECT_EQ(menuGateShows(c.editable, c.member, c.training), c.shows) << c.name;
}

// Walks one gate through no container, a container in training, the same one after training ends,
// a second container with editing allowed, and none again.
TEST(MenuEditGateTest, TheGateFollowsTrainingModeAndShowsNothingWithoutAContainer) {
  auto container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
      menuEditableProvider.overrideWithValue(false),
      currentMemberProvider.overrideWithValue(knownMember(true, "active")),
      testing::trainingModeIs(true)});
  MenuEditGateModel gate;
  EXPECT_EQ(MenuGateShows(gate.shows()), MenuGateShows::nothing);
  gate.useContainer(container.get());
  EXPECT_EQ(MenuGateShows(gate.shows()), MenuGateShows::trainingNote);

  // Leaving training mode takes the note away (the controls are another provider's decision).
  QSignalSpy changes(&gate, &MenuEditGateModel::showsChanged);
  testing::runTask(container->read(trainingModeProvider.notifier())->setEnabled());
  EXPECT_EQ(MenuGateShows(gate.shows()), MenuGateShows::nothing);
  EXPECT_EQ(changes.count(), 1);

  // Back in a container that shows it, then none: nothing.
  auto again = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
      menuEditableProvider.overrideWithValue(true), currentMemberProvider.overrideWithValue(knownMember(true, "active")),
      testing::trainingModeIs(false)});
  gate.useContainer(again.get());
  EXPECT_EQ(MenuGateShows(gate.shows()), MenuGateShows::controls);
  // The second container is declared after the gate and is destroyed before it, so the gate is
  // moved off it first.
  gate.useContainer(nullptr);
  EXPECT_EQ(MenuGateShows(gate.shows()), MenuGateShows::nothing);
}

// The limits are 600 and 720, each belonging to the wider layout. 599.5 still gives page, so the
// width is compared without rounding, and 0, the width before any layout, gives page too.
TEST(MenuMasterDetailTest, ThePlaceFollowsTheWidth) {
  const std::pair<double, MenuListPlace> cases[] = {{0, MenuListPlace::page},    {599, MenuListPlace::page},
                                                    {599.5, MenuListPlace::page}, {600, MenuListPlace::above},
                                                    {719, MenuListPlace::above}, {720, MenuListPlace::beside},
                                                    {1280, MenuListPlace::beside}};
  for (const auto& [width, place] : cases) EXPECT_EQ(menuListPlaceFor(width), place) << width;
}

// Below 600 px there is room for one pane, and a flag decides whether it is the list or the
// details. A new selection or open() raises the flag; back() or an empty selection lowers it.
TEST(MenuMasterDetailTest, OnePaneShowsTheSelectionUnderABackLink) {
  MenuMasterDetailModel layout;
  layout.setWidth(599);
  layout.setTitle(QStringLiteral("Choices"));
  EXPECT_TRUE(layout.listShown());
  layout.setSelection(QStringLiteral("choice_1"));
  EXPECT_TRUE(layout.detailPage());
  EXPECT_FALSE(layout.listShown());
  EXPECT_EQ(layout.backText(), QStringLiteral("Back to Choices"));

  // Going back keeps the selection, so setting the same id again is no change and must not reopen
  // the details.
  layout.back();
  EXPECT_TRUE(layout.listShown());
  layout.setSelection(QStringLiteral("choice_1"));  // the same selection: still the list
  EXPECT_TRUE(layout.listShown());
  layout.open();  // a row tapped
  EXPECT_TRUE(layout.detailPage());
  layout.setSelection(QString());  // selection gone: back to the list
  EXPECT_TRUE(layout.listShown());
  EXPECT_FALSE(layout.showingDetails());

  // Wider, both show whatever the flag says.
  layout.setSelection(QStringLiteral("choice_2"));
  // At 720 the list stands beside the details, so it is shown even though choosing choice_2 has
  // just opened the details.
  layout.setWidth(720);
  EXPECT_TRUE(layout.listShown());
  EXPECT_FALSE(layout.detailPage());
}

using NewCategoryPrompt = testing::MenuEditingTest;

// The outer optional stays empty while the prompt is open; once filled, the inner one holds the
// new id, or nothing after a cancel. The parameters are taken by value because the coroutine
// outlives the call that started it, and the shared pointer keeps the result alive with it.
QCoro::Task<void> promptInto(QPointer<QQuickItem> context, ProviderContainer* container,
                             std::shared_ptr<std::optional<std::optional<std::string>>> out) {
  out->emplace(co_await promptNewCategory(context, container));
}

// One prompt goes through three submits: a duplicate, a failed write and a success. The dialog has
// to survive the first two and close on the third.
TEST_F(NewCategoryPrompt, CreatesTheCategoryAndGivesItsIdOrStaysOpenOnRefusal) {
  open();
  feed({}, {testing::categoryOf("c1", "Starters")}, {});
  auto answer = std::make_shared<std::optional<std::optional<std::string>>>();
  // The task runs at once up to the open dialog. The variable keeps it alive until the answer
  // comes.
  auto running = promptInto(screen_, container_.get(), answer);
  ASSERT_TRUE(showing(QStringLiteral("New Category")));
  EXPECT_EQ(dialog()->property("fieldLabel").toString(), QStringLiteral("Category Name"));

  // A name the menu already has: the notifier's refusal is toasted, the prompt stays with it.
  type(QStringLiteral("  starters "));
  submit();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !toastText().isEmpty(); }, 2000));
  EXPECT_NE(dialog(), nullptr);
  EXPECT_TRUE(repository_->createdCategories.empty());

  // A failed write: the fallback text, still open.
  clearToast();
  repository_->failNext = std::make_exception_ptr(std::runtime_error("server down"));
  type(QStringLiteral("soups"));
  submit();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !toastText().isEmpty(); }, 2000));
  EXPECT_EQ(toastText(), QStringLiteral("Couldn't add the category. Try again."));
  EXPECT_NE(dialog(), nullptr);

  // Nothing is typed again: the field still holds "soups" after the failure, and failNext spoils
  // just one write, so this one goes through as "Soups".
  submit();
  ASSERT_TRUE(closed());
  // The answer is waited for separately, because the dialog can close before the coroutine has
  // resumed and stored it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return answer->has_value(); }, 2000));
  ASSERT_TRUE(answer->value().has_value());
  EXPECT_FALSE(answer->value()->empty());
  ASSERT_EQ(repository_->createdCategories.size(), 1u);
  EXPECT_EQ(repository_->createdCategories.front(), "Soups");
}

TEST_F(NewCategoryPrompt, CancelGivesNothing) {
  open();
  feed({}, {}, {});
  auto answer = std::make_shared<std::optional<std::optional<std::string>>>();
  auto running = promptInto(screen_, container_.get(), answer);
  ASSERT_TRUE(showing(QStringLiteral("New Category")));
  type(QStringLiteral("Soups"));
  // Finishing with an empty QVariant is the cancel, even though a valid name has been typed.
  QMetaObject::invokeMethod(dialog(), "finish", Q_ARG(QVariant, QVariant()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return answer->has_value(); }, 2000));
  // The outer optional is filled and the inner one is empty: the prompt has answered, and the
  // answer is no category.
  EXPECT_FALSE(answer->value().has_value());
  EXPECT_TRUE(repository_->createdCategories.empty());
}

}  // namespace
}  // namespace quorvel
