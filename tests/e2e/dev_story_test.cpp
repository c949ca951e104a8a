/*
 * Runs one till through a short day without a cloud server: set up, orders, a printer outage, a
 * void, payments and cash out. Then it reads the sales file and day sheets the till left in its
 * folder. Failed steps and faults in the ledger chain fail the test; the events, job count and
 * sheet rows are only printed for reading.
 */
#include "service_steps.h"
#include "setup_steps.h"
#include "sales_records.h"
#include "story_support.h"
#include "till_process.h"

#include "support/ledger_chain.h"
#include "support/loopback_printer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorvel::e2e {
namespace {

TEST(DevStory, MenuFree) {
  // Declared outside the till's block, so the folder outlives the process and its files can be
  // read afterwards.
  QTemporaryDir folder;
  testing::LoopbackRecorder kitchen;
  const QString tillFolder = folder.filePath(QStringLiteral("till"));
  {
    TillProcess till(QStringLiteral("owner"), tillFolder);
    registerOwner(till, QStringLiteral("olivia@harbour.test"));
    confirmFromMailFolder(till);
    openTheRestaurant(till);
    addRoomWithTables(till, QStringLiteral("Main Room"), {QStringLiteral("1"), QStringLiteral("2")});
    DishWithChoice plain;
    plain.choice.clear();
    addDishWithChoice(till, plain);
    addKitchenPrinter(till, kitchen);
    cashIn(till);
    sendTableOrder(till, QStringLiteral("1"), {{QStringLiteral("Fish Pie"), {}}},
                   QStringLiteral("No peas, one child's plate"));
    // Counts are totals since the printer started listening: the printer's test page and the first
    // ticket make 2.
    waitForPrintJobs(kitchen, 2);
    sendTableOrder(till, QStringLiteral("1"), {{QStringLiteral("Fish Pie"), {}}}, {});
    waitForPrintJobs(kitchen, 3);
    voidNewestOrder(till, QStringLiteral("1"), QStringLiteral("Sent to the wrong table"));
    // The printer leaves before the order is sent, so its ticket has to be held. The total stays
    // at 3 until the retry makes it 4.
    kitchen.goAway();
    sendTableOrder(till, QStringLiteral("1"), {{QStringLiteral("Fish Pie"), {}}}, {});
    seeTicketHeldInPrintQueue(till);
    kitchen.comeBack();
    retryHeldTicket(till);
    waitForPrintJobs(kitchen, 4);
    // Three orders less the voided one leave two to pay: 40.00 less 10.00 change is 30.00, or
    // 15.00 each. The takeout of one more brings the takings to 45.00.
    payTableInCash(till, QStringLiteral("1"), QStringLiteral("40"), QStringLiteral("\u00A310.00"));
    takeoutPaidByCard(till, QStringLiteral("Nina"), {{QStringLiteral("Fish Pie"), {}}});
    cashOutWithClosingJob(till, QStringLiteral("Drain the fryer"));
    exportRecordsAndSeeTakings(till, QStringLiteral("\u00A345.00"));
    till.quit();
  }
  const auto events = testing::ledgerEvents(salesFileOf(tillFolder));
  for (const auto& fault : testing::ledgerChainFaults(events)) ADD_FAILURE() << fault;
  for (const auto& e : events) std::cout << e.seq << " " << e.kind << "\n";
  std::cout << "jobs " << kitchen.printedJobs().size() << "\n";
  for (const auto& sheet : daySheetsOf(tillFolder)) {
    std::cout << sheet.toStdString() << "\n";
    for (const auto& row : readDaySheet(sheet)) std::cout << row.value("type").toStdString() << " " << row.value("item").toStdString() << " " << row.value("line_total").toStdString() << " " << row.value("total").toStdString() << "\n";
  }
}

}  // namespace
}  // namespace quorvel::e2e
