/*
 * Supplies the dashboard's wording as string literals built at compile time, apart from the retry
 * label, which is borrowed from the shared kit.
 */
#include "features/dashboard/presentation/dashboard_texts.h"

#include "shared/widgets/kit_texts.h"

namespace quorvel {

// The model also hands this out as its own `errorTitle`.
QString DashboardTexts::loadFailedTitle() { return QStringLiteral("Couldn't load today's sales"); }
// Goes to `friendlyError` as its second argument when a fact has failed, so it can affect the
// error text as well as the property.
QString DashboardTexts::tryAgainHint() { return QStringLiteral("Try again."); }
// Rewording the label in `KitTexts` changes it here too.
QString DashboardTexts::tryAgain() { return KitTexts::tryAgain(); }
QString DashboardTexts::todaysSales() { return QStringLiteral("Today's Sales"); }
QString DashboardTexts::paidBillsAndTakeout() { return QStringLiteral("Paid bills and takeout"); }
QString DashboardTexts::ordersTitle() { return QStringLiteral("Orders"); }
QString DashboardTexts::confirmedToday() { return QStringLiteral("Confirmed today"); }
QString DashboardTexts::openTables() { return QStringLiteral("Open Tables"); }
QString DashboardTexts::tablesInUse() { return QStringLiteral("Tables in use"); }
QString DashboardTexts::kitchenQueue() { return QStringLiteral("Kitchen Queue"); }
QString DashboardTexts::ordersNotPaidYet() { return QStringLiteral("Orders not paid yet"); }
QString DashboardTexts::recentOrders() { return QStringLiteral("Recent Orders"); }
QString DashboardTexts::noConfirmedOrders() { return QStringLiteral("No confirmed orders yet."); }
QString DashboardTexts::activeTables() { return QStringLiteral("Active Tables"); }
QString DashboardTexts::noActiveTables() { return QStringLiteral("No active tables."); }

}  // namespace quorvel
