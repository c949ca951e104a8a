#pragma once

// A night's service on the owner's till, through its window: the kitchen printer, cash in,
// table orders and their tickets, a void, the print queue while the printer is away, paying a
// table in cash, a takeout paid by card, the closing job, Cash Out, the records and End of Day.
// Each step names itself for failures, takes screenshots where it matters and ends on a screen
// a person would leave it on (named in each).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace quorvel::testing {
class LoopbackRecorder;
}

namespace quorvel::e2e {

class TillProcess;

// Settings > Printers: adds `printer` as this device's 80 mm network printer named "Kitchen",
// printing new orders with their kitchen tickets, and prints its test page, which must arrive as
// 576-dot raster images. Ends back on Settings.
void addKitchenPrinter(TillProcess& till, testing::LoopbackRecorder& printer);

// The dashboard's Cash In, confirmed. Ends on the dashboard.
void cashIn(TillProcess& till);

// One dish of an order; `answer` picks one answer of its choice card when not empty.
struct OrderedDish {
  QString name;
  QString answer;
};

// Tables > `table` > Order: the dishes, the order's note, Confirm Order; waits for the toast.
// Ends on the ordering screen.
void sendTableOrder(TillProcess& till, const QString& table, const QList<OrderedDish>& dishes, const QString& note);

// Tables > `table`: voids the newest sent order that still offers Void, giving `reason`. Ends on
// the Tables screen.
void voidNewestOrder(TillProcess& till, const QString& table, const QString& reason);

// Tables > `table` > Take Payment in cash with `received` typed; checks the change shown is
// `change` before completing. Ends on the Tables screen with the table available again.
void payTableInCash(TillProcess& till, const QString& table, const QString& received, const QString& change);

// Orders > Takeout for `customer`, the dishes, paid by card; then Takeout: Mark Ready and Mark
// Collected. Ends on the Takeout screen.
void takeoutPaidByCard(TillProcess& till, const QString& customer, const QList<OrderedDish>& dishes);

// The bell shows the ticket that did not print; its alert opens the print queue. Ends on the
// print queue.
void seeTicketHeldInPrintQueue(TillProcess& till);

// In the print queue: Retry Print on the failed ticket. Ends on the print queue.
void retryHeldTicket(TillProcess& till);

// End of Day > Cash Out: with a `closingJob`, adds it to the checklist and ticks it; cashes out
// and closes the result. Ends on the dashboard with no business day open.
void cashOut(TillProcess& till, const QString& closingJob = {});

// End of Day: the saved sheets are listed, Export Records writes them all again, and the last
// cash out's takings show `total`. Ends on End of Day.
void exportRecordsAndSeeTakings(TillProcess& till, const QString& total);

// History: every text of `shown` is listed for the day of the service. Ends on History.
void seeHistory(TillProcess& till, const QStringList& shown);

// Waits for `printer` to hold `jobs` print jobs that stopped coming in; throws StoryFailure
// naming what arrived when it does not within `ms`.
void waitForPrintJobs(const testing::LoopbackRecorder& printer, int jobs, int ms = 30000);

}  // namespace quorvel::e2e
