// Writes one realistic business day through the sales repository into a folder, as the till
// would: the sales file under "<folder>/Application Support" and the day sheet under
// "<folder>/Documents". Time is virtual and in UTC, so every run writes the same records.
//
//   quorvel_ledger_scenario <folder> [--printer HOST:PORT]
//
// With a printer, the day's tickets print through the auto-print service on a network kitchen
// station with 2 copies, as the kitchen till would; a ticket that cannot print ends failed.
#include "core/platform/app_environment.h"
#include "core/data/sales/local_sales_repository.h"
#include "core/data/sales/sales_file_location.h"
#include "core/data/sales/unusable_sales_file.h"
#include "core/ledger/ledger_time.h"
#include "core/platform/clock.h"
#include "core/platform/downloads_sink_io.h"
#include "core/platform/device_preferences.h"
#include "core/platform/folder_roots.h"
#include "core/providers/process_state.h"
#include "features/printing/services/auto_print_service.h"
#include "features/orders/services/session_bill_service.h"
#include "support/member_fixtures.h"
#include "support/order_fixtures.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>

#include <cstdio>
#include <ctime>
#include <exception>
#include <iostream>

namespace quorvel::scenario {
namespace {

using namespace std::chrono_literals;
using testing::runTask;

constexpr const char* kBusinessId = "biz_scenario";
constexpr const char* kDay = "2025-03-08";
// 2025-03-08 11:00:00 UTC.
constexpr std::int64_t kStartMicros = 1'741'431'600'000'000;

struct Person {
  std::string uid;
  std::string name;
};
const Person kOwner{"uid_olivia", "Olivia"};
const Person kSam{"uid_sam", "Sam"};
const Person kLee{"uid_lee", "Lee"};

using Line = testing::OrderLine;

OrderModel tableOrder(const std::string& id, const std::string& table, const std::string& room, const Person& by,
                      Instant at, const std::vector<Line>& lines, const std::string& note = {}) {
  OrderModel order = testing::submittedTableOrder(id, table, at, by.uid, by.name, lines);
  order.tableLocation = room;
  order.note = note;
  return order;
}

TableSessionModel visitOf(const std::string& id, const std::string& table, Instant at) {
  TableSessionModel visit;
  visit.id = id;
  visit.tableId = "table_" + table;
  visit.openedAt = at;
  return visit;
}

// This till's kitchen print station.
constexpr const char* kKitchenDevice = "device_5f3a9c";
constexpr auto kStaleClaim = std::chrono::seconds(60);

struct NetworkPrinter {
  std::string host;
  int port = 0;
};

class Day {
 public:
  Day(std::shared_ptr<LocalSalesRepository> repo, std::shared_ptr<LedgerDatabase> db, VirtualClock& clock,
      std::optional<NetworkPrinter> printer, QString preferencesPath)
      : repo_(std::move(repo)), db_(std::move(db)), clock_(clock), printer_(std::move(printer)),
        preferencesPath_(std::move(preferencesPath)) {}
  ~Day() {
    if (station_) station_->dispose();
  }

  Instant at(int hour, int minute) {
    const Instant target = Instant::fromMicrosSinceEpoch(kStartMicros)
                               .plus(std::chrono::hours(hour - 11) + std::chrono::minutes(minute));
    clock_.advance(std::chrono::microseconds(target.microsSinceEpoch() - clock_.now().microsSinceEpoch()));
    return target;
  }

  // Builds the visit's bill from its stored orders and settles it, as the payment screen does.
  SessionBillModel settle(const TableSessionModel& visit, const std::string& table, const std::string& room,
                          const Person& payer, PaymentMethod method, std::optional<std::int64_t> cashPence,
                          double discountPercent = 0) {
    SessionBillService bills(
        repo_, [payer] { return std::optional<std::string>(payer.uid); },
        [payer] { return std::optional<std::string>(payer.name); },
        [] { return testing::knownMember(false, "active", 20); },
        kDay);
    const auto orders = runTask(repo_->ordersForSession(visit.id));
    BusinessSettings settings;
    settings.taxRate = 0.2;
    settings.currencyCode = "GBP";
    settings.currencySymbol = "\u00A3";
    const BillTable where{visit.tableId, room, table};
    BillAdjustments adjustments;
    adjustments.discountPercent = discountPercent;
    const auto bill = runTask(bills.createOrUpdateBill(orders, visit, settings, where, adjustments));
    return runTask(bills.markBillPaidAndClose(bill, cashPence, orders, method, visit));
  }

  // The kitchen station's round for one ticket, as the auto-print loop runs it: claim it, print
  // two copies, record it done.
  void printTicket(const OrderModel& ticket) {
    if (printer_) {
      waitForStation(ticket);
      return;
    }
    const auto claimed = runTask(repo_->claimPrintJob(ticket, kKitchenDevice, kStaleClaim));
    if (!claimed) throw StateError("The kitchen could not claim " + ticket.id + ".");
    runTask(repo_->recordPrintCopies(*claimed, 1, kKitchenDevice));
    runTask(repo_->recordPrintCopies(*claimed, 2, kKitchenDevice));
    runTask(repo_->completePrintJob(*claimed, kKitchenDevice));
  }

