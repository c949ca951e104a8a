// A restaurant's night, from an empty machine to a saved day sheet, through the windows of two
// tills on a quorvel-cloud: the owner registers and sets the restaurant up, a member of staff
// joins on a second till and is approved, then the owner's till serves the night (kitchen
// tickets on a loopback printer that goes away and comes back, a void, a table paid in cash, a
// takeout paid by card), cashes out and saves the day; started again it keeps the day. After the
// story the sales file's chain, the day sheet and the printer's jobs are checked from outside.
#include "cloud_story_support.h"
#include "sales_records.h"
#include "service_steps.h"
#include "setup_steps.h"
#include "story_support.h"
#include "till_process.h"

#include "support/ledger_chain.h"
#include "support/loopback_printer.h"

#include <gtest/gtest.h>

#include <set>

namespace quorvel::e2e {
namespace {

constexpr const char* kStaffEmail = "sam@harbour.test";
constexpr const char* kStaffPassword = "staple-battery";

using NightStory = CloudStory;

TEST_F(NightStory, FromAnEmptyMachineToASavedDaySheet) {
  cloudserver::ServerProcess server;
  const quint16 port = startServer(server);
  ASSERT_NE(port, 0);
  testing::LoopbackRecorder kitchen;
  ASSERT_TRUE(kitchen.listening);
  const QString ownerFolder = tills.filePath(QStringLiteral("owner"));

  {
    TillProcess owner(QStringLiteral("owner"), ownerFolder, cloudArguments(port));
    // 1. The owner registers and reaches the dashboard.
    registerAndOpen(owner);

    // 2. The restaurant is set up.
    addRoomWithTables(owner, QStringLiteral("Main Room"), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                                           QStringLiteral("4")});
    addDishWithChoice(owner);
    addKitchenPrinter(owner, kitchen);

    // 3. A member of staff joins on a second till and is approved.
    {
      const Invite invite = inviteStaff(owner, QStringLiteral("Sam"), QString::fromUtf8(kStaffEmail));
      TillProcess staff(QStringLiteral("staff"), tills.filePath(QStringLiteral("staff")), cloudArguments(port));
      joinWithInvite(staff, invite, QString::fromUtf8(kStaffPassword));
      ASSERT_TRUE(verificationMailSent(kStaffEmail, 20000)) << "the staff member's verification mail never came";
      confirmAddress(kStaffEmail);
      approveAndOpenNewDevice(owner, staff, QStringLiteral("Sam"), QString::fromUtf8(kStaffEmail),
                              QString::fromUtf8(kStaffPassword));
      staff.quit();
      EXPECT_TRUE(staff.warnings().isEmpty());
    }

    // 4. Cash in; two orders on table 1, the second voided.
    cashIn(owner);
    const int testPage = int(kitchen.printedJobs().size());
    sendTableOrder(owner, QStringLiteral("1"), {{QStringLiteral("Fish Pie"), QStringLiteral("Chips")}},
                   QStringLiteral("No peas, one child's plate"));
    waitForPrintJobs(kitchen, testPage + 1);
    {
      const auto bands = rasterBands(kitchen.printedJobs().back());
      ASSERT_FALSE(bands.empty()) << "the kitchen ticket holds no raster image";
      for (const RasterBand& band : bands) EXPECT_EQ(band.widthDots, 576);
    }
    sendTableOrder(owner, QStringLiteral("1"), {{QStringLiteral("Fish Pie"), QStringLiteral("Salad")}}, {});
    waitForPrintJobs(kitchen, testPage + 2);
    voidNewestOrder(owner, QStringLiteral("1"), QStringLiteral("Sent to the wrong table"));

    // 5. The printer goes away: the next ticket waits in the print queue until it is back.
    kitchen.goAway();
    const qsizetype beforeAway = kitchen.printedJobs().size();
    sendTableOrder(owner, QStringLiteral("1"), {{QStringLiteral("Fish Pie"), QStringLiteral("Chips")}}, {});
    seeTicketHeldInPrintQueue(owner);
    EXPECT_EQ(kitchen.printedJobs().size(), beforeAway) << "a ticket printed while the printer was away";
    ASSERT_TRUE(kitchen.comeBack()) << "the printer's port could not be taken again";
    retryHeldTicket(owner);
    waitForPrintJobs(kitchen, int(beforeAway) + 1);

    // 6. Table 1 pays in cash with change; a takeout is paid by card and collected.
    payTableInCash(owner, QStringLiteral("1"), QStringLiteral("40"), QStringLiteral("\u00A310.00"));
    takeoutPaidByCard(owner, QStringLiteral("Nina"), {{QStringLiteral("Fish Pie"), QStringLiteral("Chips")}});

    // 7. Closing job, Cash Out, the day's records and takings.
    cashOutWithClosingJob(owner, QStringLiteral("Drain the fryer"));
    exportRecordsAndSeeTakings(owner, QStringLiteral("\u00A345.00"));
    owner.quit();
    EXPECT_TRUE(owner.warnings().isEmpty());
  }

  // 8. Started again on the same folders: the day stays cashed out, History shows every order.
  {
    TillProcess again(QStringLiteral("restart"), ownerFolder, cloudArguments(port));
    again.step(QStringLiteral("the dashboard after a restart"));
    again.see(QStringLiteral("Today's Sales"), 60000);
    again.see(QStringLiteral("No business day open"));
    again.shot(QStringLiteral("dashboard"));
    seeHistory(again, {QStringLiteral("Nina")});
    again.quit();
    EXPECT_TRUE(again.warnings().isEmpty());
  }

  // The sales file's chain is whole.
  const auto events = testing::ledgerEvents(salesFileOf(ownerFolder));
  for (const std::string& fault : testing::ledgerChainFaults(events)) ADD_FAILURE() << "sales file: " << fault;
  for (const auto& e : events) std::cout << e.seq << " " << e.kind << "\n";

  // The day sheet.
  const QStringList sheets = daySheetsOf(ownerFolder);
  ASSERT_EQ(sheets.size(), 1) << sheets.join(QStringLiteral(", ")).toStdString();
  for (const SheetRow& row : readDaySheet(sheets.front()))
    std::cout << row.value("seq").toStdString() << " " << row.value("type").toStdString() << " "
              << row.value("item").toStdString() << " " << row.value("line_total").toStdString() << " "
              << row.value("total").toStdString() << "\n";

  // Every ticket printed once.
  const QList<QByteArray> jobs = kitchen.printedJobs();
  std::set<QByteArray> distinct(jobs.begin(), jobs.end());
  EXPECT_EQ(distinct.size(), std::size_t(jobs.size())) << "a print job was sent twice";
  std::cout << "jobs " << jobs.size() << "\n";
}

}  // namespace
}  // namespace quorvel::e2e
