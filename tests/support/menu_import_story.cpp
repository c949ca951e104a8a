/*
 * Plays a menu import from registration to stored documents and reports what was shown on the way.
 * State holds the provider container, the window with its toast overlay and the listeners that
 * keep the live reads going. registerWithMenu has to run first, because it makes the business and
 * the menu that the import and the dumps work on. import swaps the flow's interactive steps for
 * scripted ones that write into one MenuImportStoryRun. menuJsonLines and historyJsonLines then
 * print the stored documents, and readStoredMenu parses the menu's lines back into dishes and
 * categories.
 */
#include "menu_import_story.h"

#include "core/data/business/business_scope.h"
#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firebase/cloud_backend.h"
#include "core/data/firebase/connection_status_provider.h"
#include "core/data/firestore/firestore_business_paths.h"
#include "core/data/firestore/json_bytes.h"
#include "core/data/firestore/server_doc.h"
#include "core/errors/exceptions.h"
#include "core/providers/known.h"
#include "core/providers/providers.h"
#include "features/auth/providers/account_providers.h"
#include "features/auth/providers/member_providers.h"
#include "features/auth/services/auth_repository.h"
#include "features/menu/providers/menu_providers.h"
#include "features/menu/providers/starter_menu_of_this_app.h"
#include "features/menu_import/presentation/menu_import_flow.h"
#include "features/menu_import/presentation/menu_import_review_model.h"
#include "shared/widgets/app_notify.h"
#include "support/kept_listeners.h"
#include "support/run_task.h"
#include "support/training_mode_fixtures.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <functional>

namespace quorvel::testing {

namespace {

// Tests done() before looking at the clock, so a condition that already holds returns without
// processing an event. After 60 seconds it throws with `what` in the message, which stops the
// story at the step that stalled.
void waitForStory(const std::function<bool()>& done, const char* what) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() > 60'000) throw StateError(std::string("timed out waiting for ") + what);
    // Events have to run here: sleeping instead would hold up whatever needs this thread's loop to
    // finish.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
}

// Callers spell out T, because it cannot be deduced from a lambda passed for a std::function
// parameter.
template <class T>
bool knownHolding(const AsyncValue<SharedList<T>>& list, const std::function<bool(const SharedList<T>&)>& test) {
  // The order matters: value() is read only after the list is known.
  return knownFact(list).isKnown() && test(list.value());
}

}  // namespace

// Everything one story keeps alive between its calls. The destructor body stops the listeners and
// disposes the container while the window and its items still exist.
struct MenuImportStory::State {
  // The container is given `device`, not cloudApp, which has been moved from by then. That works
  // because device is declared ahead of container.
  State(std::shared_ptr<cloud::CloudApp> cloudApp, std::shared_ptr<ProcessState> process)
      : device(std::move(cloudApp)),
        container({processStateProvider.overrideWithValue(std::move(process)),
                   cloudAppProvider.overrideWithValue(device), trainingModeIs(false), starterMenuSeedOfThisApp()}),
        page(std::make_unique<QQuickItem>()) {
    // Set after construction so the overlay registers as the window's toast layer.
    overlay.setParentItem(window.contentItem());
    // The page is the context handed to the flow and to showMenuImportResult, while the toast is
    // read from the overlay, so both have to hang in the same window.
    page->setParentItem(window.contentItem());
    // These listeners last until the destructor, so the providers stay live between the separate
    // reads that waitForStory polls with.
    kept.keep(connectionStatusProvider);
    kept.keep(currentMemberProvider);
    kept.keep(menuProvider);
    kept.keep(menuCategoriesProvider);
    kept.keep(menuChoicesProvider);
  }
  ~State() {
    // Listeners go first, as they listen on the container disposed next.
    kept.stop();
    container.dispose();
  }


