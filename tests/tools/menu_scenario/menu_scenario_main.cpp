// Runs the menu's writes on a file-backed cloud ("cloud.sqlite" in the folder) as a till would:
// a restaurant set up by registration, categories, a choice and dishes with own prices written
// through the notifiers, Delete Menu, the copy restored, then a small reviewed import merged.
// After each stage it prints "== <stage>" and the stored menu, one line a document sorted by
// collection and id ("<collection> <id> <JSON>", the guard stamps left out); the import's
// counts on a line of their own.
//
//   quorvel_menu_scenario <folder>
#include "core/data/business/business_scope.h"
#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firebase/cloud_backend.h"
#include "core/data/firebase/connection_status_provider.h"
#include "core/data/firestore/firestore_business_paths.h"
#include "core/data/firestore/json_bytes.h"
#include "core/data/firestore/server_doc.h"
#include "core/data/sales/training_mode_provider.h"
#include "core/errors/error_text.h"
#include "core/platform/folder_roots.h"
#include "core/providers/process_state.h"
#include "core/providers/known.h"
#include "core/providers/providers.h"
#include "features/auth/providers/account_providers.h"
#include "features/auth/providers/member_providers.h"
#include "features/auth/services/auth_repository.h"
#include "features/menu/data/menu_copy_store.h"
#include "features/menu/providers/menu_derived_providers.h"
#include "features/menu/providers/menu_providers.h"
#include "features/menu/providers/starter_menu_of_this_app.h"
#include "support/kept_listeners.h"
#include "support/run_task.h"
#include "support/training_mode_fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <functional>
#include <iostream>

namespace quorvel::scenario {
namespace {

using testing::runTask;

// Polls the condition and runs Qt events between tries, up to 20 ms at a time, so that answers can
// arrive on this same thread. A plain sleep would hold them back. After 30 seconds it throws,
// which ends the scenario with the name of what was missing.
void waitUntil(const std::function<bool()>& done, const char* what) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() > 30'000) throw StateError(std::string("timed out waiting for ") + what);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
}

// Tests the list only once it is known, so value() isn't read while the list is still loading.
// Callers name T themselves, as knownWith<MenuChoice>, because it can't be deduced from a lambda.
template <class T>
bool knownWith(const AsyncValue<SharedList<T>>& list, const std::function<bool(const SharedList<T>&)>& test) {
  return knownFact(list).isKnown() && test(list.value());
}

template <class T>
bool holdsId(const SharedList<T>& list, const std::string& id) {
  for (const auto& item : list)
    if (item.id == id) return true;
  return false;
}

// Plays the stages one after another on one device and one container. A stage builds on what the
// one before it stored, and after each write the run waits until the providers show the result.
class Scenario {
 public:
  // The overrides must use device_, since the device argument has already been moved from. This
  // relies on device_ being declared before container_.
  Scenario(std::shared_ptr<cloud::CloudApp> device, std::shared_ptr<ProcessState> process)
      : device_(std::move(device)),
        container_({processStateProvider.overrideWithValue(std::move(process)),
                    cloudAppProvider.overrideWithValue(device_),
                    quorvel::testing::trainingModeIs(false), starterMenuSeedOfThisApp()}) {
    // These are the lists and facts the waits below read again and again. They are kept from here
    // until the destructor stops them.
    kept_.keep(connectionStatusProvider);
    kept_.keep(currentMemberProvider);
    kept_.keep(menuProvider);
    kept_.keep(menuCategoriesProvider);
    kept_.keep(menuChoicesProvider);
    kept_.keep(restorableMenuCopiesProvider);
  }
  // The listeners stop while their container still exists; disposing of it first would leave them
  // attached to a container that is gone.
  ~Scenario() {
    kept_.stop();
    container_.dispose();
  }

