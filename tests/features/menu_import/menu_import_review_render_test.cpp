/*
 * Opens the review screen and the flow's other dialogs in a window, saves pictures of them, and
 * taps category chips with mouse events made by hand. A test builds a provider container, then a
 * DialogWindow over it, and opens a dialog from the window's empty context item; the review screen
 * also gets a model filled with invented dishes. That model is passed as a bare pointer, so the
 * window has to be destroyed before it. Each test runs once for each window width.
 */
#include "features/menu_import/presentation/menu_import_review_model.h"

#include "core/data/business/business_settings_provider.h"
#include "core/providers/providers.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/provider_scope.h"
#include "support/sample_window.h"
#include "support/layout_check.h"
#include "support/test_paths.h"

#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace quorvel {
namespace {

// Builds a draft in which the index decides what is odd about a dish, so one list shows missing
// prices, missing categories, long text, warnings and choices together.
MenuImportDraft renderDraft(int dishes) {
  MenuImportDraft draft;
  draft.warnings = {"Page 2 was blurry; some prices may be missing."};
  draft.categories = {{"Starters", true}, {"Mains", true}, {"Drinks", false}};
  MenuImportChoiceDraft milk;
  // Tags in names let a picture show whether the text is drawn as it stands or taken as markup.
  milk.name = "Milk <b>choice</b>";
  milk.pick = ChoicePick::one;
  milk.mustAsk = true;
  milk.answers = {{"Whole", 0, true}, {"Oat", 0.4, false}, {"None", -0.2, false}};
  milk.warnings = {"Already in your choices"};
  milk.included = false;
  draft.choices = {milk};
  for (int i = 0; i < dishes; ++i) {
    MenuImportItemDraft item;
    item.name = i == 0 ? "Fish <i>Pie</i>" : "Dish " + std::to_string(i);
    // Dishes 3 and 8 have no category; of the others, odd ones are Starters and even ones Mains.
    item.category = i % 5 == 3 ? "" : (i % 2 ? "Starters" : "Mains");
    // A price of 0 means it was not read. That falls on 1, 5 and 9, though 9 gets 650 below; dish
    // 2 costs 4.5 + 2 = 6.5.
    item.basePrice = i % 4 == 1 ? 0 : 4.5 + i;
    item.description = i % 3 == 0 ? "With peas and a very long description that should wrap onto a second line" : "";
    if (i == 2) {
      item.warnings = {"Already in your menu"};
      item.included = false;
    }
    if (i == 4) item.choices = {milk};
    // Both carry the warning that moves a dish to the group at the head of the review list, 6 with
    // a name like two dishes run together and 9 with a very high price.
    if (i == 6 || i == 9) {
      item.name = i == 6 ? "Fish and Chips Orange Juice" : "Lemon Tart";
      item.basePrice = i == 6 ? 3.2 : 650;
      item.warnings = {"Check this price"};
    }
    draft.items.push_back(item);
  }
  return draft;
}

std::vector<MenuImportPriceChange> renderChanges() {
  // The second change has a new price of 0, one that can't be ticked.
  return {{"d1", "Dish 2", "Mains", 5, 6.5}, {"d2", "Soup", "", 3, 0}};
}

// A window `width` wide over `container`, holding an empty item the dialogs open from.
struct DialogWindow {
  DialogWindow(ProviderContainer& container, int width) : component(&engine) {
    engine.addImportPath(QStringLiteral("qrc:/"));
    component.setData(testing::sampleWindowQml(width, 720, "Item { objectName: 'context'; anchors.fill: parent }").toUtf8(),
                      QUrl(QStringLiteral("file:///dialogs.qml")));
    // beginCreate builds the window but holds back its completion, so the provider container is in
    // place before completeCreate lets the QML finish.
    root.reset(component.beginCreate(engine.rootContext()));
    if (!root) {
      // A fatal gtest check can't be used in a constructor, so the reason is kept for the test to
      // print along with its check of root.
      error = component.errorString();
      return;
    }
    window = qobject_cast<QQuickWindow*>(root.get());
    // Only a reference is captured, so the container must outlive the window. The tests declare it
    // first for that reason.
    provider_scope::install(*window, [&container] { return &container; });
    component.completeCreate();
    context = root->findChild<QQuickItem*>(QStringLiteral("context"));
  }

