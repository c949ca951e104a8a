/*
 * Plays a restaurant's service by tapping and typing in the till's window and checking the texts
 * that follow. The functions keep no state of their own: what links them is the screen the till is
 * on and its business day, so each relies on where the one before it stopped. Cash in opens the
 * day that cash out closes, and the print queue must be open before a held ticket is retried.
 * openTable and addDishes are the shared ways into a table and an order. Amounts and print jobs
 * are compared with the caller's values, and a mismatch throws StoryFailure.
 */
#include "service_steps.h"

#include "story_support.h"
#include "till_process.h"

#include "support/loopback_printer.h"

#include <QDeadlineTimer>

namespace quorvel::e2e {

// Polls the recorder until enough jobs are there and its byte count equals that of the previous
// look, so a job still arriving is not taken as finished. `jobs` is the total the recorder holds,
// not the number of new ones.
void waitForPrintJobs(const testing::LoopbackRecorder& printer, int jobs, int ms) {
  QDeadlineTimer deadline(ms);
  // No size equals -1, so the first look can never end the wait; at least two looks, about 600 ms,
  // are needed.
  qsizetype seen = -1;
  // Done once the jobs came and their bytes stopped coming for a moment.
  while (!deadline.hasExpired()) {
    pause(300);
    if (printer.printedJobs().size() >= jobs && printer.received.size() == seen) break;
    seen = printer.received.size();
  }
  // The loop accepts more jobs than asked for, but this check does not: a ticket printed twice
  // fails the story too.
  if (printer.printedJobs().size() != jobs)
    throw StoryFailure("the printer received " + std::to_string(printer.printedJobs().size()) + " print jobs, expected " +
                       std::to_string(jobs));
}

void addKitchenPrinter(TillProcess& till, testing::LoopbackRecorder& printer) {
  till.step(QStringLiteral("adding the kitchen printer"));
  till.tapText(QStringLiteral("Settings"));
  // The General tab shows the print queue's panel, handed in by the shell's page.
  // Before Cash In no day is open.
  till.see(QStringLiteral("No day is open, and no ticket is waiting to print."));
  till.tap(QStringLiteral("managePrinters"));
  till.tap(QStringLiteral("addPrinterAction"));
  till.see(QStringLiteral("Add Printer"));
  till.tapText(QStringLiteral("80mm Receipt"));
  till.tapText(QStringLiteral("Wi-Fi / LAN"));
  till.type(QStringLiteral("printerNameInput"), QStringLiteral("Kitchen"));
  till.type(QStringLiteral("printerAddressInput"), QStringLiteral("127.0.0.1"));
  // The port comes from the running recorder, so it has to be listening before the form is filled
  // in.
  till.type(QStringLiteral("printerPortInput"), QString::number(printer.port()));
  // This device prints new orders, kitchen tickets with them, on it.
  till.tap(QStringLiteral("autoPrintRowBox"));
  till.see(QStringLiteral("Include kitchen ticket orders"));
  till.shot(QStringLiteral("printer_form"));

  till.step(QStringLiteral("test page"));
  // Counted before the tap, so jobs already held do not pass for the test page: with two held, the
  // wait is for three.
  const int before = int(printer.printedJobs().size());
  till.tap(QStringLiteral("printerTestAction"));
  waitForPrintJobs(printer, before + 1);
  // An 80 mm page: raster images 576 dots wide.
  const auto bands = rasterBands(printer.printedJobs().back());
  // Without this check a page holding no images would pass, as the loop below would have nothing
  // to look at.
  if (bands.empty()) throw StoryFailure("the test page holds no raster image");
  for (const RasterBand& band : bands)
    if (band.widthDots != 576 || band.rows <= 0)
      throw StoryFailure("the test page holds a raster image " + std::to_string(band.widthDots) + " dots wide and " +
                         std::to_string(band.rows) + " rows high, expected 576 wide");
  till.shot(QStringLiteral("test_page_printed"));

  till.step(QStringLiteral("saving the printer"));
  till.tapText(QStringLiteral("Save Printer"));
  till.see(QStringLiteral("Kitchen"));
  till.shot(QStringLiteral("printer_saved"));
  till.key(QStringLiteral("Escape"));
}

void cashIn(TillProcess& till) {
  till.step(QStringLiteral("cash in"));
  till.tapText(QStringLiteral("Dashboard"));
  till.tapText(QStringLiteral("Cash In"));
  till.see(QStringLiteral("Cash in?"));
  till.shot(QStringLiteral("cash_in_question"));
  // The same words now answer the question. Seeing "Cash in?" first makes sure that it is open
  // before they are tapped again.
  till.tapText(QStringLiteral("Cash In"));
  till.see(QStringLiteral("Cashed in for"));
  // The message alone does not show that the dashboard has changed; its notice of a closed day
  // must go as well.
  till.gone(QStringLiteral("No business day open"));
  till.shot(QStringLiteral("cashed_in"));
}

namespace {

// Works from any screen that offers Tables. The room must be called "Main Room", and "Orders"
// shows that the table's own panel has opened.
void openTable(TillProcess& till, const QString& table) {
  till.tapText(QStringLiteral("Tables"));
  till.see(QStringLiteral("Main Room"));
  till.tapText(table);
  till.see(QStringLiteral("Orders"));
}

void addDishes(TillProcess& till, const QList<OrderedDish>& dishes) {
  for (const OrderedDish& dish : dishes) {
    till.step(QStringLiteral("adding ") + dish.name);
    till.tapText(dish.name);
    // A dish without an answer is expected to join the order at the first tap, with no choice card
    // to close.
    if (dish.answer.isEmpty()) continue;
    till.see(QStringLiteral("Add to Order"));
    till.tapText(dish.answer);
    till.shot(QStringLiteral("dish_choices"));
    till.tapText(QStringLiteral("Add to Order"));
    // The card must be gone before the next dish is tapped, or that tap could meet the card
    // instead of the menu.
    till.gone(QStringLiteral("Add to Order"));
  }
}

}  // namespace

void sendTableOrder(TillProcess& till, const QString& table, const QList<OrderedDish>& dishes, const QString& note) {
  till.step(QStringLiteral("ordering for table ") + table);
  openTable(till, table);
  till.tapText(QStringLiteral("Order"));
  till.see(QStringLiteral("Current Order"));
  addDishes(till, dishes);
  // An empty note leaves the field untouched.
  if (!note.isEmpty()) till.type(QStringLiteral("orderNoteInput"), note);
  till.shot(QStringLiteral("order_for_") + table);
  till.step(QStringLiteral("sending the order for table ") + table);
  till.tapText(QStringLiteral("Confirm Order"));
  // The full stop belongs to the check: without it a message for table 12 would also contain the
  // text expected for table 1.
  till.see(QStringLiteral("Order sent for ") + table + QLatin1Char('.'));
  till.shot(QStringLiteral("order_sent_for_") + table);
}

void voidNewestOrder(TillProcess& till, const QString& table, const QString& reason) {
  till.step(QStringLiteral("voiding an order of table ") + table);
  openTable(till, table);
  till.shot(QStringLiteral("table_before_void"));
  till.tapText(QStringLiteral("Void"));
  till.type(QStringLiteral("riskReasonInput"), reason);
  till.shot(QStringLiteral("void_reason"));
  // Return in the reason field confirms the void, so no button is tapped for it.
  till.key(QStringLiteral("Return"));
  till.see(QStringLiteral("Voided"));
  till.shot(QStringLiteral("order_voided"));
  till.tapText(QStringLiteral("Close"));
}

// Meant for the last open table: the closing check wants no "Occupied" anywhere on the floor, so a
// second table still in use would fail it.
void payTableInCash(TillProcess& till, const QString& table, const QString& received, const QString& change) {
  till.step(QStringLiteral("paying table ") + table + QStringLiteral(" in cash"));
  openTable(till, table);
  till.tapText(QStringLiteral("Take Payment"));
  till.see(QStringLiteral("Complete Payment"));
  till.tap(QStringLiteral("cashTile"));
  till.type(QStringLiteral("cashReceivedInput"), received);
  till.shot(QStringLiteral("cash_payment"));
  till.tapText(QStringLiteral("Complete Payment"));
  till.step(QStringLiteral("table ") + table + QStringLiteral(" paid: the change"));
  till.see(QStringLiteral("Change to give"), 30000);
  const QString shownChange = till.read(QStringLiteral("changeAmount"));
  // Compared as text, so `change` has to be written exactly as the till shows it, with the same
  // decimals and any currency sign.
  if (shownChange != change)
    throw StoryFailure("the change shown is " + shownChange.toStdString() + ", expected " + change.toStdString());
  till.shot(QStringLiteral("change_to_give"));
  till.tapText(QStringLiteral("Done"));
  till.gone(QStringLiteral("Change to give"));
  // Free again: no table on the floor is occupied.
  till.step(QStringLiteral("table ") + table + QStringLiteral(" free again"));
  till.tapText(QStringLiteral("Tables"));
  till.see(QStringLiteral("Main Room"));
  till.gone(QStringLiteral("Occupied"));
  till.shot(QStringLiteral("table_paid"));
}

void takeoutPaidByCard(TillProcess& till, const QString& customer, const QList<OrderedDish>& dishes) {
  till.step(QStringLiteral("takeout for ") + customer);
  till.tapText(QStringLiteral("Orders"));
  // The table chosen last is still chosen: its header opens the choice.
  till.see(QStringLiteral("Current Order"));
  // The header reads "Available" only while the table chosen last is free, so this step needs a
  // table that was opened earlier and has since been paid.
  till.tapText(QStringLiteral("Available"));
  till.tap(QStringLiteral("table-choice-takeout"));
  till.see(QStringLiteral("Current Order"));
  addDishes(till, dishes);
  till.tapText(QStringLiteral("Confirm Order"));
  till.step(QStringLiteral("takeout details"));
  till.see(QStringLiteral("Customer Name"));
  till.tap(QStringLiteral("pickupTile"));
  till.type(QStringLiteral("customerNameInput"), customer);
  till.tap(QStringLiteral("cardTile"));
  till.shot(QStringLiteral("takeout_details"));
  till.tapText(QStringLiteral("Confirm"));
  till.see(QStringLiteral("Takeout order placed."));
  till.shot(QStringLiteral("takeout_placed"));

  till.step(QStringLiteral("takeout ready and collected"));
  till.tap(QStringLiteral("nav/takeout"));
  till.see(customer);
  // The button does not name its customer. Seeing the name only proves that the order is listed,
  // so this fits a Takeout screen with a single order waiting.
  till.tapText(QStringLiteral("Mark Ready"));
  till.see(QStringLiteral("Mark Collected"));
  till.shot(QStringLiteral("takeout_ready"));
  till.tapText(QStringLiteral("Mark Collected"));
  till.gone(QStringLiteral("Mark Collected"));
  till.shot(QStringLiteral("takeout_collected"));
}

// Needs a ticket that has already failed to print. It leaves the print queue open, which is where
// retryHeldTicket begins.
void seeTicketHeldInPrintQueue(TillProcess& till) {
  till.step(QStringLiteral("the bell shows the ticket that did not print"));
  till.tap(QStringLiteral("alertsBell"));
  till.see(QStringLiteral("ticket didn't print"), 60000);
  till.shot(QStringLiteral("bell_ticket_not_printed"));
  till.tapText(QStringLiteral("Open Print Queue"));
  till.step(QStringLiteral("print queue holds the ticket"));
  till.see(QStringLiteral("Retry Print"));
  till.shot(QStringLiteral("print_queue_failed"));
}

// Does not navigate, so the print queue must be on screen. Only the re-queueing is checked here;
// whether the ticket reaches the printer is for waitForPrintJobs to tell.
void retryHeldTicket(TillProcess& till) {
  till.step(QStringLiteral("retrying the held ticket"));
  till.tapText(QStringLiteral("Retry Print"));
  till.see(QStringLiteral("Print job re-queued."));
  till.shot(QStringLiteral("print_queue_retried"));
}

// Starts on a screen with the End of Day tile, such as the dashboard. Every table must be closed
// by then, as the checklist is expected to say so.
void cashOut(TillProcess& till, const QString& closingJob) {
  till.step(QStringLiteral("end of day"));
  till.tap(QStringLiteral("endOfDayTile"));
  till.see(QStringLiteral("Cash Out"));
  till.shot(QStringLiteral("end_of_day"));
  // Three taps in this function begin with these words: this one opens the checklist, the one with
  // the weekday asks the question, and the last confirms it. The texts checked in between keep
  // them from being mixed up.
  till.tapText(QStringLiteral("Cash Out"));
  till.step(QStringLiteral("cash out checklist"));
  till.see(QStringLiteral("Before you cash out"));
  if (!closingJob.isEmpty()) {
    till.step(QStringLiteral("adding a closing job"));
    till.tapText(QStringLiteral("Add a Closing Job"));
    till.see(QStringLiteral("Closing jobs"));
    till.type(QStringLiteral("closingJobInput"), closingJob);
    till.key(QStringLiteral("Return"));
    till.see(closingJob);
    till.shot(QStringLiteral("closing_job_added"));
    till.tapText(QStringLiteral("Save"));
    till.see(QStringLiteral("Closing jobs saved."));
    till.step(QStringLiteral("ticking the closing job"));
    // A job just added is not yet ticked, so its line is tapped before the checklist is used to
    // cash out.
    till.tapText(closingJob);
    till.see(QStringLiteral("All takeout collected"));
  }
  till.see(QStringLiteral("All tables closed"));
  till.shot(QStringLiteral("cash_out_checklist"));
  // "Cash Out " and the business day's weekday.
  till.tapTextStarting(QStringLiteral("Cash Out "));
  till.step(QStringLiteral("cash out"));
  till.see(QStringLiteral("Cash out?"));
  till.shot(QStringLiteral("cash_out_question"));
  till.tapText(QStringLiteral("Cash Out"));
  till.see(QStringLiteral("Done"), 60000);
  till.shot(QStringLiteral("cashed_out"));
  till.tapText(QStringLiteral("Done"));
  till.see(QStringLiteral("No business day open"), 60000);
}

void exportRecordsAndSeeTakings(TillProcess& till, const QString& total) {
  till.step(QStringLiteral("end of day after the cash out"));
  till.tap(QStringLiteral("endOfDayTile"));
  till.see(QStringLiteral("Sales Records"));
  // Part of a day sheet's file name, the same part daySheetsOf filters by, so at least one saved
  // sheet is listed.
  till.see(QStringLiteral("-sales-"));
  till.see(total);
  // The total could also stand elsewhere on the page, so the takings field itself is read and
  // compared as text.
  const QString shownTotal = till.read(QStringLiteral("cash-out-total"));
  if (shownTotal != total)
    throw StoryFailure("End of Day shows takings of " + shownTotal.toStdString() + ", expected " + total.toStdString());
  till.shot(QStringLiteral("end_of_day_takings"));
  till.step(QStringLiteral("export records"));
  till.tap(QStringLiteral("end-of-day-export-records"));
  till.tapText(QStringLiteral("Export Records"));
  till.see(QStringLiteral("Sales exported to Documents"));
  till.shot(QStringLiteral("records_exported"));
}

// Checks each text on its own, in no particular order; an empty list only opens the page.
void seeHistory(TillProcess& till, const QStringList& shown) {
  till.step(QStringLiteral("history"));
  till.tapText(QStringLiteral("History"));
  for (const QString& text : shown) till.see(text);
  till.shot(QStringLiteral("history"));
}

}  // namespace quorvel::e2e
