#pragma once

// The words and choices of the order history, apart from the screen: the day's label and when a
// day counts as older, the steps to the day before and after, the filter chips, the empty notes
// and what each order and bill row says.

#include <QColor>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

struct OrderModel;
struct SessionBillModel;
class BusinessCalendar;

namespace history_filter {
inline const QString all = QStringLiteral("all");
inline const QString dineIn = QStringLiteral("dine-in");
inline const QString pickup = QStringLiteral("pickup");
inline const QString delivery = QStringLiteral("delivery");
inline const QString bills = QStringLiteral("bills");
}  // namespace history_filter

// "..." without a day; "Today", "Yesterday" (the calendar date before the open day), else the
// day with its year. Without an open day neither word is used.
QString historyDateLabel(const std::optional<std::string>& shownDay, const std::optional<std::string>& today);

// The label a print of the shown day names before it prints again, or empty: any day while no
// day is open, a day after the open one, or one before the previous service day (before the open
// day when the calendar gives none).
QString historyOlderDayLabel(const std::string& shownDay, const std::optional<std::string>& today,
                             const std::optional<BusinessCalendar>& calendar);

// The later of the present candidates.
std::optional<std::string> historyPreviousDay(const std::optional<std::string>& serviceDayBefore,
                                              const std::optional<std::string>& recordedDayBefore);
// The earliest candidate after the shown day, but never past the open day.
std::optional<std::string> historyNextDay(const std::string& shownDay, const std::optional<std::string>& serviceDayAfter,
                                          const std::optional<std::string>& recordedDayAfter,
                                          const std::optional<std::string>& today);

// The orders a filter keeps ("all" and "bills" keep all), in the given order.
std::vector<const OrderModel*> historyFiltered(const std::vector<OrderModel>& orders, const QString& filter);

struct HistoryChip {
  QString key;
  QString label;
  int count = 0;
  bool selected = false;
  bool operator==(const HistoryChip&) const = default;
};
// "All" always; the others only with a count above 0.
std::vector<HistoryChip> historyChips(const std::vector<OrderModel>& dayOrders, int paidBills, const QString& filter);

// A figure above the day's list ("£6.00 total", "2 paid"), keyed by its label.
struct HistorySummaryFigure {
  QString value;
  QString label;
  bool success = false;  // shown in the paid colour
  bool operator==(const HistorySummaryFigure&) const = default;
};

// The list's note, or empty when rows show.
QString historyEmptyNote(const std::vector<OrderModel>& dayOrders, const QString& filter, bool shownDayIsToday);

struct HistoryOrderRow {
  QString type;  // "Pickup", "Delivery", "Dine-in"
  QColor typeColor;
  QString title;  // the table, else "Ticket", two spaces and the clock
  QString customer;
  QString summary;  // the void summary, else "2 × Soup, 1 × Cola", else "No items"
  QString amount;
  QString badge;  // "Paid", "Voided" or empty
  QColor badgeColor;
  bool operator==(const HistoryOrderRow&) const = default;
};
// Throws ArgumentError for an amount beyond money's range; without the amount it never throws.
HistoryOrderRow historyOrderRow(const OrderModel& order, const QString& currencySymbol, bool withAmount = true);

struct HistoryBillRow {
  QString title;    // the table, else "Table"
  QString subtitle;  // "7:45 PM · 3 items"
  QString amount;
  bool operator==(const HistoryBillRow&) const = default;
};
HistoryBillRow historyBillRow(const SessionBillModel& bill, const QString& currencySymbol);

// The day's paid bills, newest closing first.
std::vector<SessionBillModel> newestClosedFirst(std::vector<SessionBillModel> bills);

struct ReprintQuestion {
  QString title;
  QString message;
  QString confirmLabel;
  QString cancelLabel;
  QString icon;
  bool operator==(const ReprintQuestion&) const = default;
};
ReprintQuestion reprintQuestion(const QString& olderDayLabel);

inline constexpr const char* kReprintFailedText = "Couldn't print the bill. Try again.";
inline constexpr const char* kBillSentText = "Bill sent to the printer.";
inline constexpr const char* kNoPrinterText =
    "No printer is set up on this device. Choose one in Settings \u203A Printer Setup.";
inline constexpr const char* kStepFailedText = "Couldn't open that day.";
inline constexpr const char* kOrdersFailedTitle = "Couldn't load orders";
inline constexpr const char* kNoOrdersYetText = "No orders yet.";
inline constexpr const char* kOrderGoneText = "This order is no longer in this day's records.";

}  // namespace quorvel