  // Prints each document of a collection as one JSON line: its collection and id, then the entries
  // `shown` makes of its data. The caller decides through `shown` which fields appear and whether
  // they are nested.
  std::vector<std::string> documentLines(const char* name, const cloud::CollectionReference& collection,
                                         const std::function<cloud::ValueMap(cloud::ValueMap)>& shown) {
    std::vector<std::string> lines;
    // The loop is the only user of the fetched documents, so their data can be moved into `shown`.
    for (auto& [id, data] : runTask(firestoreServerDocs(collection))) {
      cloud::ValueMap line{{"collection", name}, {"id", id}};
      for (const auto& entry : shown(std::move(data))) line.set(entry.key, entry.value);
      lines.push_back(jsonBytes(cloud::Value(std::move(line))));
    }
    return lines;
  }

  // Members are destroyed in reverse order, so page and overlay go before the window they hang in,
  // and kept before the container it refers to. Keep that order when adding a member.
  std::shared_ptr<cloud::CloudApp> device;
  ProviderContainer container;
  KeptListeners kept{container};
  QQuickWindow window;
  ToastOverlay overlay;
  std::unique_ptr<QQuickItem> page;
};

MenuImportStory::MenuImportStory(std::shared_ptr<cloud::CloudApp> device, std::shared_ptr<ProcessState> process)
    : state_(std::make_unique<State>(std::move(device), std::move(process))) {}

// Defaulted here and not in the header, because unique_ptr needs the complete State to delete it.
MenuImportStory::~MenuImportStory() = default;

// Registers the owner, then stores one category with one dish, waiting at each stage for the live
// providers to catch up. The import relies on this menu being there.
void MenuImportStory::registerWithMenu() {
  ProviderContainer& container = state_->container;
  runTask(container.read(authRepositoryProvider)
              ->registerOwner(OwnerRegistration{.businessName = "The Harbour Kitchen",
                                                .countryCode = "GB",
                                                .countryName = "United Kingdom",
                                                .currencyCode = "GBP",
                                                .currencySymbol = "\u00A3",
                                                .displayName = "Olivia",
                                                .email = "olivia@harbourkitchen.example",
                                                .password = "correct horse battery",
                                                .provinceCode = std::nullopt,
                                                .provinceName = std::nullopt,
                                                .taxRate = 0.2}));
  // The menu writes below start only when both the member and the connection are known.
  waitForStory([&] { return knownFact(container.read(currentMemberProvider)).isKnown(); }, "the owner's record");
  waitForStory([&] { return knownFact(container.read(connectionStatusProvider)).isKnown(); }, "the connection");
  // The returned id is what the dish stores as its category, so the category has to be created
  // first.
  const std::string mains = runTask(container.read(menuCategoriesProvider.notifier())->createCategory("Mains"));
  runTask(container.read(menuProvider.notifier())
              ->saveItem(MenuItemModel{"d_fish_pie", "Fish Pie", mains, kStoredFishPiePrice, true, "", {}, {}}));
  // A finished write does not yet mean the live lists show it. This waits for exactly one dish,
  // for the new category and for a known list of choices, which may be empty.
  waitForStory([&] {
    return knownHolding<MenuItemModel>(container.read(menuProvider), [](const auto& l) { return l.size() == 1; }) &&
           knownHolding<MenuCategoryModel>(container.read(menuCategoriesProvider), [&](const auto& l) {
             // Found by id and not by count, so other categories in the list make no difference.
             return std::any_of(l.begin(), l.end(), [&](const MenuCategoryModel& c) { return c.id == mains; });
           }) &&
           knownFact(container.read(menuChoicesProvider)).isKnown();
  }, "the menu");
}

