// Sending a table order on a busy till: a sales file holding two months of 9,000 orders each.
//
// 1. A 10-line table order confirmed through the order flow notifier until every live query the
//    ordering screen watches has delivered (today's, unpaid and uncollected orders, the table's
//    visit, both months' dish counts), the live queries' 40 ms wait passed in virtual time,
//    against the bare attachOrder of the same order on the same file (target: at most 2x).
// 2. The dish counts of both months delivered again after one more sale, on that file against a
//    file of months of 300 orders (target: at most 3x).
// 3. Those counts on the busy file against the same kept bare on a read-only connection of its
//    own: the lines of the order stored since the last read summed by dish with the same SQL,
//    for both months, the voids since taken away, and the positive counts copied out as a screen
//    would get them (target: at most 3x; ours also waits out the live queries' shared
//    wait and delivers through the event loop to each listener).

#include "interleaved.h"
#include "sales_history.h"

#include "core/data/business/business_scope.h"
#include "core/data/business/business_settings_provider.h"
#include "core/data/sales/ledger_watch.h"
#include "core/data/sales/local_sales_repository.h"
#include "core/data/sales/sales_repository_providers.h"
#include "core/platform/clock.h"
#include "core/platform/sqlite_database.h"
#include "core/providers/providers.h"
#include "features/auth/providers/identity_providers.h"
#include "features/auth/providers/member_providers.h"
#include "features/menu/models/menu_item_model.h"
#include "features/orders/providers/item_sales_provider.h"
#include "features/orders/providers/order_flow_neighbours.h"
#include "features/orders/providers/order_flow_notifier.h"
#include "features/orders/providers/order_providers.h"
#include "features/tables/providers/floor_providers.h"
#include "features/tables/providers/table_member_provider.h"
#include "features/tables/providers/table_session_provider.h"
#include "support/member_fixtures.h"
#include "support/order_fixtures.h"
#include "support/sale_fixtures.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace quorvel;

