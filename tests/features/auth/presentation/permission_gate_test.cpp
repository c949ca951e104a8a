// A permission gate shows its child only to a known member the switch allows; everyone else, and
// a member still loading or unreadable, gets an empty box that takes no room in a layout.
#include "features/auth/presentation/permission_gate.h"

#include "core/providers/providers.h"
#include "core/providers/stream.h"
#include "features/auth/providers/member_providers.h"
#include "shared/widgets/provider_scope.h"
#include "support/member_fixtures.h"
#include "support/layout_check.h"
#include "support/test_paths.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace quorvel {
namespace {

// Starts out loading and makes the protected setState reachable through set, so a test can push
// any member state into the container by hand.
class MemberSource : public Notifier<MemberValue> {
 public:
  MemberValue build(Ref&) override { return MemberValue::loading(); }
  void set(MemberValue next) { setState(std::move(next)); }
};

// Several passes are needed because handling one event may post another, and a single pass need
// not deliver that one. No time is waited for, so this only covers work that is already queued.
void settleGate() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

struct GateFixture {
  // Declared before the container because the override below watches it: members are destroyed in
  // reverse order, so the source outlives the container that uses it. The override also captures
  // this, so a fixture must stay where it was built.
  NotifierProvider<MemberSource> source{"gate member"};
  std::unique_ptr<ProviderContainer> container = std::make_unique<ProviderContainer>(
      std::vector<ProviderOverride>{currentMemberProvider.overrideWith([this](Ref ref) {
        // Watching, rather than reading once, makes this override run again after each set, so the
        // member stream is replaced by one for the new state.
        const MemberValue value = ref.watch(source);
        // A value holding std::nullopt still counts as known: "nobody" is emitted as a real
        // answer, while loading falls through to a stream that never emits.
        if (value.hasValue()) return Stream<MaybeMember>::value(value.value());
        if (value.hasError()) return Stream<MaybeMember>::error(value.error());
        return Stream<MaybeMember>::never();
      })});
  void set(MemberValue next) {
    // Goes through the notifier and then settles, so an expectation may follow a call to set
    // directly.
    container->read(source.notifier())->set(std::move(next));
    settleGate();
  }
};

MemberValue staffWith(const char* status, const char* switchOn) {
  MemberModel member = testing::memberWith(false, status);
  // A null switchOn leaves the permissions as the fixture made them, which gives the render test
  // its refused member.
  if (switchOn) member.permissions.set(switchOn, true);
  return MemberValue::data(member);
}

// The gate around a 120 x 40 box, without a window.
std::unique_ptr<PermissionGate> gateAround(const QString& permission, QQuickItem*& child) {
  auto gate = std::make_unique<PermissionGate>();
  gate->setPermission(permission);
  // The gate is both visual parent and owner of the child, so the pointer handed back is good only
  // while the gate lives.
  child = new QQuickItem(gate.get());
  child->setSize({120, 40});
  return gate;
}

TEST(PermissionGate, ShowsTheChildOnlyToAKnownMemberTheSwitchAllows) {
  struct Case {
    const char* what;
    MemberValue member;
    const char* permission;
    bool shown;
  };
  // Each row changes one condition against a shown one. Inactive staff are refused although they
  // hold the switch, and an empty permission refuses even an active owner.
  const Case cases[] = {
      {"loading", MemberValue::loading(), "tablesWrite", false},
      {"unreadable", MemberValue::error(CaughtError::of(std::runtime_error("member: unreadable document"))),
       "tablesWrite", false},
      {"nobody", MemberValue::data(std::nullopt), "tablesWrite", false},
      {"owner", testing::knownMember(true, "active"), "tablesWrite", true},
      {"staff with the switch", staffWith("active", "tablesWrite"), "tablesWrite", true},
      {"staff with another switch", staffWith("active", "printersWrite"), "tablesWrite", false},
      {"printers switch", staffWith("active", "printersWrite"), "printersWrite", true},
      {"inactive staff with the switch", staffWith("inactive", "tablesWrite"), "tablesWrite", false},
      {"no permission named", testing::knownMember(true, "active"), "", false},
  };
  for (const Case& c : cases) {
    // A new container for each case keeps the member of one row from reaching the next.
    GateFixture fixture;
    // The member is set before the gate gets its container, so these cases check the state found
    // on attaching; later changes are covered by the next test.
    fixture.set(c.member);
    QQuickItem* child = nullptr;
    auto gate = gateAround(QString::fromUtf8(c.permission), child);
    gate->useContainer(fixture.container.get());
    settleGate();
    EXPECT_EQ(gate->allowed(), c.shown) << c.what;
    EXPECT_EQ(gate->isVisible(), c.shown) << c.what;
    EXPECT_EQ(gate->implicitWidth(), c.shown ? 120 : 0) << c.what;
    EXPECT_EQ(gate->implicitHeight(), c.shown ? 40 : 0) << c.what;
    // The gate goes first, while its container is still alive; the opposite order is tried on
    // purpose in the next test.
    gate.reset();
    fixture.container->dispose();
  }
}

TEST(PermissionGate, FollowsTheMemberTheSwitchAndTheChildsSize) {
  GateFixture fixture;
  QQuickItem* child = nullptr;
  auto gate = gateAround(QStringLiteral("tablesWrite"), child);
  // The spy listens before the container is attached. The count of 1 further down therefore also
  // proves that attaching to a loading member announced no change.
  QSignalSpy turns(gate.get(), &PermissionGate::allowedChanged);
  gate->useContainer(fixture.container.get());
  settleGate();
  EXPECT_FALSE(gate->allowed());

  fixture.set(staffWith("active", "tablesWrite"));
  EXPECT_TRUE(gate->allowed());
  EXPECT_EQ(turns.count(), 1);
  // There is no settling here: the implicit width must follow the child within the setWidth call,
  // from 120 to 200.
  child->setWidth(200);
  EXPECT_EQ(gate->implicitWidth(), 200);

  // Reloading is not known: the gate closes until the record is back.
  fixture.set(MemberValue::loading());
  EXPECT_FALSE(gate->allowed());
  fixture.set(staffWith("active", "tablesWrite"));
  // The member holds only tablesWrite, so asking for printersWrite must shut the gate inside the
  // setter, without any change of member.
  gate->setPermission(QStringLiteral("printersWrite"));
  EXPECT_FALSE(gate->allowed());
  EXPECT_EQ(gate->implicitWidth(), 0);
  fixture.set(staffWith("active", "printersWrite"));
  EXPECT_TRUE(gate->allowed());

  // A container disposed under the gate leaves it closed, not reading a dead container.
  fixture.container->dispose();
  // Setting another permission makes the gate decide again at a moment when it has no live
  // container to ask.
  gate->setPermission(QStringLiteral("tablesWrite"));
  EXPECT_FALSE(gate->allowed());
}

TEST(PermissionGate, AListenerThatDropsTheGateOrTheContainerDuringTheChangeIsSafe) {
  GateFixture fixture;
  QQuickItem* child = nullptr;
  auto first = gateAround(QStringLiteral("tablesWrite"), child);
  auto second = gateAround(QStringLiteral("tablesWrite"), child);
  first->useContainer(fixture.container.get());
  second->useContainer(fixture.container.get());
  settleGate();
  // The first gate's change deletes the second one, which the same notification would reach next.
  QObject::connect(first.get(), &PermissionGate::allowedChanged, [&second] { second.reset(); });
  // An active owner opens both gates, so the first one's signal fires and destroys the second in
  // the middle of the notification.
  fixture.set(testing::knownMember(true, "active"));
  EXPECT_TRUE(first->allowed());
  EXPECT_EQ(second, nullptr);

  // The earlier listener stays connected and runs again too; by then second is null, and resetting
  // a null unique_ptr does nothing.
  QObject::connect(first.get(), &PermissionGate::allowedChanged, [&fixture] { fixture.container->dispose(); });
  // The notifier is fetched before the listener disposes the container, and afterwards set only
  // processes events, so the fixture does not touch the disposed container again.
  fixture.set(MemberValue::loading());
  EXPECT_FALSE(first->allowed());
  first.reset();
}

// In a window the gate finds the window's container; a row closes up around a shut gate.
TEST(PermissionGateRender, ARowClosesUpAroundAShutGate) {
  GateFixture fixture;
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  QQmlComponent component(&engine);
  component.setData(R"(
      import QtQuick
      import Quorvel.Kit
      import Quorvel.Auth
      Window {
          width: 360; height: 120; visible: true; color: "white"
          Row {
              x: 20; y: 20; spacing: 10
              PermissionGate {
                  objectName: "gate"
                  permission: "tablesWrite"
                  Rectangle { width: 140; height: 44; radius: 8; color: AppTheme.teal
                      Text { anchors.centerIn: parent; text: "Edit Layout"; color: "white" } }
              }
              Rectangle { objectName: "after"; width: 80; height: 44; radius: 8; color: AppTheme.outline }
          }
      })",
                    QUrl(QStringLiteral("file:///permission_gate.qml")));
  // Creation is split in two: beginCreate makes the window without completing its items, which
  // leaves room to install the container before completeCreate lets the gate look for it.
  std::unique_ptr<QObject> root(component.beginCreate(engine.rootContext()));
  ASSERT_TRUE(root) << component.errorString().toStdString();
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  ASSERT_NE(window, nullptr);
  ProviderContainer* held = fixture.container.get();
  // The window gets a plain pointer and no ownership; the fixture keeps the container, which
  // therefore has to outlive the window.
  provider_scope::install(*window, [held] { return held; });
  component.completeCreate();
  auto* after = root->findChild<QQuickItem*>(QStringLiteral("after"));
  ASSERT_NE(after, nullptr);
  struct Step {
    const char* shot;
    MemberValue member;
    double afterX;
  };
  // Positions are relative to the Row, not the window. With the gate open the second box stands at
  // 140 + 10 spacing = 150; with it shut the Row drops the spacing as well, giving 0 and not 10.
  const Step steps[] = {{"loading", MemberValue::loading(), 0},
                        {"allowed", staffWith("active", "tablesWrite"), 150},
                        {"refused", staffWith("active", nullptr), 0}};
  for (const Step& step : steps) {
    fixture.set(step.member);
    // A Row places its items when the window polishes them, so the event loop has to run for a
    // while before x is read.
    QTest::qWait(30);
    EXPECT_EQ(after->x(), step.afterX) << step.shot;
    quorvel::testing::saveRenderShot(window, QStringLiteral("permission_gate_%1.png").arg(step.shot));
  }
  // The window and the gate inside it are destroyed before the container they read from.
  root.reset();
  fixture.container->dispose();
}

}  // namespace
}  // namespace quorvel
