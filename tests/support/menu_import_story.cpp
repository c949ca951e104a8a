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
#include "features/menu_import/presentation/menu_import_flow.h"
#include "features/menu_import/presentation/menu_import_review_model.h"
#include "shared/widgets/app_notify.h"
#include "support/run_task.h"
#include "support/training_mode_fixtures.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <functional>

namespace quorvel::testing {

namespace {

void waitForStory(const std::function<bool()>& done, const char* what) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() > 60'000) throw StateError(std::string("timed out waiting for ") + what);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
}

template <class T>
bool knownHolding(const AsyncValue<SharedList<T>>& list, const std::function<bool(const SharedList<T>&)>& test) {
  return knownFact(list).isKnown() && test(list.value());
}

}  // namespace

QByteArray twoColumnMenuPdf() {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setResolution(72);
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter painter(&writer);
  QFont title("DejaVu Sans");
  title.setPixelSize(22);
  title.setBold(true);
  QFont heading("DejaVu Sans");
  heading.setPixelSize(15);
  heading.setBold(true);
  QFont body("DejaVu Sans");
  body.setPixelSize(10);

  painter.setFont(title);
  painter.drawText(QRectF(0, 30, 595, 30), Qt::AlignHCenter | Qt::AlignTop, "The Harbour Kitchen");
  const struct {
    double x;
    const char* heading;
    std::vector<std::pair<const char*, const char*>> dishes;  // name, printed price ("" none)
  } columns[] = {
      {45, "Starters", {{"Tomato Soup", "4.50"}, {"Garlic Bread", ""}, {"Prawn Cocktail", "7.25"}}},
      {320, "Mains", {{"Fish Pie", "14.00"}, {"Market Fish", ""}, {"Lamb Shank", "19.00"}}},
  };
  for (const auto& column : columns) {
    double top = 90;
    painter.setFont(heading);
    painter.drawText(QPointF(column.x, top + 15), column.heading);
    top += 28;
    painter.setFont(body);
    const QFontMetricsF metrics(body);
    for (const auto& [name, price] : column.dishes) {
      painter.drawText(QPointF(column.x, top + 10), name);
      const QString printed = QString::fromLatin1(price);
      painter.drawText(QPointF(column.x + 230 - metrics.horizontalAdvance(printed), top + 10), printed);
      top += 18;
    }
  }
  painter.end();
  return bytes;
}

struct MenuImportStory::State {
  explicit State(std::shared_ptr<cloud::CloudApp> cloudApp)
      : device(std::move(cloudApp)),
        container({cloudAppProvider.overrideWithValue(device), trainingModeIs(false)}),
        page(std::make_unique<QQuickItem>()) {
    // Set after construction so the overlay registers as the window's toast layer.
    overlay.setParentItem(window.contentItem());
    page->setParentItem(window.contentItem());
    keep(connectionStatusProvider);
    keep(currentMemberProvider);
    keep(menuProvider);
    keep(menuCategoriesProvider);
    keep(menuChoicesProvider);
  }
  ~State() {
    subscriptions.clear();
    container.dispose();
  }

  template <class P>
  void keep(const P& provider) {
    subscriptions.push_back(container.listen(provider, [](const auto&) {}));
  }

  std::vector<std::string> documentLines(const char* name, const cloud::CollectionReference& collection,
                                         const std::function<cloud::ValueMap(cloud::ValueMap)>& shown) {
    std::vector<std::string> lines;
    for (auto& [id, data] : runTask(firestoreServerDocs(collection))) {
      cloud::ValueMap line{{"collection", name}, {"id", id}};
      for (const auto& entry : shown(std::move(data))) line.set(entry.key, entry.value);
      lines.push_back(jsonBytes(cloud::Value(std::move(line))));
    }
    return lines;
  }

  std::shared_ptr<cloud::CloudApp> device;
  ProviderContainer container;
  std::vector<ProviderSubscription> subscriptions;
  QQuickWindow window;
  ToastOverlay overlay;
  std::unique_ptr<QQuickItem> page;
};

MenuImportStory::MenuImportStory(std::shared_ptr<cloud::CloudApp> device)
    : state_(std::make_unique<State>(std::move(device))) {}

MenuImportStory::~MenuImportStory() = default;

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
  waitForStory([&] { return knownFact(container.read(currentMemberProvider)).isKnown(); }, "the owner's record");
  waitForStory([&] { return knownFact(container.read(connectionStatusProvider)).isKnown(); }, "the connection");
  const std::string mains = runTask(container.read(menuCategoriesProvider.notifier())->createCategory("Mains"));
  runTask(container.read(menuProvider.notifier())
              ->saveItem(MenuItemModel{"d_fish_pie", "Fish Pie", mains, kStoredFishPiePrice, true, "", {}, {}}));
  waitForStory([&] {
    return knownHolding<MenuItemModel>(container.read(menuProvider), [](const auto& l) { return l.size() == 1; }) &&
           knownHolding<MenuCategoryModel>(container.read(menuCategoriesProvider), [&](const auto& l) {
             return std::any_of(l.begin(), l.end(), [&](const MenuCategoryModel& c) { return c.id == mains; });
           }) &&
           knownFact(container.read(menuChoicesProvider)).isKnown();
  }, "the menu");
}

