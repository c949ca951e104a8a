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

#include "core/ledger/ledger_file.h"
#include "core/platform/sqlite_database.h"

#include <QDir>
#include <QFileInfo>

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
  // The menu the owner imports: a printed page in the till's own folder, where its file dialog opens.
  const QString menuPdf = writeHarbourMenuPdf(ownerFolder);
  ASSERT_FALSE(menuPdf.isEmpty());

  {
    TillProcess owner(QStringLiteral("owner"), ownerFolder, cloudArguments(port));
    // 1. The owner registers and reaches the dashboard.
    registerAndOpen(owner);

    // 2. The restaurant is set up.
    addRoomWithTables(owner, QStringLiteral("Main Room"), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                                           QStringLiteral("4")});
    setTax(owner, QStringLiteral("10"));
    importMenuPdf(owner, menuPdf,
                  {QStringLiteral("Beer Battered Cod"), QStringLiteral("\u00A315.00"), QStringLiteral("Battered Cod"),
                   QStringLiteral("15.50")},
                  QStringLiteral("Imported 5 menu items and 3 categories."));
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
    voidNewestOrder(owner, QStringLiteral("1"), QStringLiteral("Sent to the wrong table, it's re-entered"));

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
    payTableInCash(owner, QStringLiteral("1"), QStringLiteral("40"), QStringLiteral("\u00A312.50"));
    takeoutPaidByCard(owner, QStringLiteral("Nina"), {{QStringLiteral("Battered Cod"), {}}});

    // 7. Closing job, Cash Out, the day's records and takings.
    cashOut(owner, QStringLiteral("Drain the fryer"));
    exportRecordsAndSeeTakings(owner, QStringLiteral("\u00A344.55"));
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
    seeHistory(again, {QStringLiteral("All (4)"), QStringLiteral("Nina"),
                       QStringLiteral("Voided by Olivia \u00B7 Sent to the wrong table, it's re-entered")});
    again.quit();
    EXPECT_TRUE(again.warnings().isEmpty());
  }

  // The sales file's chain is whole and holds the night's facts in order.
  const QString salesFile = salesFileOf(ownerFolder);
  // The app's own check before it writes into a sales file passes, for this restaurant.
  EXPECT_NO_THROW(checkLedgerFileAt(salesFile, QFileInfo(salesFile).dir().dirName().toStdString(), false));
  const auto events = testing::ledgerEvents(salesFile);
  for (const std::string& fault : testing::ledgerChainFaults(events)) ADD_FAILURE() << "sales file: " << fault;
  std::vector<std::string> kinds;
  for (const auto& event : events) kinds.push_back(event.kind);
  EXPECT_EQ(kinds, (std::vector<std::string>{"genesis", "acceptance", "day_cashed_in", "order_submitted",
                                             "order_submitted", "order_voided", "order_submitted", "bill_paid",
                                             "takeout_paid", "day_cashed_out", "export", "export"}));

  // Every order's ticket printed, once, with the station's two copies.
  {
    auto db = SqliteDatabase::open(salesFile, SqliteOpenMode::ReadOnly);
    auto tickets = db.prepare("SELECT id, print_status, print_copies_done FROM orders ORDER BY submit_seq");
    int orders = 0;
    while (tickets.step()) {
      ++orders;
      EXPECT_EQ(tickets.columnText(1), "printed") << tickets.columnText(0);
      EXPECT_EQ(tickets.columnInt64(2), 2) << tickets.columnText(0);
    }
    EXPECT_EQ(orders, 4);
  }
  // On the printer: the test page, four kitchen tickets (one of them after the printer came
  // back) and the table's bill; none twice, each an 80 mm raster.
  const QList<QByteArray> jobs = kitchen.printedJobs();
  EXPECT_EQ(jobs.size(), 6);
  EXPECT_EQ(std::set<QByteArray>(jobs.begin(), jobs.end()).size(), std::size_t(jobs.size())) << "a job printed twice";
  for (qsizetype job = 0; job < jobs.size(); ++job) {
    const auto bands = rasterBands(jobs.at(job));
    EXPECT_FALSE(bands.empty()) << "print job " << job << " holds no raster image";
    for (const RasterBand& band : bands) EXPECT_EQ(band.widthDots, 576) << "print job " << job;
  }

  // The day sheet: one row per sold line under its bill, the figures adding up.
  const QStringList sheets = daySheetsOf(ownerFolder);
  ASSERT_EQ(sheets.size(), 1) << sheets.join(QStringLiteral(", ")).toStdString();
  const std::vector<SheetRow> rows = readDaySheet(sheets.front());
  std::vector<std::string> shape;
  for (const SheetRow& row : rows)
    shape.push_back((row.value("type") + QLatin1Char(' ') + row.value("status") + QLatin1Char(' ') +
                     row.value("item") + QLatin1Char(' ') + row.value("options") + QLatin1Char(' ') +
                     row.value("line_total") + row.value("total"))
                        .toStdString());
  EXPECT_EQ(shape, (std::vector<std::string>{"Cash in    ",
                                             "Dine-in order voided   13.50",
                                             "Item voided Fish Pie Side: Salad (+1.00) 13.50",
                                             "Dine-in bill paid   27.50",
                                             "Item paid Fish Pie Side: Chips 12.50",
                                             "Item paid Fish Pie Side: Chips 12.50",
                                             "Takeout (pickup) paid   17.05",
                                             "Item paid Battered Cod  15.50",
                                             "Cash out    "}));
  const auto pence = [](const QString& figure) { return figure.isEmpty() ? 0 : sheetPence(figure); };
  long long billed = 0;
  long long sold = 0;
  for (const SheetRow& row : rows) {
    if (row.value("status") != QStringLiteral("paid")) continue;
    if (row.value("type") == QStringLiteral("Item")) {
      EXPECT_EQ(pence(row.value("line_total")),
                pence(row.value("unit_price")) * row.value("quantity").toLongLong());
      sold += pence(row.value("line_total"));
    } else {
      EXPECT_EQ(pence(row.value("total")), pence(row.value("taxable_amount")) + pence(row.value("tax")) +
                                                   pence(row.value("delivery_fee")) + pence(row.value("bag_fee")));
      billed += pence(row.value("subtotal"));
    }
  }
  EXPECT_EQ(sold, 4050);
  EXPECT_EQ(billed, sold);
  for (const SheetRow& row : rows) {
    if (row.value("type") == QStringLiteral("Dine-in bill")) {
      EXPECT_EQ(row.value("payment_method"), QStringLiteral("cash"));
      EXPECT_EQ(row.value("cash_received"), QStringLiteral("40.00"));
      EXPECT_EQ(row.value("change_given"), QStringLiteral("12.50"));
      EXPECT_EQ(row.value("table"), QStringLiteral("1"));
    }
    if (row.value("type") == QStringLiteral("Dine-in order")) {
      EXPECT_EQ(row.value("void_reason"), QStringLiteral("Sent to the wrong table, it's re-entered"));
      EXPECT_EQ(row.value("voided_by"), QStringLiteral("Olivia"));
    }
    if (row.value("type").startsWith(QStringLiteral("Takeout"))) {
      EXPECT_EQ(row.value("payment_method"), QStringLiteral("card"));
    }
  }
}

}  // namespace
}  // namespace quorvel::e2e
