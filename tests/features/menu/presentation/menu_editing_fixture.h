/*
 * Drives editor dialogs in a real QML window without a backend. A test sets facts_ if it needs to
 * and calls open(), which builds the container, listens to the menu lists and completes the
 * window; the pointers to the repository, screen and toasts are null until then. The feed and fail
 * helpers push into the repository's streams and run the event loop so that models see the news.
 * The test then works the open dialog by title, action or typed text and reads the outcome from
 * the recorded writes or the toast. Teardown closes dialogs while the container still lives.
 */
#pragma once

// The menu's editors in a window with a toast layer, over a container whose menu lists the test
// feeds and whose writes a recording repository takes (or refuses with the error the test sets).

#include "core/data/business/business_scope.h"
#include "core/data/firebase/connection_status_provider.h"
#include "core/data/firestore/recording_crash_sink.h"
#include "core/data/firestore/stream_test_helpers.h"
#include "core/providers/process_state.h"
#include "core/providers/providers.h"
#include "features/auth/providers/member_providers.h"
#include "features/menu/data/menu_local_repository.h"
#include "features/menu/providers/menu_derived_providers.h"
#include "features/menu/providers/menu_member_reader.h"
#include "features/menu/providers/menu_providers.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/provider_scope.h"
#include "support/member_fixtures.h"
#include "support/menu_fixtures.h"
#include "support/run_task.h"
#include "support/sample_window.h"
#include "support/training_mode_fixtures.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlListReference>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace quorvel::testing {

// The writes are const in the base class, so the records are mutable. A write is only noted down
// and does not come back through the streams: a saved dish is not in the menu list until the test
// feeds it.
class RecordingMenuRepository final : public FedMenuReads {
 public:
  using FedMenuReads::FedMenuReads;

  // The next write throws this instead of being recorded.
  mutable std::exception_ptr failNext;
  mutable std::vector<MenuItemModel> savedDishes;
  mutable std::vector<std::string> deletedDishes;
  mutable std::vector<std::string> createdCategories;
  mutable std::vector<MenuChoice> savedChoices;

  // An error thrown in here is kept in the returned task and reaches the caller when it awaits, as
  // a failed write would.
  QCoro::Task<void> saveMenuItem(MenuItemModel dish) const override {
    throwIfFailing();
    savedDishes.push_back(std::move(dish));
    co_return;
  }
  QCoro::Task<void> deleteMenuItem(std::string id) const override {
    throwIfFailing();
    deletedDishes.push_back(std::move(id));
    co_return;
  }
  // Hands back the id it was given, so the caller's id stays the category's.
  QCoro::Task<std::string> createCategory(std::string name, std::string id) const override {
    throwIfFailing();
    createdCategories.push_back(name);
    co_return id;
  }
  QCoro::Task<void> saveChoice(MenuChoice choice, bool) const override {
    throwIfFailing();
    savedChoices.push_back(std::move(choice));
    co_return;
  }

 private:
  // The error is cleared before it is thrown, so it hits exactly one write and the next is
  // recorded again.
  void throwIfFailing() const {
    if (!failNext) return;
    std::exception_ptr error = failNext;
    failNext = nullptr;
    std::rethrow_exception(error);
  }
};

// The defaults let the editors open; a test changes them before open() to see editing refused.
struct MenuFacts {
  MemberValue member = knownMember(true, "active");
  AsyncValue<bool> training = AsyncValue<bool>::data(false);
};

class MenuEditingTest : public ::testing::Test {
 protected:
  // Dialogs closed as staff would close them, so the flows waiting on them end before the test's
  // own members go.
  void TearDown() override {
    // One dialog may lie over another, so they are finished one at a time with a moment for each
    // to go. The limit of six keeps a dialog that will not close from hanging the run.
    for (int i = 0; i < 6 && dialog(); ++i) {
      QMetaObject::invokeMethod(dialog(), "finish", Q_ARG(QVariant, QVariant()));
      QTest::qWait(20);
    }
    settle();
  }
  ~MenuEditingTest() override {
    // The window goes first because its scope hands out a bare pointer to the container, then the
    // subscriptions, and the container last.
    window_.reset();
    subscriptions_.clear();
    container_.reset();
  }