  // The kitchen station with the network printer, running while the day is open.
  void startStation() {
    PrintStationSettings station;
    station.deviceId = kKitchenDevice;
    station.enabled = true;
    station.isThermalNetwork = true;
    station.printerAddress = printer_->host;
    station.printerPort = printer_->port;
    station.printerName = "Kitchen";
    station.printCopyCount = 2;
    station.staleTimeoutSeconds = int(kStaleClaim.count());
    BusinessSettings settings;
    settings.taxRate = 0.2;
    settings.currencyCode = "GBP";
    settings.currencySymbol = "\u00A3";
    station_ = AutoPrintService::create(repo_, station, settings, "The Scenario Kitchen", ReceiptLayoutSettings{},
                                        std::make_shared<DevicePreferences>(preferencesPath_), process_);
    station_->start();
  }

  std::string printStatusOf(const std::string& id) {
    const auto rows = db_->select("SELECT print_status AS s FROM orders WHERE id = ?", {id});
    return rows.empty() ? std::string() : rows.front().text("s");
  }

  // Lets the station take the ticket until it is printed or failed (at most a minute of the
  // day's time, in 10 ms steps while the printer's socket is served).
  void waitForStation(const OrderModel& ticket) {
    for (int step = 0; step < 6000; ++step) {
      const std::string status = printStatusOf(ticket.id);
      if (status == "printed" || status == "failed") return;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      clock_.advance(std::chrono::milliseconds(10));
    }
    throw StateError("The kitchen station did not finish " + ticket.id + ".");
  }

  void run() {
    at(11, 0);
    runTask(repo_->acceptRecordsNotice(4, kOwner.uid));
    runTask(repo_->cashIn(kDay, kOwner.name, kOwner.uid));
    if (printer_) startStation();

    // Table 4 on the terrace: two rounds, paid in cash with change.
    const auto pizza = tableOrder("order_t4_1", "T4", "Terrace", kSam, at(12, 10),
                                  {{"Margherita", "Pizza", 1, 10.0, {testing::selectedOption("Size", "Large", 2.0)}, "extra basil"},
                                   {"Lemonade", "Drinks", 2, 3.0}},
                                  "Allergy: nuts");
    auto table4 = runTask(repo_->attachOrder(pizza, visitOf("session_t4", "T4", at(12, 10))));
    at(12, 11);
    printTicket(pizza);
    const auto dessert = tableOrder("order_t4_2", "T4", "Terrace", kLee, at(12, 40),
                                    {{"Tiramisu", "Desserts", 1, 6.5, {}, "two spoons"}});
    table4 = runTask(repo_->attachOrder(dessert, table4));
    at(12, 41);
    printTicket(dessert);

    // Table 7: one order, a 10% discount, paid by card.
    const auto steak = tableOrder("order_t7_1", "T7", "Main Hall", kLee, at(12, 50),
                                  {{"Steak", "Mains", 1, 24.0, {testing::selectedOption("Cooking", "Medium", 0)}},
                                   {"Fries", "Sides", 1, 4.0}});
    const auto table7 = runTask(repo_->attachOrder(steak, visitOf("session_t7", "T7", at(12, 50))));
    at(12, 51);
    printTicket(steak);

    // Table 9: sent to the wrong table and voided; the empty visit is closed.
    const auto soup = tableOrder("order_t9_1", "T9", "Main Hall", kSam, at(13, 5), {{"Soup", "Starters", 1, 5.5}});
    runTask(repo_->attachOrder(soup, visitOf("session_t9", "T9", at(13, 5))));
    at(13, 7);
    runTask(repo_->voidOrderById("order_t9_1", kOwner.name, "Sent to the wrong table", kOwner.uid));
    runTask(repo_->closeSessionById("session_t9"));

    at(13, 30);
    settle(table4, "T4", "Terrace", kSam, PaymentMethod::cash, 4000);
    at(13, 45);
    settle(table7, "T7", "Main Hall", kLee, PaymentMethod::card, std::nullopt, 10);

    // A takeout paid by card at the counter, printed, then ready and collected.
    auto bag = tableOrder("order_to_1", "", "", kSam, at(14, 0),
                          {{"Burger", "Burgers", 2, 8.5, {testing::selectedOption("Extras", "Bacon", 1.0)}}}, "Ring on arrival");
    bag.tableId = "takeout";
    bag.takeoutType = TakeoutType::pickup;
    bag.customerName = " Nina ";
    bag.status = OrderStatus::paid;
    bag.fulfilment = Fulfilment::placed;
    bag.paymentMethod = PaymentMethod::card;
    bag.taxRate = 0.2;
    bag.bagCount = 1;
    bag.bagFee = 0.2;
    const auto ticket = runTask(repo_->writeTakeoutOrder(bag));
    at(14, 1);
    printTicket(ticket);
    at(14, 10);
    runTask(repo_->setTakeoutFulfilment(ticket, Fulfilment::ready));
    at(14, 20);
    runTask(repo_->setTakeoutFulfilment(ticket, Fulfilment::collected));

    at(15, 0);
    if (station_) {
      QCoro::waitFor(station_->stopAndFinish());
      station_.reset();
    }
    runTask(repo_->cashOut(kDay, kOwner.name, kOwner.uid));
  }

