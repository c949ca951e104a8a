#include "shared/widgets/screen_model.h"
#include "shared/widgets/watched.h"

#include "core/providers/providers.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQuickItem>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quorvel {
namespace {

const Provider<int> tableCountProvider{"tableCount", [](Ref) { return 0; }};

// A view model keeping one provider's value, counting what it is told.
class CountingModel : public ScreenModel {
 public:
  explicit CountingModel(QObject* parent = nullptr) : ScreenModel(parent) {}
  std::vector<int> seen;
  std::function<void()> onChange;
  WatchedOf<decltype(tableCountProvider)> tables{*this, tableCountProvider, [this] {
    seen.push_back(tables.value());
    if (onChange) onChange();
  }};
};

TEST(ScreenModel, FollowsTheGivenContainerAndSubscribesAgainForAnother) {
  ProviderContainer first({tableCountProvider.overrideWithValue(4)});
  ProviderContainer second({tableCountProvider.overrideWithValue(9)});
  CountingModel model;
  EXPECT_EQ(model.tables.value(), 0);
  EXPECT_FALSE(model.tables.known());
  model.useContainer(&first);
  model.useContainer(&first);  // the same one again: no second subscription
  EXPECT_EQ(model.seen, (std::vector<int>{4}));
  model.useContainer(&second);
  EXPECT_EQ(model.seen, (std::vector<int>{4, 9}));
  EXPECT_TRUE(model.tables.known());
  model.useContainer(nullptr);
  EXPECT_FALSE(model.tables.known());
  EXPECT_EQ(model.tables.value(), 9) << "the last value stays until another container gives one";
}

TEST(ScreenModel, AContainerDisposedOrAModelEndedInItsOwnReactionIsSafe) {
  {
    ProviderContainer container({tableCountProvider.overrideWithValue(2)});
    CountingModel model;
    model.onChange = [&] { container.dispose(); };
    model.useContainer(&container);
    EXPECT_EQ(model.seen, (std::vector<int>{2}));
    EXPECT_EQ(model.container(), nullptr);
  }
  {
    ProviderContainer container({tableCountProvider.overrideWithValue(3)});
    auto* model = new CountingModel;
    QPointer<CountingModel> watch(model);
    model->onChange = [model] { delete model; };
    model->useContainer(&container);
    EXPECT_TRUE(watch.isNull());
  }
}

// On a screen, a model declared inside an item (QML makes the item its parent) reads the
// container of that item's window; one whose view is in no window reads none.
TEST(ScreenModel, DeclaredInsideAnItemItTakesThatItemAsItsView) {
  QQuickItem screen;
  CountingModel model(&screen);
  model.classBegin();
  model.componentComplete();
  EXPECT_EQ(model.view(), &screen);
  EXPECT_EQ(model.container(), nullptr);
  EXPECT_TRUE(model.seen.empty());
}

}  // namespace
}  // namespace quorvel