  // The container, watched menu lists and a window of `width`; the lists stay loading until fed.
  void open(int width = 1280, int height = 720, std::vector<ProviderOverride> extra = {}) {
    // The member reader looks at facts_.member whenever it is called, while currentMemberProvider
    // is given the value of this moment. Set the member before open() so that both agree.
    std::vector<ProviderOverride> overrides{
        processStateProvider.overrideWithValue(process_),
        currentBusinessIdProvider.overrideWithValue(std::string("biz_1")),
        menuFirestoreRepositoryProvider.overrideWith([this](Ref& ref) {
          // The test keeps a share of the very repository the providers use, so it can feed its
          // streams and read its records.
          repository_ = std::make_shared<RecordingMenuRepository>(ref.watch(currentBusinessIdProvider));
          return std::shared_ptr<MenuFirestoreRepository>(repository_);
        }),
        connectionStatusProvider.overrideWithValue(AsyncValue<ConnectionStatus>::data(ConnectionStatus::online)),
        menuMemberReaderProvider.overrideWithValue([this] { return facts_.member; }),
        currentMemberProvider.overrideWithValue(facts_.member),
        trainingModeFrom([this](Ref&) { return facts_.training; }),
    };
    for (auto& override : extra) overrides.push_back(std::move(override));
    container_ = std::make_unique<ProviderContainer>(std::move(overrides));
    // Listening gets the lists built, and with them the repository and its streams, and keeps them
    // in use between feeds.
    subscriptions_.push_back(container_->listen(menuProvider, [](const auto&) {}));
    subscriptions_.push_back(container_->listen(menuCategoriesProvider, [](const auto&) {}));
    subscriptions_.push_back(container_->listen(menuChoicesProvider, [](const auto&) {}));
    engine_.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine_);
    component.setData(sampleWindowQml(width, height, "Item { objectName: 'screen'; anchors.fill: parent }", {QStringLiteral("Quorvel.Menu")}).toUtf8(),
                      QUrl(QStringLiteral("file:///menu_editing_test.qml")));
    // The window is created in two steps so that the provider scope is in place before
    // completeCreate() finishes the items that may ask for it.
    std::unique_ptr<QObject> root(component.beginCreate(engine_.rootContext()));
    ASSERT_TRUE(root) << component.errorString().toStdString();
    window_.reset(qobject_cast<QQuickWindow*>(root.release()));
    ProviderContainer* held = container_.get();
    provider_scope::install(*window_, [held] { return held; });
    component.completeCreate();
    screen_ = window_->findChild<QQuickItem*>(QStringLiteral("screen"));
    toasts_ = window_->findChild<ToastOverlay*>();
    settle();
  }

  // Each list is sent whole and replaces the one before; last() is the newest stream of its kind.
  void feed(std::vector<MenuItemModel> dishes, std::vector<MenuCategoryModel> categories,
            std::vector<MenuChoice> choices) {
    repository_->items.last().add(MenuItemsSnapshot{SharedList<MenuItemModel>(std::move(dishes)), false});
    repository_->categories.last().add(
        MenuCategoriesSnapshot{SharedList<MenuCategoryModel>(std::move(categories)), false});
    repository_->choices.last().add(MenuChoicesSnapshot{SharedList<MenuChoice>(std::move(choices)), false});
    settle();
  }
  // Replaces the choices alone, so a test can rename or drop one while dishes and categories stay
  // as they were.
  void feedChoices(std::vector<MenuChoice> choices) {
    repository_->choices.last().add(MenuChoicesSnapshot{SharedList<MenuChoice>(std::move(choices)), false});
    settle();
  }
  void feedCategories(std::vector<MenuCategoryModel> categories) {
    repository_->categories.last().add(
        MenuCategoriesSnapshot{SharedList<MenuCategoryModel>(std::move(categories)), false});
    settle();
  }
  void failChoices() {
    repository_->choices.last().addError(CaughtError{std::make_exception_ptr(std::runtime_error("unreadable")), {}});
    settle();
  }
  void failCategories() {
    repository_->categories.last().addError(
        CaughtError{std::make_exception_ptr(std::runtime_error("unreadable")), {}});
    settle();
  }

  // Handling one event can post another, so a single round may not be enough. It does not wait for
  // timers that are not yet due; use qWait for those.
  static void settle() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
    }
  }

  QObject* dialog() const { return screen_ ? openDialogOf(screen_) : nullptr; }
  // Waits up to two seconds and returns false if the title never shows, so a test should assert
  // the result before it touches the dialog.
  bool showing(const QString& title) const {
    return QTest::qWaitFor([&] { return dialog() && dialog()->property("title").toString() == title; }, 2000);
  }
  bool closed() const { return QTest::qWaitFor([&] { return dialog() == nullptr; }, 2000); }
  // Empty text stands for no toast, and also for a window that is not open yet.
  QString toastText() const { return toasts_ && toasts_->hasToast() ? toasts_->text() : QString(); }
  void clearToast() const {
    if (toasts_ && toasts_->hasToast()) toasts_->tap();
  }

  // Presses the open dialog's action at `index` as its button would.
  void press(int index) const {
    // Goes through the dialog's own pressAction, so the checks behind a button run too. The index
    // starts at 0: in the delete question, press(1) confirms.
    QObject* open = dialog();
    ASSERT_NE(open, nullptr);
    QQmlListReference actions(open, "actions");
    ASSERT_LT(index, actions.count());
    QMetaObject::invokeMethod(open, "pressAction", Q_ARG(QVariant, QVariant::fromValue(actions.at(index))));
    settle();
  }
  void submit() const {
    QObject* open = dialog();
    ASSERT_NE(open, nullptr);
    // Takes the action the dialog names as its submit, so it does not depend on the order of the
    // buttons.
    QMetaObject::invokeMethod(open, "pressAction", Q_ARG(QVariant, open->property("submitAction")));
    settle();
  }
  // Fills the first text box of the open dialog.
  void type(const QString& text) const {
    // The box is found by class name, which needs no private Qt header. The text is set in one go,
    // not key by key. A dialog must be open, since it is used without a check.
    for (QQuickItem* item : dialog()->findChildren<QQuickItem*>())
      if (item->inherits("QQuickTextInput")) {
        item->setProperty("text", text);
        settle();
        return;
      }
    FAIL() << "no text box";
  }

  MenuFacts facts_;
  ScopedRecordingSink reports_;
  std::shared_ptr<RecordingMenuRepository> repository_;
  // The menu cache lives here, fresh for each test and kept across its containers.
  std::shared_ptr<ProcessState> process_ = std::make_shared<ProcessState>();
  std::unique_ptr<ProviderContainer> container_;
  std::vector<ProviderSubscription> subscriptions_;
  // Declared before window_, so the engine outlives the window made with it.
  QQmlEngine engine_;
  std::unique_ptr<QQuickWindow> window_;
  QQuickItem* screen_ = nullptr;
  ToastOverlay* toasts_ = nullptr;
};

