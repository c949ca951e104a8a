// Runs the scenario program on a fresh folder and reads what it left as an outside auditor
// would: the sales file opened read-only, its chain recomputed, the day sheet compared byte for
// byte, the records notice and the export read from the chain.
#include "core/ledger/ledger_event_hash.h"
#include "core/platform/sqlite_database.h"
#include "support/ledger_chain.h"

#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace quorvel::testing {
namespace {

struct ScenarioRun {
  int exitCode = -1;
  QString output;
  QString errors;
};

ScenarioRun runScenario(const QStringList& arguments) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Paris"));  // the program tells its day in UTC
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(QUORVEL_LEDGER_SCENARIO), arguments);
  EXPECT_TRUE(process.waitForFinished(120'000));
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

using Event = LedgerEvent;

std::vector<Event> eventsOf(SqliteDatabase& db) { return ledgerEvents(db); }

const char* const kExpectedSheet =
    "\xEF\xBB\xBF"
    "seq,date,time,type,reference,status,table,room,customer_name,category,item,options,quantity,unit_price,"
    "line_total,item_count,subtotal,discount_percent,discount,taxable_amount,tax_rate_percent,tax,delivery_fee,"
    "bag_count,bag_fee,total,payment_method,cash_received,change_given,paid_by,taken_by,note,void_reason,voided_by,"
    "voided_at\n"
    "3,2025-03-08,2025-03-08 11:00 AM,Cash in,,,,,,,,,,,,,,,,,,,,,,,,,,,Olivia,,,,\n"
    "7,2025-03-08,2025-03-08 1:05 PM,Dine-in order,order_t9_1,voided,T9,Main Hall,,,,,,,,1,5.50,0,0.00,5.50,,0.00,"
    "0.00,0,0.00,5.50,,,,,Sam,,Sent to the wrong table,Olivia,2025-03-08 1:07 PM\n"
    "7,2025-03-08,,Item,order_t9_1,voided,,,,Starters,Soup,,1,5.50,5.50,,,,,,,,,,,,,,,,,,,,\n"
    "9,2025-03-08,2025-03-08 1:30 PM,Dine-in bill,bill_session_t4,paid,T4,Terrace,,,,,,,,4,24.50,0,0.00,24.50,20,"
    "4.90,0.00,0,0.00,29.40,cash,40.00,10.60,Sam,Sam; Lee,,,,\n"
    "9,2025-03-08,,Item,bill_session_t4,paid,,,,Pizza,Margherita,Size: Large (+2.00),1,12.00,12.00,,,,,,,,,,,,,,,,,"
    "extra basil,,,\n"
    "9,2025-03-08,,Item,bill_session_t4,paid,,,,Drinks,Lemonade,,2,3.00,6.00,,,,,,,,,,,,,,,,,,,,\n"
    "9,2025-03-08,,Item,bill_session_t4,paid,,,,Desserts,Tiramisu,,1,6.50,6.50,,,,,,,,,,,,,,,,,two spoons,,,\n"
    "10,2025-03-08,2025-03-08 1:45 PM,Dine-in bill,bill_session_t7,paid,T7,Main Hall,,,,,,,,2,28.00,10,2.80,25.20,20,"
    "5.04,0.00,0,0.00,30.24,card,,,Lee,Lee,,,,\n"
    "10,2025-03-08,,Item,bill_session_t7,paid,,,,Mains,Steak,Cooking: Medium,1,24.00,24.00,,,,,,,,,,,,,,,,,,,,\n"
    "10,2025-03-08,,Item,bill_session_t7,paid,,,,Sides,Fries,,1,4.00,4.00,,,,,,,,,,,,,,,,,,,,\n"
    "11,2025-03-08,2025-03-08 2:00 PM,Takeout (pickup),order_to_1,paid,,,Nina,,,,,,,2,19.00,0,0.00,19.00,20,3.80,"
    "0.00,1,0.20,23.00,card,,,Sam,Sam,Ring on arrival,,,\n"
    "11,2025-03-08,,Item,order_to_1,paid,,,,Burgers,Burger,Extras: Bacon (+1.00),2,9.50,19.00,,,,,,,,,,,,,,,,,,,,\n"
    "12,2025-03-08,2025-03-08 3:00 PM,Cash out,,,,,,,,,,,,,,,,,,,,,,,,,,,Olivia,,,,\n";

TEST(LedgerScenario, ADayOnTheTillLeavesASoundChainItsSheetAndTheAcceptedNotice) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const ScenarioRun run = runScenario({folder.path()});
  ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();

  const QString salesFile = folder.filePath(QStringLiteral("Application Support/quorvel/biz_scenario/ledger.sqlite"));
  ASSERT_TRUE(QFile::exists(salesFile));
  EXPECT_TRUE(run.output.contains(QStringLiteral("sales file: ") + salesFile)) << run.output.toStdString();
  auto db = SqliteDatabase::open(salesFile, SqliteOpenMode::ReadOnly);
  const auto events = eventsOf(db);

  // The chain: gapless, each row hashing its own fields and its predecessor's hash, payloads canonical.
  for (const std::string& fault : ledgerChainFaults(events)) ADD_FAILURE() << fault;
  std::vector<std::string> kinds;
  for (const Event& e : events) kinds.push_back(e.kind);
  EXPECT_EQ(kinds, (std::vector<std::string>{"genesis", "acceptance", "day_cashed_in", "order_submitted",
                                             "order_submitted", "order_submitted", "order_submitted", "order_voided",
                                             "bill_paid", "bill_paid", "takeout_paid", "day_cashed_out", "export"}));
  ASSERT_FALSE(events.empty());
  // The check itself notices a changed fact and a removed one.
  {
    auto changed = events;
    changed[3].payload = changed[4].payload;
    EXPECT_FALSE(ledgerChainFaults(changed).empty());
    auto removed = events;
    removed.erase(removed.begin() + 5);
    EXPECT_FALSE(ledgerChainFaults(removed).empty());
  }

  // The sheet, named by the chain id, byte for byte.
  const std::string chainId = ledgerChainId(events.front().hash);
  const QString sheetPath = folder.filePath(QStringLiteral("Documents/Quorvel Sales Data/2025/03 March/2025-03-08-sales-") +
                                            QString::fromStdString(chainId) + QStringLiteral(".csv"));
  QFile sheet(sheetPath);
  ASSERT_TRUE(sheet.open(QIODevice::ReadOnly)) << sheetPath.toStdString();
  EXPECT_EQ(sheet.readAll().toStdString(), kExpectedSheet);
  EXPECT_TRUE(run.output.contains(QStringLiteral("day sheet: ") + sheetPath)) << run.output.toStdString();

  // The notice was accepted by the owner, and the export names the day as of the cash out.
  const auto& acceptance = events[1];
  EXPECT_EQ(acceptance.actorUid, "uid_olivia");
  EXPECT_EQ(nlohmann::json::parse(acceptance.payload), nlohmann::json::parse(R"({"noticeVersion":4,"uid":"uid_olivia"})"));
  auto notice = db.prepare(
      "SELECT 1 FROM fiscal_events WHERE kind = 'acceptance' AND CASE WHEN json_valid(payload) THEN "
      "json_extract(payload, '$.noticeVersion') END >= 4 LIMIT 1");
  EXPECT_TRUE(notice.step());
  const auto& exported = events.back();
  EXPECT_EQ(exported.refId, "biz_scenario");
  EXPECT_EQ(nlohmann::json::parse(exported.payload),
            nlohmann::json::parse(R"({"days":["2025-03-08"],"eventCount":12})"));

  // The kitchen printed every ticket but the voided one, and the takeout was collected.
  auto tickets = db.prepare(
      "SELECT id, print_status, print_copies_done, print_completed_by, fulfilment FROM orders ORDER BY submit_seq");
  std::vector<std::string> printed;
  while (tickets.step()) {
    printed.push_back(tickets.columnText(0) + " " + tickets.columnText(1) + " " +
                      std::to_string(tickets.columnInt64(2)) + " " + tickets.columnText(3) + " " +
                      tickets.columnText(4));
  }
  EXPECT_EQ(printed, (std::vector<std::string>{"order_t4_1 printed 2 device_5f3a9c ",
                                               "order_t4_2 printed 2 device_5f3a9c ",
                                               "order_t7_1 printed 2 device_5f3a9c ", "order_t9_1 cancelled 0  ",
                                               "order_to_1 printed 2 device_5f3a9c collected"}));

  // A second run never writes over a day already there.
  const ScenarioRun again = runScenario({folder.path()});
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_TRUE(again.errors.contains(QStringLiteral("A sales file is already there"))) << again.errors.toStdString();
  EXPECT_EQ(eventsOf(db).size(), events.size());
}

// With a printer named where nothing listens, every ticket of the day ends failed with the
// printer's text through the real auto-print service; none is left pending or printing.
TEST(LedgerScenario, WithNoPrinterListeningEveryTicketEndsFailed) {
  quint16 closedPort = 0;
  {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    closedPort = probe.serverPort();
  }
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const ScenarioRun run =
      runScenario({folder.path(), QStringLiteral("--printer"), QStringLiteral("127.0.0.1:%1").arg(closedPort)});
  ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
  auto db = SqliteDatabase::open(folder.filePath(QStringLiteral("Application Support/quorvel/biz_scenario/ledger.sqlite")),
                                 SqliteOpenMode::ReadOnly);
  auto statement = db.prepare("SELECT id, print_status, print_error FROM orders ORDER BY id");
  int failed = 0;
  while (statement.step()) {
    const std::string id = statement.columnText(0);
    const std::string status = statement.columnText(1);
    EXPECT_NE(status, "pending") << id;
    EXPECT_NE(status, "printing") << id;
    if (status == "failed") {
      ++failed;
      EXPECT_EQ(statement.columnText(2), "Couldn't connect to the printer. Check that it is on and connected.") << id;
    }
  }
  EXPECT_EQ(failed, 4);  // the voided ticket was never printed
}

TEST(LedgerScenario, RefusesAPrinterWithoutAPort) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  EXPECT_EQ(runScenario({folder.path(), QStringLiteral("--printer"), QStringLiteral("127.0.0.1")}).exitCode, 2);
}

}  // namespace
}  // namespace quorvel::testing
