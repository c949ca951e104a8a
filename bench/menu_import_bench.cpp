// The import's pure steps are linear in the draft and the menu: mapping a draft ten times larger,
// and marking it against a menu ten times larger with its price changes, should cost at most
// about twelve times as much. The review screen's first frame, offscreen at 1280x720 with its
// view model made from the draft, should cost at most 1.5 times as much for 400 dishes as for
// 20, since its list makes rows only for what is in view. The two sizes of each figure are
// measured interleaved in the same run.
#include "interleaved.h"

#include "core/data/business/business_settings_provider.h"
#include "core/providers/providers.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/provider_scope.h"
#include "support/sample_window.h"

#include "features/menu/models/menu_category_model.h"
#include "features/menu/models/menu_choice.h"
#include "features/menu/models/menu_item_model.h"
#include "features/menu_import/models/menu_import_draft.h"
#include "features/menu_import/services/menu_import_mapper.h"
#include "features/menu_import/services/menu_import_matching.h"
#include "features/menu_import/presentation/menu_import_review_model.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace quorvel;

MenuImportChoiceDraft choiceDraft(const std::string& name) {
  MenuImportChoiceDraft choice;
  choice.name = name;
  choice.answers = {{"Small", 0, true}, {"Large", 0.5, false}};
  return choice;
}

// `dishes` dishes in dishes / 10 sections, each with one own choice; a tenth of the dishes are
// numbered ("12. Dish"), every other name is taken twice.
MenuImportDraft draftOf(int dishes) {
  MenuImportDraft draft;
  for (int k = 0; k < dishes / 10; ++k) draft.categories.push_back({"Section " + std::to_string(k), true});
  for (int c = 0; c < dishes / 10; ++c) draft.choices.push_back(choiceDraft("Choice " + std::to_string(c)));
  for (int d = 0; d < dishes; ++d) {
    MenuImportItemDraft item;
    item.name = (d % 10 == 0 ? std::to_string(d) + ". " : std::string()) + "Dish  " + std::to_string(d / 2);
    item.category = "section " + std::to_string(d % (dishes / 10));
    item.basePrice = 4.5 + d % 7;
    item.description = "  With chips  ";
    item.choices = {choiceDraft("Size " + std::to_string(d))};
    draft.items.push_back(std::move(item));
  }
  return draft;
}

struct Menu {
  std::vector<MenuCategoryModel> categories;
  std::vector<MenuChoice> choices;
  std::vector<MenuItemModel> dishes;
};

// Half its dishes share a name with the draft's, some at another price.
Menu menuOf(int dishes) {
  Menu menu;
  for (int k = 0; k < dishes / 10; ++k)
    menu.categories.push_back(MenuCategoryModel{"k" + std::to_string(k), "Section " + std::to_string(k), 0xFF2A9D8Fu, k, {}});
  for (int c = 0; c < dishes / 10; ++c)
    menu.choices.push_back(choiceDraft("Choice " + std::to_string(c * 2)).toChoice("ch" + std::to_string(c)));
  for (int d = 0; d < dishes; ++d)
    menu.dishes.push_back(MenuItemModel{"d" + std::to_string(d), "Dish " + std::to_string(d), "k" + std::to_string(d % (dishes / 10)),
                                        5.0 + d % 3, true, "", {}, {}});
  return menu;
}

struct Case {
  MenuImportDraft draft;
  Menu menu;
};

void mapOnce(const Case& c) {
  const MenuImportMappedData mapped = MenuImportMapper::mapDraftAt(c.draft, 1'700'000'000'000'000);
  if (mapped.items.size() != c.draft.items.size()) std::abort();
}

void markOnce(const Case& c) {
  const MenuImportDraft marked = markImportDuplicates(c.draft, c.menu.dishes, c.menu.choices, c.menu.categories);
  const auto changes = menuImportPriceChanges(c.draft.items, c.menu.dishes, c.menu.categories);
  if (marked.items.size() != c.draft.items.size() || changes.empty()) std::abort();
}

// The review screen's first frame: its view model made from the draft, the screen opened as the
// import opens it, over a window already shown, and the window drawn.
struct ReviewWindow {
  ProviderContainer container{std::vector<ProviderOverride>{
      knownBusinessSettingsProvider.overrideWithValue(AsyncValue<BusinessSettings>::data(poundSettings()))}};
  QQmlEngine engine;
  std::unique_ptr<QObject> root;
  QQuickWindow* window = nullptr;
  QQuickItem* context = nullptr;
  std::unique_ptr<MenuImportReviewModel> review;
  std::optional<QCoro::Task<std::optional<QVariant>>> opening;

  static BusinessSettings poundSettings() {
    BusinessSettings settings;
    settings.currencyCode = "GBP";
    settings.currencySymbol = "\u00a3";
    return settings;
  }

  ReviewWindow() {
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(
        testing::sampleWindowQml(1280, 720, "Item { objectName: 'context'; anchors.fill: parent }").toUtf8(),
        QUrl(QStringLiteral("file:///menu_import_bench.qml")));
    root.reset(component.beginCreate(engine.rootContext()));
    window = qobject_cast<QQuickWindow*>(root.get());
    if (!window) {
      std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
      std::abort();
    }
    provider_scope::install(*window, [this] { return &container; });
    component.completeCreate();
    context = root->findChild<QQuickItem*>(QStringLiteral("context"));
    if (window->grabWindow().isNull()) std::abort();
  }

  void open(const MenuImportDraft& draft) {
    review = std::make_unique<MenuImportReviewModel>(draft, std::vector<std::string>{"Section 0", "Section 1"},
                                                     std::vector<MenuImportPriceChange>{});
    opening.emplace(showAppDialog(context, QStringLiteral("MenuImportReviewScreen"),
                                  QVariantMap{{QStringLiteral("review"),
                                               QVariant::fromValue(static_cast<QObject*>(review.get()))}}));
    if (!openDialogOf(context)) std::abort();
    if (window->grabWindow().isNull()) std::abort();
  }

  void close() {
    QMetaObject::invokeMethod(openDialogOf(context), "finish", Q_ARG(QVariant, QVariant()));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (openDialogOf(context)) std::abort();
    opening.reset();
    review.reset();
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  const Case small{draftOf(200), menuOf(200)}, large{draftOf(2000), menuOf(2000)};
  bench::interleave("A reviewed draft mapped into menu records",
                    {"mapDraft, 200 dishes", [&] { mapOnce(small); }, {}},
                    {"mapDraft, 2,000 dishes", [&] { mapOnce(large); }, {}}, 11, 3, 12);
  bench::interleave("A read draft marked against the menu, with its price changes",
                    {"marking + price changes, 200 over 200", [&] { markOnce(small); }, {}},
                    {"marking + price changes, 2,000 over 2,000", [&] { markOnce(large); }, {}}, 11, 3, 12);
  const MenuImportDraft review20 = draftOf(20), review400 = draftOf(400);
  ReviewWindow shown;
  bench::interleave("The review screen's first frame, offscreen 1280x720",
                    {"review of 20 dishes", [&] { shown.open(review20); }, [&] { shown.close(); }},
                    {"review of 400 dishes", [&] { shown.open(review400); }, [&] { shown.close(); }}, 9, 3, 1.5);
  return bench::exitCode();
}