namespace {

const int kBusyMonth = bench::sized(9'000, 600);  // small in a smoke run, to build quickly
constexpr int kQuietMonth = 300;
constexpr int kDaysPerMonth = 28;  // February 2025, and March up to the open day
constexpr int kOrdersPerVisit = 4;
constexpr int kOpenTables = 12;  // tables still eating on the open day
constexpr int kMenuDishes = 60;
const QDate kFirstDay(2025, 2, 1);
const QDate kOpenDay(2025, 3, 28);
const std::string kUid = "uid_ann";

QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

Instant noonOf(const QDate& day) { return Instant::fromQDateTime(QDateTime(day, QTime(12, 0), Qt::UTC)); }

VirtualClock& virtualClock() {
  static ScopedVirtualClock clock(noonOf(kOpenDay));
  return *clock;
}

// A stored table order of four dishes of the menu, paid later by the history writer.
OrderModel historyOrder(const std::string& id, const std::string& visitId, const std::string& dayId, int table,
                        Instant at) {
  std::vector<testing::OrderLine> lines;
  const auto n = std::hash<std::string>{}(id);
  for (int i = 0; i < 4; ++i) {
    const int dish = int((n + std::size_t(i) * 17) % kMenuDishes);
    lines.push_back({"Dish " + std::to_string(dish), "Mains", 1 + i % 2, 4.5 + dish % 7});
  }
  OrderModel order = testing::submittedTableOrder(id, "Table " + std::to_string(table), at, kUid, "Ann", lines);
  order.tableId = "table_" + std::to_string(table);
  order.sessionId = visitId;
  order.shiftId = dayId;
  order.printStatus = OrderPrintStatus::printed;
  return order;
}

// A file of two months of `perMonth` orders: closed days of settled tables, then the open day,
// cashed in, with some tables paid and some still eating.
struct SalesFile {
  std::shared_ptr<LedgerDatabase> db;
  std::shared_ptr<LocalSalesRepository> repo;
  long long written = 0;  // orders written by the bench
  QString path;

  explicit SalesFile(int perMonth) : path(folder().filePath(QStringLiteral("sales-%1.sqlite").arg(perMonth))) {
    db = std::shared_ptr<LedgerDatabase>(LedgerDatabase::open(path, "2.2.0+21", "biz_1", "device_1", false));
    bench::HistoryWriter writer{*db, kUid, "Ann", historyOrder};
    QElapsedTimer timer;
    timer.start();
    const QDate months[] = {kFirstDay, kOpenDay.addDays(1 - kOpenDay.day())};
    for (const QDate& month : months) {
      db->transaction([&] {
        for (int d = 0; d < kDaysPerMonth; ++d) {
          const QDate date = month.addDays(d);
          const bool open = date == kOpenDay;
          const std::string dayId = date.toString(Qt::ISODate).toStdString();
          const Instant at = noonOf(date);
          writer.cashEvent(fiscal_event_kind::kDayCashedIn, dayId);
          LocalSalesRepository::recordDay(*db, dayId, at);
          int left = perMonth * (d + 1) / kDaysPerMonth - perMonth * d / kDaysPerMonth;
          for (int v = 0; left > 0; ++v) {
            const int count = std::min(kOrdersPerVisit, left);
            left -= count;
            const bool eating = open && left < kOpenTables * kOrdersPerVisit;
            const auto orders = writer.openVisit(dayId, eating ? 40 + v % kOpenTables : 1 + v % 30, at, count);
            if (!eating) writer.settle(orders, dayId, at);
          }
          if (!open) writer.cashEvent(fiscal_event_kind::kDayCashedOut, dayId);
        }
      });
    }
    const auto stored = db->select("SELECT COUNT(*) AS n FROM orders").front().integer("n");
    std::fprintf(stderr, "sales file with %lld orders, %lld events written in %.1f s\n", (long long)stored,
                 (long long)db->eventCount(), timer.elapsed() / 1000.0);
    repo = std::make_shared<LocalSalesRepository>("biz_1", false, LedgerFuture::of(db), LedgerFuture::of(db));
  }
};

// Lets queued change notices go, then the live queries' wait pass in virtual time (they read
// and deliver when it ends), then their values reach the listeners.
void deliverLiveQueries() {
  QCoreApplication::processEvents();
  virtualClock().advance(kLiveQueryDebounce);
  QCoreApplication::processEvents();
}

class PlanTables : public TableNotifier {
 public:
  StoredTables build(Ref&) override {
    TableModel table;
    table.id = "t1";
    table.name = "Table 1";
    table.seats = 4;
    return StoredTables::data({table});
  }
};

class NoRooms : public TableRoomsNotifier {
 public:
  StoredRoomList build(Ref&) override { return StoredRoomList::data({}); }
};

std::vector<testing::OrderLine> tenLines() {
  std::vector<testing::OrderLine> lines;
  for (int i = 0; i < 10; ++i)
    lines.push_back({"Dish " + std::to_string(i * 5), "Mains", 1 + i % 3, 3.5 + i});
  return lines;
}

// The ordering screen of Table 1 over the file: the notifier with its three lists, the table's
// visit and the popular dishes of both months, each listened to as the screen does.
struct OrderingScreen {
  std::unique_ptr<ProviderContainer> container;
  std::vector<ProviderSubscription> listening;
  std::map<std::string, int> deliveries;  // listened provider -> values seen

  explicit OrderingScreen(SalesFile& file) {
    BusinessSettings settings;
    settings.currencySymbol = "\u00A3";
    const MemberValue member = testing::knownMember(false, "active", 20);
    container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        currentBusinessIdProvider.overrideWithValue("biz_1"),
        salesRepositoryProvider.overrideWithValue(AsyncValue<SalesRepositoryRef>::data(file.repo)),
        realSalesRepositoryProvider.overrideWithValue(file.repo),
        currentMemberProvider.overrideWith([member](Ref) { return Stream<MaybeMember>::value(member.value()); }),
        tableMemberProvider.overrideWith([member](Ref&) { return member; }),
        knownBusinessSettingsProvider.overrideWith(
            [settings](Ref&) { return AsyncValue<BusinessSettings>::data(settings); }),
        currentUidProvider.overrideWithValue(TextReader([] { return std::optional<std::string>(kUid); })),
        currentActorNameProvider.overrideWithValue(TextReader([] { return std::optional<std::string>("Ann"); })),
        tableProvider.overrideWith([] { return std::make_shared<PlanTables>(); }),
        tableRoomsProvider.overrideWith([] { return std::make_shared<NoRooms>(); }),
        deliveryFeeMemoryProvider.overrideWithValue(DeliveryFeeMemory([](double) -> QCoro::Task<void> { co_return; })),
        orderStaleClaimTimeoutProvider.overrideWith(
            [](Ref&) { return AsyncValue<std::chrono::seconds>::data(std::chrono::seconds(60)); }),
    });
    count("orders", orderControllerProvider);
    count("visits", tableSessionProvider);
    count("table visit", activeSessionForTableProvider("t1"));
    count("popular", popularItemIdsProvider);
    count("this month", monthCountsProvider(itemSalesMonthKey(kOpenDay)));
    count("last month", monthCountsProvider(itemSalesMonthKey(previousMonthOf(kOpenDay))));
    for (int i = 0; i < 5; ++i) deliverLiveQueries();
    flow()->selectTable("t1");
  }
  ~OrderingScreen() {
    listening.clear();
    container->dispose();
  }

