#include "shared/widgets/screen_model.h"
#include "shared/widgets/watched.h"

#include "core/providers/providers.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQuickItem>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quorvel {
namespace {

const Provider<int> tableCountProvider{"tableCount", [](Ref) { return 0; }};

// Covers a count that changes while the model follows it.
class Covers : public Notifier<int> {
 public:
  int build(Ref&) override { return 1; }
  void set(int value) { setState(value); }
};
const NotifierProvider<Covers> coversProvider{"covers"};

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

// A model with two inputs and work bound to the container, logging in order what it is told.
class BoundModel : public ScreenModel {
 public:
  std::vector<std::string> log;
  std::function<void()> onCovers;
  WatchedOf<decltype(tableCountProvider)> tables{*this, tableCountProvider,
                                                 [this] { log.push_back("tables " + std::to_string(tables.value())); }};
  WatchedOf<decltype(coversProvider)> covers{*this, coversProvider, [this](const int* previous) {
    log.push_back("covers " + (previous ? std::to_string(*previous) : std::string("-")) + ">" +
                  std::to_string(covers.value()));
    if (onCovers) onCovers();
  }};
  ContainerBound bound{
      *this,
      [this](ProviderContainer&) {
        log.push_back("attach " + std::to_string(tables.value()) + "," + std::to_string(covers.value()));
      },
      [this] { log.push_back("detach"); }};
};

TEST(ScreenModel, ContainerBoundWorkAttachesOnceItsInputsAreInAndDetachesOnLeaving) {
  ProviderContainer first({tableCountProvider.overrideWithValue(4)});
  ProviderContainer second({tableCountProvider.overrideWithValue(9)});
  BoundModel model;
  model.useContainer(&first);
  model.useContainer(&first);
  first.read(coversProvider.notifier())->set(3);
  EXPECT_EQ(model.bound.attached(), &first);
  model.useContainer(&second);
  model.useContainer(nullptr);
  EXPECT_EQ(model.bound.attached(), nullptr);
  EXPECT_EQ(model.log, (std::vector<std::string>{"tables 4", "covers ->1", "attach 4,1", "covers 1>3", "tables 9",
                                                 "covers ->1", "detach", "attach 9,1", "detach"}));
}

// The container goes while the model follows it: by itself, from a reaction during a change it
// is delivering (disposed, or destroyed outright), or with the model moved to a new one from the
// notification of its disposal. The model lets go each time; the sanitizers catch any use of
// what went.
TEST(ScreenModel, HearsItsContainerDisposedAndLetsGoOfIt) {
  {
    auto container = std::make_unique<ProviderContainer>();
    BoundModel model;
    model.useContainer(container.get());
    container->dispose();
    EXPECT_EQ(model.container(), nullptr);
    EXPECT_FALSE(model.covers.known());
    EXPECT_EQ(model.bound.attached(), nullptr);
    container.reset();
    model.useContainer(nullptr);
    EXPECT_EQ(model.log.back(), "detach");
  }
  {
    // Disposed by the first state of its second input: the work after it never attaches.
    ProviderContainer container;
    BoundModel model;
    model.onCovers = [&] { container.dispose(); };
    model.useContainer(&container);
    EXPECT_EQ(model.container(), nullptr);
    EXPECT_EQ(model.bound.attached(), nullptr);
    EXPECT_EQ(model.log, (std::vector<std::string>{"tables 0", "covers ->1"}));
  }
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "disposed");
    auto container = std::make_unique<ProviderContainer>();
    BoundModel model;
    model.useContainer(container.get());
    model.onCovers = [&] {
      if (model.covers.value() != 5) return;
      if (destroy) container.reset();
      else container->dispose();
    };
    container->read(coversProvider.notifier())->set(5);
    EXPECT_EQ(model.container(), nullptr);
    EXPECT_FALSE(model.tables.known());
    EXPECT_EQ(model.log.back(), "detach");
  }
  {
    ProviderContainer first({tableCountProvider.overrideWithValue(4)});
    ProviderContainer second({tableCountProvider.overrideWithValue(9)});
    BoundModel model;
    model.useContainer(&first);
    model.onCovers = [&] {
      if (model.covers.value() == 7) first.dispose();
    };
    auto moveOn = first.onDisposed([&] { model.useContainer(&second); });
    first.read(coversProvider.notifier())->set(7);
    EXPECT_EQ(model.container(), &second);
    EXPECT_EQ(model.bound.attached(), &second);
    EXPECT_EQ(model.tables.value(), 9);
    second.read(coversProvider.notifier())->set(2);
    EXPECT_EQ(model.log.back(), "covers 1>2");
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