// Runs the flow to its end, then shows the result and reads the toast. The scripted steps hold
// `run` by reference, so none of them may be called after this returns.
MenuImportStoryRun MenuImportStory::import(QByteArray pdf, MenuImportAnswers answers) {
  using Context = QPointer<QQuickItem>;
  MenuImportStoryRun run;
  // Only the steps assigned below are replaced and the rest stay the app's own. A new step that
  // asks a person something needs a scripted answer here too.
  MenuImportFlowSteps steps = menuImportFlowSteps(&state_->container);

  // A person's answers.
  steps.intro = [](Context) -> QCoro::Task<bool> { co_return true; };
  steps.chooseStart = [](Context, bool) -> QCoro::Task<std::optional<MenuImportStartAction>> {
    co_return MenuImportStartAction::file;
  };
  // The requested source type is ignored: the same PDF is handed over whatever was asked for.
  steps.pickSource = [pdf](Context, std::optional<MenuImportSourceType>, bool)
      -> QCoro::Task<std::optional<MenuImportPickedSource>> {
    co_return MenuImportPickedSource{MenuImportSourceType::pdf, {{"menu.pdf", pdf, "application/pdf", false}}};
  };
  steps.askRetry = [&run](Context, QString message) -> QCoro::Task<bool> {
    // Declining ends the reading with its message kept. Accepting would only offer the same PDF
    // again.
    run.readFailure = message.toStdString();
    co_return false;
  };
  // The review answered as the screen would be: read through the rows and texts its list and
  // summary bind to, the asked prices typed, the changes that may be ticked ticked.
  steps.review = [&run, answers](Context, MenuImportDraft draft, std::vector<std::string> categoryNames,
                                  std::vector<MenuImportPriceChange> changes) -> QCoro::Task<std::optional<MenuImportReview>> {
    MenuImportReviewModel review(std::move(draft), std::move(categoryNames), std::move(changes));
    // Rows are read by role through the general model interface, the way a list view gets them.
    const QAbstractItemModel& rows = *qobject_cast<QAbstractItemModel*>(review.rows());
    const auto at = [&](int row, int role) { return rows.data(rows.index(row, 0), role); };
    std::string group;
    for (int row = 0; row < rows.rowCount(); ++row) {
      // Headings and dishes share one list, so a heading names the group for the dishes below it:
      // after the row "Mains", "Fish Pie" gets the group "Mains".
      if (at(row, MenuImportReviewRows::HeadingRole).toBool()) {
        group = at(row, MenuImportReviewRows::LabelRole).toString().toStdString();
        continue;
      }
      // Taken before this dish's price is typed, so it shows the row still asking for it.
      ReviewedDish shown{.name = at(row, MenuImportReviewRows::NameRole).toString().toStdString(),
                         .group = group,
                         .included = at(row, MenuImportReviewRows::IncludedRole).toBool(),
                         .asksPrice = at(row, MenuImportReviewRows::ShowPriceFieldRole).toBool(),
                         .warnings = {}};
      for (const QString& warning : at(row, MenuImportReviewRows::WarningsRole).toStringList())
        shown.warnings.push_back(warning.toStdString());
      // A dish missing from typedPrices keeps its field empty, which can make finish() refuse.
      // DishRole gives the dish's index in the draft, which differs from the list row because
      // headings take rows too.
      if (shown.asksPrice)
        if (const auto typed = answers.typedPrices.find(shown.name); typed != answers.typedPrices.end())
          review.setUnreadPrice(at(row, MenuImportReviewRows::DishRole).toInt(), typed->second);
      run.reviewed.push_back(std::move(shown));
    }
    // A copy, so that ticking a change inside the loop cannot disturb the list being walked.
    const std::vector<MenuImportPriceChangeLine> offered = review.priceChanges()->rows();
    for (const MenuImportPriceChangeLine& shown : offered) {
      // Recorded even when the change cannot be ticked, so a test can check canTick itself.
      run.offeredChanges.push_back({shown.name.toStdString(), shown.oldPrice, shown.newPrice, shown.canTick});
      if (answers.tickChanges && shown.canTick) review.togglePriceChange(shown.index);
    }
    // On refusal the model points at the field it wants. focusRow counts headings, so DishRole
    // turns it into an index into items().
    if (!review.finish()) {
      const int dish = at(review.focusRow(), MenuImportReviewRows::DishRole).toInt();
      run.refused = review.state().items().at(std::size_t(dish)).name + ": " + review.focusField().toStdString();
      co_return std::nullopt;
    }
    co_return review.result();
  };
  // The window here has no dialogs to show: the progress is kept, the preparing panel left out.
  steps.openProgress = [&run](Context, std::shared_ptr<QString> text, std::function<void()>* changed) {
    // Keeps the opening text; the callback adds a later one each time it fires. It shares the
    // string with the flow, so it reads whatever the text is at that moment.
    run.progress.push_back(text->toStdString());
    *changed = [&run, text] { run.progress.push_back(text->toStdString()); };
  };
  steps.closeProgress = [](Context) {};
  steps.showPreparing = [](Context) {};
  steps.hidePreparing = [](Context) {};

  const Context context(state_->page.get());
  run.result = runTask(MenuImportFlow::run(context, std::move(steps)));
  if (run.result) showMenuImportResult(state_->page.get(), *run.result);
  // Read even without a result, as a flow that stopped may have raised a toast of its own.
  run.toast = state_->overlay.text();
  return run;
}