  template <class P>
  void count(const std::string& name, const P& provider) {
    listening.push_back(container->listen(provider, [this, name](const auto&) { ++deliveries[name]; }));
  }

  std::shared_ptr<OrderFlowNotifier> flow() { return container->read(orderControllerProvider.notifier()); }

  void fillDraft() {
    for (const auto& line : tenLines()) {
      MenuItemModel dish;
      dish.id = "menu_" + line.name;
      dish.name = line.name;
      dish.basePrice = line.price;
      for (std::int64_t q = 0; q < line.quantity; ++q) flow()->addMenuItem(dish, line.category);
    }
  }

  // What the screen shows once the send has gone through: the order in the list, the table's
  // visit open, the dish counts there.
  void requireShown(const std::string& orderId) {
    const ConfirmedOrders orders = container->read(confirmedOrdersProvider);
    bool listed = false;
    if (orders.hasValue())
      for (const auto& order : orders.value()) listed = listed || order.id == orderId;
    const auto visit = container->read(activeSessionForTableProvider("t1"));
    const auto popular = container->read(popularItemIdsProvider);
    if (!listed || !visit.hasValue() || !visit.value() || popular.empty()) {
      std::fprintf(stderr, "the ordering screen did not show the sent order\n");
      std::exit(1);
    }
  }
};

// Confirming the draft through the notifier until everything the screen watches delivered; the
// next draft is filled untimed.
bench::Side sendThroughNotifier(OrderingScreen& screen) {
  auto sent = std::make_shared<std::string>();
  screen.fillDraft();
  return {"confirmCurrentOrder until the screen shows it",
          [&screen, sent] {
            const auto order = QCoro::waitFor(screen.flow()->confirmCurrentOrder(OrderConfirmation{}));
            if (!order) std::abort();
            deliverLiveQueries();
            *sent = order->id;
          },
          [&screen, sent] {
            screen.requireShown(*sent);
            screen.fillDraft();
          }};
}

// The same 10-line order stored with the repository's attachOrder alone, on the same file; the
// screen's live queries that the write woke read outside the timing.
bench::Side bareAttach(SalesFile& file) {
  return {"bare attachOrder of the same order",
          [&file] {
            const std::string n = std::to_string(++file.written);
            // One visit for all, as Table 1 keeps its visit on the screen's side.
            const TableSessionModel visit = testing::newVisit("session_bare", "table_bare", virtualClock().now());
            OrderModel order = testing::submittedTableOrder("order_bare_" + n, "Table 9", virtualClock().now(), kUid,
                                                            "Ann", tenLines());
            order.tableId = visit.tableId;
            QCoro::waitFor(file.repo->attachOrder(order, visit));
          },
          [] { deliverLiveQueries(); }};
}

// The dish counts of both months of a file, listened to directly. Each file's live queries wait
// on a virtual clock of their own, so that passing one file's wait never runs the other's reads.
struct MonthCountsWatch {
  SalesFile& file;
  VirtualClock clock{noonOf(kOpenDay)};
  int delivered = 0;
  std::vector<StreamSubscription<std::map<std::string, double>>> listening;

  explicit MonthCountsWatch(SalesFile& f) : file(f) {
    Clock::setCurrent(&clock);
    for (const QDate& day : {kOpenDay, previousMonthOf(kOpenDay)}) {
      listening.push_back(file.repo->watchItemSalesMonth(itemSalesMonthKey(day)).listen(
          [this](const std::map<std::string, double>& counts) {
            if (counts.empty()) std::abort();
            ++delivered;
          },
          [](const CaughtError&) {
            std::fprintf(stderr, "the dish counts failed\n");
            std::exit(1);
          }));
    }
    while (delivered < 2) QCoreApplication::processEvents();
    Clock::setCurrent(&virtualClock());
  }

  // One more table order stored on the open day, its change notices delivered: both counts now
  // wait on this file's clock.
  void sell() {
    Clock::setCurrent(&clock);
    const std::string n = std::to_string(++file.written);
    const TableSessionModel visit = testing::newVisit("session_sale", "table_sale", clock.now());
    OrderModel order = testing::submittedTableOrder("order_sale_" + n, "Table 8", clock.now(), kUid, "Ann", tenLines());
    order.tableId = visit.tableId;
    QCoro::waitFor(file.repo->attachOrder(order, visit));
    for (int i = 0; i < 100 && clock.pendingTimers() < 2; ++i) QCoreApplication::processEvents();
    if (clock.pendingTimers() < 2) {
      std::fprintf(stderr, "the dish counts did not hear of the sale\n");
      std::exit(1);
    }
    Clock::setCurrent(&virtualClock());
  }
};

