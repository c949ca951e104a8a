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

// Covers times a factor: a family whose members all change with the covers.
const ProviderFamily<Provider<int>, int> scaledProvider{
    "scaled", [](Ref& ref, const int& factor) { return factor * ref.watch(coversProvider); }};

// A model whose input is picked while it runs, logging "previous>next" ("-" for a first state).
class KeyedModel : public ScreenModel {
 public:
  std::vector<std::string> log;
  std::function<void()> onScaled;
  // Keys the scaled input by the covers, as a model keys a visit's orders by the visit.
  bool keyFromCovers = false;
  WatchedOf<decltype(coversProvider)> covers{*this, coversProvider, [this] {
    if (keyFromCovers) scaled.watch(scaledProvider(covers.value()));
  }};
  WatchedKeyed<decltype(scaledProvider(1))> scaled{*this,
                                                   [this](const int* previous) {
                                                     log.push_back((previous ? std::to_string(*previous) : "-") +
                                                                   ">" + std::to_string(scaled.value()));
                                                     if (onScaled) onScaled();
                                                   },
                                                   -1};
};

TEST(ScreenModel, AKeyedInputFollowsItsProviderAndTheContainer) {
  ProviderContainer first;
  ProviderContainer second;
  second.read(coversProvider.notifier())->set(4);
  KeyedModel model;
  model.scaled.watch(scaledProvider(3));  // no container yet: subscribes once there is one
  EXPECT_TRUE(model.log.empty());
  EXPECT_EQ(model.scaled.value(), -1);
  model.useContainer(&first);
  model.scaled.watch(scaledProvider(3));  // the same provider again: nothing
  model.scaled.watch(scaledProvider(5));
  first.read(coversProvider.notifier())->set(2);  // heard for 5 only: 3 was let go
  model.useContainer(&second);
  EXPECT_EQ(model.log, (std::vector<std::string>{"->3", "->5", "5>10", "->20"}));
  EXPECT_TRUE(model.scaled.known());

  model.scaled.clear();
  EXPECT_EQ(model.scaled.provider(), nullptr);
  EXPECT_EQ(model.scaled.value(), -1);
  EXPECT_FALSE(model.scaled.known());
  second.read(coversProvider.notifier())->set(5);
  model.useContainer(nullptr);
  model.scaled.watch(scaledProvider(2));
  EXPECT_EQ(model.log.size(), 4u) << "nothing heard while cleared or without a container";
  model.useContainer(&first);
  EXPECT_EQ(model.log.back(), "->4");
}

// Keyed by another input's reaction while the model moves to a new container: the key is
// watched in the new container only.
TEST(ScreenModel, AKeyedInputPickedWhileFollowingSubscribesInTheNewContainer) {
  ProviderContainer first;
  ProviderContainer second;
  second.read(coversProvider.notifier())->set(4);
  KeyedModel model;
  model.keyFromCovers = true;
  model.useContainer(&first);
  model.useContainer(&second);
  first.read(coversProvider.notifier())->set(9);
  EXPECT_EQ(model.log, (std::vector<std::string>{"->1", "->16"}));
  second.read(coversProvider.notifier())->set(3);  // a new key from the covers, then its state
  EXPECT_EQ(model.log, (std::vector<std::string>{"->1", "->16", "->9"}));
}

// What a reaction of a keyed input may do: point it elsewhere or at nothing, dispose or destroy
// the container, end the model; at the input's first state (while it subscribes) or a later one.
// The sanitizers catch any use of what went.
TEST(ScreenModel, AKeyedInputsReactionMayRepointItOrEndWhatItBelongsTo) {
  enum class Act { repoint, clear, dispose, destroyContainer, destroyModel };
  struct Case {
    const char* name;
    int trigger;  // 1 at the first state; 5 once the covers become 5
    Act act;
    std::vector<std::string> log;
    int value;  // after the covers then become 3
  };
  const std::vector<Case> cases = {
      {"re-pointed at its first state", 1, Act::repoint, {"->1", "->2", "2>10", "10>6"}, 6},
      {"re-pointed at a later state", 5, Act::repoint, {"->1", "1>5", "->10", "10>6"}, 6},
      {"cleared at its first state", 1, Act::clear, {"->1"}, -1},
      {"cleared at a later state", 5, Act::clear, {"->1", "1>5"}, -1},
      {"container disposed at its first state", 1, Act::dispose, {"->1"}, 1},
      {"container disposed at a later state", 5, Act::dispose, {"->1", "1>5"}, 5},
      {"container destroyed at a later state", 5, Act::destroyContainer, {"->1", "1>5"}, 5},
      {"model ended at its first state", 1, Act::destroyModel, {}, 0},
      {"model ended at a later state", 5, Act::destroyModel, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto container = std::make_unique<ProviderContainer>();
    auto* model = new KeyedModel;
    const QPointer<KeyedModel> alive(model);
    bool acted = false;
    model->onScaled = [&, model] {
      if (acted || model->scaled.value() != c.trigger) return;
      acted = true;
      switch (c.act) {
        case Act::repoint: model->scaled.watch(scaledProvider(2)); break;
        case Act::clear: model->scaled.clear(); break;
        case Act::dispose: container->dispose(); break;
        case Act::destroyContainer: container.reset(); break;
        case Act::destroyModel: delete model; break;
      }
    };
    model->scaled.watch(scaledProvider(1));
    model->useContainer(container.get());
    if (container && !container->isDisposed()) container->read(coversProvider.notifier())->set(5);
    if (container && !container->isDisposed()) container->read(coversProvider.notifier())->set(3);
    if (c.act == Act::destroyModel) {
      EXPECT_TRUE(alive.isNull());
      continue;
    }
    EXPECT_EQ(model->log, c.log);
    EXPECT_EQ(model->scaled.value(), c.value);
    EXPECT_EQ(model->scaled.known(), c.act == Act::repoint);
    EXPECT_EQ(model->container() != nullptr, c.act == Act::repoint || c.act == Act::clear);
    delete model;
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