  // Members are destroyed in reverse order: root and component go before the engine they were made
  // with.
  QQmlEngine engine;
  QQmlComponent component;
  std::unique_ptr<QObject> root;
  QQuickWindow* window = nullptr;
  QQuickItem* context = nullptr;
  QString error;
};

// The parameter is the window's width in pixels.
class ReviewRender : public ::testing::TestWithParam<int> {};

TEST_P(ReviewRender, ShowsWarningsChangesAndTheFieldsStillNeeded) {
  BusinessSettings settings;
  settings.currencyCode = "GBP";
  settings.currencySymbol = "\u00a3";
  // Fixed settings supply the currency, so the pictures show pounds without anything being loaded.
  ProviderContainer container({knownBusinessSettingsProvider.overrideWithValue(AsyncValue<BusinessSettings>::data(settings))});
  DialogWindow host(container, GetParam());
  ASSERT_TRUE(host.root) << host.error.toStdString();
  QQuickWindow* window = host.window;
  QQuickItem* context = host.context;

  MenuImportReviewModel review(renderDraft(12), {"Mains", "Desserts"}, renderChanges());
  review.togglePriceChange(0);
  auto opening = showAppDialog(context, {QStringLiteral("Quorvel.MenuImport"), QStringLiteral("MenuImportReviewScreen")},
                               QVariantMap{{QStringLiteral("review"), QVariant::fromValue(static_cast<QObject*>(&review))}});
  // The dialog appears some time after the call, so the test runs the event loop until it is
  // there.
  ASSERT_TRUE(QTest::qWaitFor([&] { return openDialogOf(context) != nullptr; }, 2000));
  QObject* dialog = openDialogOf(context);
  auto save = [&](const char* name) {
    // Lets the event loop run so that the scene is drawn before it is saved.
    QTest::qWait(200);
    quorvel::testing::saveRenderShot(window, QStringLiteral("menu_import_review_%1_%2.png").arg(name).arg(GetParam()));
  };
  save("top");
  auto* list = dialog->findChild<QQuickItem*>(QStringLiteral("reviewList"));
  ASSERT_NE(list, nullptr);

  // "Import Menu" with unread prices: the list goes to the first failing row.
  EXPECT_FALSE(review.finish());
  // The doubted dishes at the top are complete, and so are the Mains after them. Dish 1, with its
  // price of 0, comes before dish 3, which lacks a category, so the price is what is asked for
  // first.
  EXPECT_EQ(review.focusField(), "price");
  save("first_failure");
  // Scrolls to the last page; the lower bound of 0 matters when the whole list fits in view.
  list->setProperty("contentY", std::max(0.0, list->property("contentHeight").toDouble() - list->height()));
  save("end");
  review.setDishIncluded(0, false);
  QTest::qWait(50);
  QMetaObject::invokeMethod(dialog, "finish", Q_ARG(QVariant, QVariant()));
  QTest::qWait(50);
  // review is declared after host and would be destroyed first, leaving the screen with a dead
  // pointer. Dropping the window here keeps the order right.
  host.root.reset();
}

// A category chip answers a tap on itself alone: the tapped category flips, the others stay, and a
// tap between two chips changes none.
TEST_P(ReviewRender, TappingACategoryChipFlipsThatCategoryAlone) {
  ProviderContainer container({knownBusinessSettingsProvider.overrideWithValue(AsyncValue<BusinessSettings>::loading())});
  DialogWindow host(container, GetParam());
  ASSERT_TRUE(host.root) << host.error.toStdString();
  MenuImportReviewModel review(renderDraft(4), {"Mains"}, {});
  auto opening = showAppDialog(host.context, {QStringLiteral("Quorvel.MenuImport"), QStringLiteral("MenuImportReviewScreen")},
                               QVariantMap{{QStringLiteral("review"), QVariant::fromValue(static_cast<QObject*>(&review))}});
  ASSERT_TRUE(QTest::qWaitFor([&] { return openDialogOf(host.context) != nullptr; }, 2000));
  // The taps below use scene positions, which mean something only once the window has been drawn
  // and the chips laid out.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !host.window->grabWindow().isNull(); }, 2000));
  QTest::qWait(50);

  // A chip is the box around its label, laid out in the chips' flow above the list's rows.
  auto* list = openDialogOf(host.context)->findChild<QQuickItem*>(QStringLiteral("reviewList"));
  ASSERT_NE(list, nullptr);
  // Depth-first search by label. A category's name can also be a heading or part of a dish's row,
  // so a label counts only if its box sits directly in a Flow. It is a std::function because the
  // lambda calls itself.
  const std::function<QQuickItem*(QQuickItem*, const QString&)> chipIn = [&](QQuickItem* item, const QString& name) -> QQuickItem* {
    if (item->inherits("QQuickText") && item->property("text").toString() == name) {
      QQuickItem* chip = item->parentItem();
      if (chip && chip->parentItem() && chip->parentItem()->inherits("QQuickFlow")) return chip;
    }
    for (QQuickItem* child : item->childItems())
      if (QQuickItem* chip = chipIn(child, name)) return chip;
    return nullptr;
  };
  const auto chipOf = [&](const QString& name) { return chipIn(list, name); };
  // Held by reference, so included() sees the ticks as they are after each tap.
  const std::vector<MenuImportCategoryChip>& chips = review.categoryChips()->rows();
  const auto included = [&] {
    std::vector<bool> ticks;
    for (const auto& chip : chips) ticks.push_back(chip.included);
    return ticks;
  };
  ASSERT_GE(chips.size(), 2u);
  QQuickItem* first = chipOf(chips[0].name);
  QQuickItem* second = chipOf(chips[1].name);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Both chips must be in the same flow for the last tap to fall between them.
  ASSERT_EQ(first->parentItem(), second->parentItem());
  const std::vector<bool> before = included();

  // The second chip flips and flips back, the first flips once, and the last point lies 3 pixels
  // beyond the first chip's right edge. At the end only the first differs from the start.
  const struct {
    const char* what;
    QPointF at;
    int flipped;  // the chip whose category flips, -1 for none
  } taps[] = {
      {"the second chip", second->mapToScene(QPointF(second->width() / 2, second->height() / 2)), 1},
      {"the second chip again, near its edge", second->mapToScene(QPointF(4, second->height() / 2)), 1},
      {"the first chip", first->mapToScene(QPointF(first->width() - 4, first->height() / 2)), 0},
      {"between the chips", first->mapToScene(QPointF(first->width() + 3, first->height() / 2)), -1},
  };
  std::vector<bool> expected = before;
  for (const auto& tap : taps) {
    // Expected ticks carry over from one tap to the next, so each comparison covers all the chips
    // and not just the tapped one.
    if (tap.flipped >= 0) expected[std::size_t(tap.flipped)] = !expected[std::size_t(tap.flipped)];
    for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      // The buttons argument is what is still held after the event: the left button on a press,
      // none on a release.
      QMouseEvent event(type, tap.at, host.window->mapToGlobal(tap.at), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {});
      QCoreApplication::sendEvent(host.window, &event);
    }
    QTest::qWait(20);
    EXPECT_EQ(included(), expected) << tap.what;
  }
  QMetaObject::invokeMethod(openDialogOf(host.context), "finish", Q_ARG(QVariant, QVariant()));
  // The dialog is seen to close before the window under it is destroyed.
  ASSERT_TRUE(QTest::qWaitFor([&] { return openDialogOf(host.context) == nullptr; }, 2000));
  host.root.reset();
}