// The counts read again after a sale (the sale itself untimed, before): the wait passed, both
// months' counts delivered.
bench::Side recount(const char* name, MonthCountsWatch& watch) {
  watch.sell();
  return {name,
          [&watch] {
            const int before = watch.delivered;
            watch.clock.advance(kLiveQueryDebounce);
            while (watch.delivered < before + 2) QCoreApplication::processEvents();
          },
          [&watch] { watch.sell(); }};
}

// Both months' counts kept bare, read again over the newest sale each time (the same amount of
// new work as one sale brings), with statements prepared once.
struct BareMonthCounts {
  static constexpr const char* kLines =
      "SELECT json_extract(item.value, '$.menuItemId'), SUM(json_extract(item.value, '$.quantity')) ";
  SqliteDatabase db;
  SqliteStatement ends, added, voided;
  std::map<std::string, double> quantities[2];
  std::size_t delivered = 0;

  explicit BareMonthCounts(const SalesFile& file)
      : db(SqliteDatabase::open(file.path, SqliteOpenMode::ReadOnly)),
        ends(db.prepare("SELECT (SELECT MAX(rowid) FROM orders), (SELECT MAX(seq) FROM fiscal_events)")),
        added(db.prepare(std::string(kLines) +
                         "FROM orders NOT INDEXED, json_each(orders.body, '$.items') AS item WHERE orders.shift_id "
                         ">= ?1 AND orders.shift_id < ?2 AND orders.rowid > ?3 AND orders.rowid <= ?4 AND "
                         "orders.status <> 'cancelled' GROUP BY 1")),
        voided(db.prepare(std::string(kLines) +
                          "FROM fiscal_events AS voids CROSS JOIN orders ON orders.id = voids.ref_id AND "
                          "orders.void_seq = voids.seq, json_each(orders.body, '$.items') AS item WHERE "
                          "orders.shift_id >= ?1 AND orders.shift_id < ?2 AND voids.kind = 'order_voided' AND "
                          "voids.seq > ?3 AND voids.seq <= ?4 GROUP BY 1")) {}

  static void tally(std::map<std::string, double>& counts, SqliteStatement& lines, double sign) {
    while (lines.step())
      if (!lines.isNull(0)) counts[lines.columnText(0)] += sign * lines.columnDouble(1);
    lines.reset();
  }

  void recount() {
    ends.step();
    const std::int64_t lastRow = ends.columnInt64(0), lastSeq = ends.columnInt64(1);
    ends.reset();
    const QDate months[] = {kOpenDay, previousMonthOf(kOpenDay)};
    for (int m = 0; m < 2; ++m) {
      const std::string month = itemSalesMonthKey(months[m]);
      added.bindAll(month + "-", month + ".", lastRow - 1, lastRow);
      tally(quantities[m], added, 1);
      voided.bindAll(month + "-", month + ".", lastSeq - 1, lastSeq);
      tally(quantities[m], voided, -1);
      std::map<std::string, double> shown;
      for (const auto& [id, quantity] : quantities[m])
        if (quantity > 0) shown.emplace_hint(shown.end(), id, quantity);
      delivered += shown.size();
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 9;
  virtualClock();
  SalesFile busy(kBusyMonth);
  SalesFile quiet(kQuietMonth);

  {
    OrderingScreen screen(busy);
    bench::interleave("Sending a 10-line table order (two months of 9,000 orders)", bareAttach(busy),
                      sendThroughNotifier(screen), rounds, 10, 2.0);
  }
  deliverLiveQueries();

  MonthCountsWatch busyCounts(busy);
  MonthCountsWatch quietCounts(quiet);
  bench::interleave("Both months' dish counts after one more sale", recount("months of 300 orders", quietCounts),
                    recount("months of 9,000 orders", busyCounts), rounds, 10, 3.0);
  BareMonthCounts bare(busy);
  bench::interleave("Both months' dish counts after one more sale, months of 9,000 orders",
                    {"the same SQL over the newest sale, bare", [&bare] { bare.recount(); }, {}},
                    recount("the live queries delivering", busyCounts), rounds, 10, 3);
  if (bare.delivered == 0) std::printf("  the bare counts found nothing\n");
  return bench::exitCode();
}
