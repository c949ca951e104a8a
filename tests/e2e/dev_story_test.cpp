#include "service_steps.h"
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
  QTemporaryDir folder;
  testing::LoopbackRecorder kitchen;
  const QString tillFolder = folder.filePath(QStringLiteral("till"));
  {
    TillProcess till(QStringLiteral("owner"), tillFolder);
    registerOwner(till, QStringLiteral("olivia@harbour.test"));
    confirmFromMailFolder(till);
    openTheRestaurant(till);
    addKitchenPrinter(till, kitchen);
    cashIn(till);
    cashOutWithClosingJob(till, QStringLiteral("Drain the fryer"));
    exportRecordsAndSeeTakings(till, QStringLiteral("\u00A30.00"));
    till.quit();
  }
  const auto events = testing::ledgerEvents(salesFileOf(tillFolder));
  for (const auto& fault : testing::ledgerChainFaults(events)) ADD_FAILURE() << fault;
  for (const auto& e : events) std::cout << e.seq << " " << e.kind << "\n";
  for (const auto& sheet : daySheetsOf(tillFolder)) {
    std::cout << sheet.toStdString() << "\n";
    for (const auto& row : readDaySheet(sheet)) std::cout << row.value("type").toStdString() << "\n";
  }
}

}  // namespace
}  // namespace quorvel::e2e