  void run() {
    runTask(container_.read(authRepositoryProvider)
                ->registerOwner(OwnerRegistration{.businessName = "Corner Cafe",
                                                  .countryCode = "GB",
                                                  .countryName = "United Kingdom",
                                                  .currencyCode = "GBP",
                                                  .currencySymbol = "\u00A3",
                                                  .displayName = "Olivia",
                                                  .email = "olivia@cornercafe.example",
                                                  .password = "correct horse battery",
                                                  .provinceCode = std::nullopt,
                                                  .provinceName = std::nullopt,
                                                  .taxRate = 0.2}));
    // The end of the registration task doesn't mean the providers have caught up. The owner's
    // record and the connection must both be known before the menu is written.
    waitUntil([&] { return knownFact(container_.read(currentMemberProvider)).isKnown(); }, "the owner's record");
    waitUntil([&] { return knownFact(container_.read(connectionStatusProvider)).isKnown(); }, "the connection");
    // This category is not created here, so its arrival shows that the registration's own
    // categories have come through. The tea below relies on another of them, "cat_drink".
    waitForCategory("cat_main");
    auto dishes = container_.read(menuProvider.notifier());
    auto categories = container_.read(menuCategoriesProvider.notifier());
    auto choices = container_.read(menuChoicesProvider.notifier());

    // The name goes in with spaces and a small first letter, and the printed menu shows how it is
    // stored. The returned id is used for the soup dish and again after the restore.
    const std::string soups = runTask(categories->createCategory(" soups "));
    const std::string burgers = runTask(categories->createCategory("Burgers"));
    waitForCategory(soups);
    waitForCategory(burgers);
    runTask(choices->saveChoice(MenuChoice{"ch_bread", "Bread", ChoicePick::one, std::nullopt, true,
                                           {{"white", "White", 0, true}, {"brown", "Brown", 0.25, false}}}));
    // The category and the soup below both refer to "ch_bread", so it has to be in the list before
    // they are saved.
    waitUntil([&] { return knownWith<MenuChoice>(container_.read(menuChoicesProvider), [](const auto& l) { return holdsId(l, "ch_bread"); }); },
              "the bread choice");
    runTask(categories->saveCategory(soups, {"ch_bread"}, std::nullopt, std::nullopt, {}));
    // The soup sets its own price for one answer: brown bread costs 0.5 extra here, against 0.25
    // in the choice itself.
    runTask(dishes->saveItem(MenuItemModel{"d_soup", "Tomato Soup", soups, 4.5, true, "With basil", {},
                                           {{"ch_bread", {{"brown", 0.5}}}}}));
    // This dish takes "preset_cheese", a choice that is not made in this run, and gives its
    // "extra_cheese" answer an own price of 1.0.
    runTask(dishes->saveItem(MenuItemModel{"d_burger", "Cheeseburger", burgers, 9.25, true, "", {"preset_cheese"},
                                           {{"preset_cheese", {{"extra_cheese", 1.0}}}}}));
    runTask(dishes->saveItem(MenuItemModel{"d_tea", "Tea", "cat_drink", 2.0, false, "", {}, {}}));
    waitForDishes(3);
    printMenu("before delete");

    // The provider holds a function, so the second pair of brackets is what starts the deletion.
    runTask(container_.read(deleteEntireMenuProvider)());
    waitForDishes(0);
    // Dishes and categories come through separate providers, so an empty dish list doesn't prove
    // that the categories are gone as well.
    waitUntil([&] { return knownWith<MenuCategoryModel>(container_.read(menuCategoriesProvider), [](const auto& l) { return l.empty(); }); },
              "no categories");
    printMenu("after delete");

    // A known list can still be empty while the copy is on its way. Both are checked, because
    // front() on an empty list below would be undefined.
    waitUntil([&] {
      const auto copies = container_.read(restorableMenuCopiesProvider);
      return knownFact(copies).isKnown() && !copies.value().empty();
    }, "the deleted menu's copy");
    const std::string copyId = container_.read(restorableMenuCopiesProvider).value().front().id;
    // The list only supplies the id here; the copy that is restored is read from the store by that
    // id.
    const MenuCopy copy = runTask(container_.read(menuCopyStoreProvider)->read(copyId));
    runTask(container_.read(restoreDeletedMenuProvider)(copy, std::nullopt));
    waitForDishes(3);
    // Looks for the id from before the deletion. A restore that gave the category a new id would
    // time out here.
    waitForCategory(soups);
    printMenu("after restore");

    // A reviewed import: a new category and dish, a dish already on the menu, a price change.
    const MenuImportCounts counts = runTask(dishes->importMenu(
        {MenuCategoryModel{"imp_desserts", "Desserts", 0, 0, {}}, MenuCategoryModel{"imp_soups", "SOUPS", 0, 0, {}}},
        *categories, *choices, {},
        {MenuItemModel{"d_brownie", "Brownie", "imp_desserts", 3.5, true, "", {}, {}},
         MenuItemModel{"d_soup2", "tomato soup", "imp_soups", 5.0, true, "", {}, {}}},
        {MenuPriceChange{9.999, "d_burger"}, MenuPriceChange{2.0, "d_tea"}}, {}));
    // The two price changes differ: 9.999 is new for the burger at 9.25, while 2.0 is what the tea
    // costs already. The counts show how many of them were taken as changes.
    std::cout << "import counts: categories " << counts.categories << ", choices " << counts.choices << ", items "
              << counts.items << ", prices " << counts.prices << std::endl;
    // Three restored dishes and the brownie make four. The "tomato soup" under "SOUPS" is matched
    // to the soup already there; as a dish of its own it would make five.
    waitForDishes(4);
    printMenu("after import");
  }