  // Saves the sheets of the days changed since the last export, then records the export.
  std::vector<QString> exportDay(const RunningEnvironment& running, const QString& documents) {
    const auto exported = runTask(repo_->exportRecords(false));
    std::vector<ExportFile> files;
    std::vector<QString> paths;
    for (const auto& sheet : exported.sheets) {
      const ExportFile file = sheet.exportFile(running);
      files.push_back(file);
      paths.push_back(documents + QLatin1Char('/') + file.relativeFolder + QLatin1Char('/') +
                      file.fileName);
    }
    saveExportFilesToDirectory(documents, files);
    runTask(repo_->recordExport(exported, kOwner.uid));
    return paths;
  }

 private:
  std::shared_ptr<LocalSalesRepository> repo_;
  std::shared_ptr<LedgerDatabase> db_;
  VirtualClock& clock_;
  std::optional<NetworkPrinter> printer_;
  QString preferencesPath_;
  std::shared_ptr<ProcessState> process_ = std::make_shared<ProcessState>();
  std::shared_ptr<AutoPrintService> station_;
};

int runScenario(const QString& folder, std::optional<NetworkPrinter> printer) {
  const QString base = QDir(folder).absolutePath();
  ScopedVirtualClock clock(Instant::fromMicrosSinceEpoch(kStartMicros));

  // The sales data folders are named only in a running environment, as the till runs; the run's
  // files stay in its folder.
  const auto process = std::make_shared<ProcessState>();
  process->part<RunningEnvironment>().enter(AppEnvironment::prod);
  const FolderRoots roots(base + QStringLiteral("/Documents"), base + QStringLiteral("/Application Support"));
  process->part<FolderRoots>() = roots;
  const RunningEnvironment running = process->part<RunningEnvironment>();
  const LedgerFileRecord record = ledgerFileFor(*process, kBusinessId, false);
  if (QFile::exists(record.path)) {
    std::cerr << "A sales file is already there: " << record.path.toStdString() << "\n";
    return 1;
  }
  const auto db = runTask(openLedgerFile(record.path, record.appVersion, kBusinessId, record.registerId,
                                         [](const QString& text) { std::cout << text.toStdString() << "\n"; }, false,
                                         deviceDocumentsSaver(process), running));
  auto repo = std::make_shared<LocalSalesRepository>(kBusinessId, false, LedgerFuture::of(db), LedgerFuture::of(db));
  std::vector<QString> sheets;
  {
    Day day(repo, db, *clock, std::move(printer), base + QStringLiteral("/device_preferences.json"));
    day.run();
    sheets = day.exportDay(running, roots.documents());
  }
  repo.reset();
  db->dispose();

  std::cout << "sales file: " << record.path.toStdString() << "\n";
  for (const auto& sheet : sheets) std::cout << "day sheet: " << sheet.toStdString() << "\n";
  return 0;
}

}  // namespace
}  // namespace quorvel::scenario

int main(int argc, char** argv) {
  // The sheet shows local times: the scenario's day is told in UTC wherever it runs.
  qputenv("TZ", "UTC");
  tzset();
  // Tickets are painted before they print: that needs the GUI side, with no screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  const QStringList arguments = application.arguments();
  std::optional<quorvel::scenario::NetworkPrinter> printer;
  bool usable = arguments.size() == 2;
  if (arguments.size() == 4 && arguments.at(2) == QLatin1String("--printer")) {
    const QString address = arguments.at(3);
    const qsizetype colon = address.lastIndexOf(QLatin1Char(':'));
    bool portOk = false;
    const int port = colon > 0 ? address.mid(colon + 1).toInt(&portOk) : 0;
    usable = portOk && port >= 1 && port <= 65535;
    if (usable) printer = quorvel::scenario::NetworkPrinter{address.left(colon).toStdString(), port};
  }
  if (!usable) {
    std::cerr << "usage: quorvel_ledger_scenario <folder> [--printer HOST:PORT]\n";
    return 2;
  }
  try {
    return quorvel::scenario::runScenario(arguments.at(1), std::move(printer));
  } catch (const std::exception& error) {
    std::cerr << "scenario failed: " << error.what() << "\n";
    return 1;
  }
}