std::vector<std::string> MenuImportStory::menuJsonLines() {
  const cloud::FirestoreBusinessPaths paths(state_->device->firestore());
  const std::string businessId = state_->container.read(currentBusinessIdProvider);
  // Drops the two stamps and nests what is left under "data", so a document's own fields cannot
  // collide with "collection" and "id".
  const auto withoutStamps = [](cloud::ValueMap data) {
    data.erase("filedAt");
    data.erase("linkedAt");
    return cloud::ValueMap{{"data", cloud::Value(std::move(data))}};
  };
  std::vector<std::string> lines;
  // The collections are listed alphabetically, and this order alone sorts the output by
  // collection.
  for (const auto& [name, collection] : {std::pair{"categories", paths.categories(businessId)},
                                         std::pair{"choices", paths.choices(businessId)},
                                         std::pair{"menuItems", paths.menuItems(businessId)}})
    for (auto& line : state_->documentLines(name, collection, withoutStamps)) lines.push_back(std::move(line));
  return lines;
}

std::vector<std::string> MenuImportStory::historyJsonLines() {
  const cloud::FirestoreBusinessPaths paths(state_->device->firestore());
  const std::string businessId = state_->container.read(currentBusinessIdProvider);
  // Puts the two fields beside the id without nesting. A document lacking one of them gets a line
  // without that key.
  return state_->documentLines("menuImportDrafts", paths.menuImportDrafts(businessId), [](cloud::ValueMap data) {
    cloud::ValueMap shown;
    for (const char* key : {"status", "sourceType"})
      if (const cloud::Value* found = data.find(key)) shown.set(key, *found);
    return shown;
  });
}

// Works in two passes: dishes are set aside until every category name is known, so the order of
// the lines does not matter. Lines of other collections, such as choices, are skipped.
StoredMenu readStoredMenu(const std::vector<std::string>& jsonLines) {
  StoredMenu menu;
  std::map<std::string, std::string> categoryNames;  // by id
  std::vector<QJsonObject> dishes;
  for (const std::string& line : jsonLines) {
    const QJsonObject document = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
    const QJsonObject data = document.value("data").toObject();
    const QString collection = document.value("collection").toString();
    if (collection == "categories") {
      menu.categories.push_back(data.value("name").toString().toStdString());
      categoryNames[document.value("id").toString().toStdString()] = menu.categories.back();
    } else if (collection == "menuItems") {
      dishes.push_back(data);
    }
  }
  for (const QJsonObject& dish : dishes) {
    // Dishes of one name share an entry: the last one sets price and category while `stored`
    // counts them all. Two "Fish Pie" documents at 12 and then 14 give price 14 and stored 2.
    StoredMenuDish& stored = menu.dishes[dish.value("name").toString().toStdString()];
    stored.price = dish.value("basePrice").toDouble();
    const auto category = categoryNames.find(dish.value("categoryId").toString().toStdString());
    // A category id that matches no category leaves the name empty.
    stored.category = category == categoryNames.end() ? std::string() : category->second;
    ++stored.stored;
  }
  return menu;
}

// Returns quietly when the time is up, unlike waitForStory, and leaves it to the caller to check
// the lines. An empty history counts as marked.
void MenuImportStory::waitForMarks() {
  const auto marked = [this] {
    const auto lines = historyJsonLines();
    // Matches exact text, so it depends on jsonBytes writing no blank after the colon.
    return std::ranges::all_of(lines, [](const std::string& line) { return line.find(R"("status":"imported")") != std::string::npos; });
  };
  QElapsedTimer waited;
  waited.start();
  while (!marked() && waited.elapsed() < 10'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace quorvel::testing