inline MenuCategoryModel categoryOf(std::string id, std::string name, std::vector<std::string> choiceIds = {}) {
  MenuCategoryModel category;
  category.id = std::move(id);
  category.name = std::move(name);
  category.color = 0xFF2A9D8F;
  category.choiceIds = std::move(choiceIds);
  return category;
}

// The defaults give an available dish with a price, so a test sees only the problem it sets up
// itself.
inline MenuItemModel dishOf(std::string id, std::string name, std::string categoryId, double price = 4.5,
                            std::vector<std::string> choiceIds = {}) {
  MenuItemModel dish;
  dish.id = std::move(id);
  dish.name = std::move(name);
  dish.categoryId = std::move(categoryId);
  dish.basePrice = price;
  dish.isAvailable = true;
  dish.choiceIds = std::move(choiceIds);
  return dish;
}

// delta is what the answer adds to the dish's price: 0 changes nothing, 0.5 adds fifty hundredths.
inline ChoiceAnswer answerOf(std::string id, std::string name, double delta = 0, bool isDefault = false) {
  return ChoiceAnswer{std::move(id), std::move(name), delta, isDefault};
}

// Unless told otherwise a choice takes one answer, which its summary shows as "Just one".
inline MenuChoice choiceOf(std::string id, std::string name, std::vector<ChoiceAnswer> answers,
                           ChoicePick pick = ChoicePick::one) {
  MenuChoice choice;
  choice.id = std::move(id);
  choice.name = std::move(name);
  choice.pick = pick;
  choice.answers = std::move(answers);
  return choice;
}

}  // namespace quorvel::testing