MenuImportStoryRun MenuImportStory::import(QByteArray pdf, MenuImportAnswers answers) {
  using Context = QPointer<QQuickItem>;
  MenuImportStoryRun run;
  MenuImportFlowSteps steps = menuImportFlowSteps(&state_->container);

  // A person's answers.
  steps.intro = [](Context) -> QCoro::Task<bool> { co_return true; };
  steps.chooseStart = [](Context, bool) -> QCoro::Task<std::optional<MenuImportStartAction>> {
    co_return MenuImportStartAction::file;
  };
  steps.pickSource = [pdf](Context, std::optional<MenuImportSourceType>, bool)
      -> QCoro::Task<std::optional<MenuImportPickedSource>> {
    co_return MenuImportPickedSource{MenuImportSourceType::pdf, {{"menu.pdf", pdf, "application/pdf", false}}};
  };
  steps.askRetry = [](Context, QString) -> QCoro::Task<bool> { co_return false; };
  steps.review = [&run, answers](Context, MenuImportDraft draft, std::vector<std::string> categoryNames,
                                  std::vector<MenuImportPriceChange> changes) -> QCoro::Task<std::optional<MenuImportReview>> {
    MenuImportReviewModel review(std::move(draft), std::move(categoryNames), std::move(changes));
    const MenuImportReviewState& state = review.state();
    for (int dish = 0; dish < int(state.items().size()); ++dish) {
      const MenuImportItemDraft& item = state.items()[std::size_t(dish)];
      run.reviewed.push_back({item.name, item.category, item.included, state.showsPriceField(dish), item.warnings});
      if (!state.showsPriceField(dish)) continue;
      if (const auto typed = answers.typedPrices.find(item.name); typed != answers.typedPrices.end())
        review.setUnreadPrice(dish, typed->second);
    }
    run.offeredChanges = state.priceChanges();
    for (int change = 0; change < int(state.priceChanges().size()); ++change) {
      run.changeTickable.push_back(state.priceChangeCanBeTicked(change));
      if (answers.tickChanges && state.priceChangeCanBeTicked(change)) review.togglePriceChange(change);
    }
    if (!review.finish()) co_return std::nullopt;
    co_return review.result();
  };
  // The window here has no dialogs to show: the progress is kept, the preparing panel left out.
  steps.openProgress = [&run](Context, std::shared_ptr<QString> text, std::function<void()>* changed) {
    run.progress.push_back(text->toStdString());
    *changed = [&run, text] { run.progress.push_back(text->toStdString()); };
  };
  steps.closeProgress = [](Context) {};
  steps.showPreparing = [](Context) {};
  steps.hidePreparing = [](Context) {};

  const Context context(state_->page.get());
  run.result = runTask(MenuImportFlow::run(context, std::move(steps)));
  if (run.result) showMenuImportResult(state_->page.get(), *run.result);
  run.toast = state_->overlay.text();
  return run;
}

std::vector<std::string> MenuImportStory::menuJsonLines() {
  const cloud::FirestoreBusinessPaths paths(state_->device->firestore());
  const std::string businessId = state_->container.read(currentBusinessIdProvider);
  const auto withoutStamps = [](cloud::ValueMap data) {
    data.erase("filedAt");
    data.erase("linkedAt");
    return cloud::ValueMap{{"data", cloud::Value(std::move(data))}};
  };
  std::vector<std::string> lines;
  for (const auto& [name, collection] : {std::pair{"categories", paths.categories(businessId)},
                                         std::pair{"choices", paths.choices(businessId)},
                                         std::pair{"menuItems", paths.menuItems(businessId)}})
    for (auto& line : state_->documentLines(name, collection, withoutStamps)) lines.push_back(std::move(line));
  return lines;
}

std::vector<std::string> MenuImportStory::historyJsonLines() {
  const cloud::FirestoreBusinessPaths paths(state_->device->firestore());
  const std::string businessId = state_->container.read(currentBusinessIdProvider);
  return state_->documentLines("menuImportDrafts", paths.menuImportDrafts(businessId), [](cloud::ValueMap data) {
    cloud::ValueMap shown;
    for (const char* key : {"status", "sourceType"})
      if (const cloud::Value* found = data.find(key)) shown.set(key, *found);
    return shown;
  });
}

}  // namespace quorvel::testing

namespace quorvel::testing {

void MenuImportStory::waitForMarks() {
  const auto marked = [this] {
    const auto lines = historyJsonLines();
    return std::ranges::all_of(lines, [](const std::string& line) { return line.find(R"("status":"imported")") != std::string::npos; });
  };
  QElapsedTimer waited;
  waited.start();
  while (!marked() && waited.elapsed() < 10'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace quorvel::testing
