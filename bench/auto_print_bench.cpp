// The kitchen road's own cost: from a table order's commit until the sales file records its
// ticket printed (2 copies to a loopback network printer, through the auto-print service),
// against a floor measured in the same run, interleaved: the live list's 40 ms debounce waited
// out, then the same claim, copy and completion writes run directly on another sales file. What
// is left between them is the service's own work: painting the ticket, the ESC/POS stream and the
// socket (target: at most 1.50x).

#include "interleaved.h"

#include "core/data/sales/ledger_future.h"
#include "core/data/sales/local_sales_repository.h"
#include "core/ledger/ledger_database.h"
#include "core/platform/clock.h"
#include "core/platform/device_preferences.h"
#include "core/providers/process_state.h"
#include "features/printing/services/auto_print_service.h"
#include "support/order_fixtures.h"
#include "support/sale_fixtures.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <string>

using namespace quorvel;

namespace {

constexpr const char* kDevice = "till_kitchen";

struct SalesFile {
  std::shared_ptr<LedgerDatabase> db;
  std::shared_ptr<LocalSalesRepository> repo;

  SalesFile(const QString& path) {
    db = std::shared_ptr<LedgerDatabase>(LedgerDatabase::open(path, "1.0.0", "biz_bench", "reg_1", false));
    repo = std::make_shared<LocalSalesRepository>("biz_bench", false, LedgerFuture::of(db), LedgerFuture::of(db));
    QCoro::waitFor(repo->cashIn("2025-03-08", "Ann", "uid_ann"));
  }
  ~SalesFile() {
    repo.reset();
    db->dispose();
  }
  std::string printStatus(const std::string& id) {
    const auto rows = db->select("SELECT print_status AS s FROM orders WHERE id = ?", {id});
    return rows.empty() ? std::string() : rows.front().text("s");
  }
};

// Reads and drops whatever it is sent, as a receipt printer would.
class LoopbackPrinter : public QObject {
 public:
  LoopbackPrinter() {
    server.listen(QHostAddress::LocalHost);
    QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* peer = server.nextPendingConnection())
        QObject::connect(peer, &QTcpSocket::readyRead, this, [this, peer] { received += peer->readAll().size(); });
    });
  }
  QTcpServer server;
  qint64 received = 0;
};

int serial = 0;

// A new table order on its own table, committed.
OrderModel sendOrder(SalesFile& file) {
  const std::string id = "order_" + std::to_string(++serial);
  const Instant now = Clock::current().now();
  OrderModel order = testing::submittedTableOrder(id, "T" + std::to_string(serial), now, "uid_ann", "Ann",
                                                  {{"Soup", "Starters", 2, 4.5}, {"Fish", "Mains", 1, 12.0}});
  QCoro::waitFor(file.repo->attachOrder(order, testing::newVisit("session_" + id, "table_" + id, now)));
  return order;
}

void turnFor(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  QTemporaryDir dir;
  SalesFile kitchen(dir.filePath("kitchen.sqlite"));
  SalesFile floor(dir.filePath("floor.sqlite"));
  LoopbackPrinter printer;

  PrintStationSettings station;
  station.deviceId = kDevice;
  station.enabled = true;
  station.isThermalNetwork = true;
  station.printerAddress = "127.0.0.1";
  station.printerPort = printer.server.serverPort();
  station.printCopyCount = 2;
  BusinessSettings settings;
  settings.currencyCode = "GBP";
  settings.currencySymbol = "\u00A3";
  settings.taxRate = 0.2;
  auto service = AutoPrintService::create(kitchen.repo, station, settings, "Bench Kitchen", ReceiptLayoutSettings{},
                                          std::make_shared<DevicePreferences>(dir.filePath("prefs.json")),
                                          std::make_shared<ProcessState>());
  service->start();

  const bench::Side floorSide{"40 ms wait + claim, 2 copies, complete", [&floor] {
                                const OrderModel order = sendOrder(floor);
                                turnFor(40);
                                const auto claimed =
                                    QCoro::waitFor(floor.repo->claimPrintJob(order, kDevice, std::chrono::seconds(60)));
                                QCoro::waitFor(floor.repo->recordPrintCopies(*claimed, 1, kDevice));
                                QCoro::waitFor(floor.repo->recordPrintCopies(*claimed, 2, kDevice));
                                QCoro::waitFor(floor.repo->completePrintJob(*claimed, kDevice));
                              }, {}};
  const bench::Side kitchenSide{"commit until recorded printed (auto-print)", [&kitchen] {
                                  const OrderModel order = sendOrder(kitchen);
                                  QElapsedTimer timer;
                                  timer.start();
                                  while (kitchen.printStatus(order.id) != "printed" && timer.elapsed() < 30'000)
                                    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
                                }, {}};
  bench::interleave("Auto-print: a sent order until its ticket is recorded printed", floorSide, kitchenSide, 8, 3,
                    1.5);
  std::printf("  printer received %lld bytes\n", static_cast<long long>(printer.received));
  QCoro::waitFor(service->stopAndFinish());
  return bench::exitCode();
}