 private:

  // Waits by id, not by name, so the way a name is stored doesn't matter.
  void waitForCategory(const std::string& id) {
    waitUntil([&] { return knownWith<MenuCategoryModel>(container_.read(menuCategoriesProvider), [&](const auto& l) { return holdsId(l, id); }); },
              "a category");
  }
  // The count must be exact, so this also works for a shrinking list, as with 0 after the
  // deletion.
  void waitForDishes(std::size_t count) {
    waitUntil([&] { return knownWith<MenuItemModel>(container_.read(menuProvider), [&](const auto& l) { return l.size() == count; }); },
              "the dishes");
  }

  // Fetches the documents themselves instead of printing the providers' lists, so the output shows
  // what was stored. Called only after the waits of a stage, when the providers have caught up.
  void printMenu(const char* stage) {
    std::cout << "== " << stage << std::endl;
    const std::string businessId = container_.read(currentBusinessIdProvider);
    const cloud::FirestoreBusinessPaths paths(device_->firestore());
    // This order is alphabetical and gives the output its order by collection. A new collection
    // belongs at its sorted place.
    const std::pair<const char*, cloud::CollectionReference> collections[] = {
        {"categories", paths.categories(businessId)},
        {"choices", paths.choices(businessId)},
        {"menuItems", paths.menuItems(businessId)}};
    for (const auto& [name, collection] : collections) {
      // The reference is not const because fields are removed before printing. That touches only
      // the fetched data; nothing is written back.
      for (auto& [id, data] : runTask(firestoreServerDocs(collection))) {
        data.erase("filedAt");
        data.erase("linkedAt");
        std::cout << name << " " << id << " " << jsonBytes(cloud::Value(data)) << std::endl;
      }
    }
  }

  // The order of these members matters: container_ is built from device_, and kept_ from
  // container_. They are destroyed in reverse, so none outlives what it uses.
  std::shared_ptr<cloud::CloudApp> device_;
  ProviderContainer container_;
  testing::KeptListeners kept_{container_};
};

}  // namespace
}  // namespace quorvel::scenario

// The application object must exist before the scenario runs, since the waits depend on Qt's event
// processing. No window or font is needed, so the core application is enough.
int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc != 2) {
    std::cerr << "usage: quorvel_menu_scenario <folder>" << std::endl;
    return 2;
  }
  // Made absolute so that the database and both folder roots stay in one place, whatever the
  // working directory is.
  const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  QDir().mkpath(folder);
  // Nothing of the run lands in the home folder: the containers' process state has the run's folders.
  auto process = std::make_shared<quorvel::ProcessState>();
  // For a folder "/tmp/run" the roots become "/tmp/run/Documents" and "/tmp/run/Application
  // Support". They are set before the scenario is built, so its container starts with them.
  process->part<quorvel::FolderRoots>() = quorvel::FolderRoots(folder + "/Documents", folder + "/Application Support");
  try {
    // Declared before the scenario, so it is destroyed after it and the device's cloud is still
    // there while the scenario shuts down.
    const auto backend = quorvel::cloud::CloudBackend::openFile(folder + "/cloud.sqlite");
    quorvel::scenario::Scenario scenario(backend->connectDevice(), process);
    scenario.run();
  } catch (...) {
    // Catches the timeouts of the waits as well as failed writes. Stages already printed stay on
    // standard output, so the last heading shows how far the run came.
    std::cerr << "menu scenario failed: " << quorvel::errorText(std::current_exception()).toStdString() << std::endl;
    return 1;
  }
  return 0;
}