// The flow's own dialogs, each opened alone and saved.
TEST_P(ReviewRender, FlowDialogs) {
  ProviderContainer container({knownBusinessSettingsProvider.overrideWithValue(AsyncValue<BusinessSettings>::loading())});
  DialogWindow host(container, GetParam());
  ASSERT_TRUE(host.root) << host.error.toStdString();
  QQuickWindow* window = host.window;
  QQuickItem* context = host.context;
  const QVariantList tiles{
      QVariantMap{{"title", "2026-01-05 3:05 PM - PDF import"}, {"counts", "24 items - 4 categories - 2 choices"}, {"files", "menu.pdf"}},
      QVariantMap{{"title", "2026-01-04 9:12 AM - Photo import"}, {"counts", "8 items - 2 categories - 0 choices"},
                  {"files", "page 1.jpg, page 2.jpg, <b>page</b> 3.jpg"}}};
  // Most types belong to the import module; "retry" is the general confirmation dialog, given this
  // flow's texts as properties.
  const struct {
    const char* name;
    const char* module;
    const char* type;
    QVariantMap properties;
  } dialogs[] = {
      {"intro", "Quorvel.MenuImport", "MenuImportIntroDialog", {}},
      {"progress", "Quorvel.MenuImport", "MenuImportProgressDialog", {{"progressText", "Uploading page 2 of 3..."}}},
      {"retry", "Quorvel.Kit", "AppConfirmationDialog",
       {{"title", "Couldn't read the menu"}, {"message", "Menu import failed."}, {"icon", "refresh"},
        {"confirmLabel", "Try Again"}, {"cancelLabel", "Cancel"}}},
      {"history", "Quorvel.MenuImport", "MenuImportHistoryDialog", {{"tiles", tiles}}},
      {"preparing", "Quorvel.MenuImport", "MenuImportPreparingDialog", {}},
  };
  for (const auto& d : dialogs) {
    auto opening = showAppDialog(context, {QString::fromUtf8(d.module), QString::fromUtf8(d.type)}, d.properties);
    ASSERT_TRUE(QTest::qWaitFor([&] { return openDialogOf(context) != nullptr; }, 2000)) << d.name;
    QTest::qWait(200);
    quorvel::testing::saveRenderShot(window, QStringLiteral("menu_import_%1_%2.png").arg(d.name).arg(GetParam()));
    QMetaObject::invokeMethod(openDialogOf(context), "finish", Q_ARG(QVariant, QVariant()));
    // Without this wait the next round could find the old dialog still open and save a picture of
    // that one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return openDialogOf(context) == nullptr; }, 2000)) << d.name;
  }
  host.root.reset();
}

// One wide and one narrow window, so both layouts are exercised.
INSTANTIATE_TEST_SUITE_P(Widths, ReviewRender, ::testing::Values(1280, 400));

}  // namespace
}  // namespace quorvel
