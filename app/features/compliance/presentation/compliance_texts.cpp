/*
 * Supplies the wording for the end-of-day screens as fixed English strings. Most getters build
 * their text from a literal here, while done, tryAgain, close and save forward to KitTexts, so a
 * change there shows up on these screens too. None of them touches a member, so they can be called
 * in any order and without an object.
 */
#include "features/compliance/presentation/compliance_texts.h"

#include "shared/widgets/kit_texts.h"

namespace quorvel {

QString ComplianceTexts::takings() { return QStringLiteral("Takings"); }
QString ComplianceTexts::total() { return QStringLiteral("Total"); }
QString ComplianceTexts::voids() { return QStringLiteral("Voids"); }
QString ComplianceTexts::refunds() { return QStringLiteral("Refunds"); }
QString ComplianceTexts::discountsGiven() { return QStringLiteral("Discounts given"); }
// Forwarded so the wording stays the same as wherever else KitTexts::done() is used; edit it
// there, not here.
QString ComplianceTexts::done() { return KitTexts::done(); }
QString ComplianceTexts::tryAgain() { return KitTexts::tryAgain(); }
QString ComplianceTexts::damagedRecordsTitle() { return QStringLiteral("Records that could not be read"); }
QString ComplianceTexts::close() { return KitTexts::close(); }
// No final full stop here or in the two load failures below, whereas exportFolderUnreadable() ends
// with one.
QString ComplianceTexts::recordsOpenFailed() { return QStringLiteral("Couldn't open sales records"); }
QString ComplianceTexts::acceptNotice() { return QStringLiteral("I Understand and Accept"); }
QString ComplianceTexts::lastCashOutLoadFailed() { return QStringLiteral("Couldn't load the last cash out"); }
QString ComplianceTexts::endOfDayLoadFailed() { return QStringLiteral("Couldn't load the End of Day summary"); }
QString ComplianceTexts::totalSales() { return QStringLiteral("Total Sales"); }
QString ComplianceTexts::orders() { return QStringLiteral("Orders"); }
QString ComplianceTexts::avgOrder() { return QStringLiteral("Avg Order"); }
QString ComplianceTexts::perPaidTransaction() { return QStringLiteral("Per paid transaction"); }
QString ComplianceTexts::openTables() { return QStringLiteral("Open Tables"); }
QString ComplianceTexts::stillActive() { return QStringLiteral("Still active"); }
QString ComplianceTexts::topSellingItems() { return QStringLiteral("Top Selling Items"); }
QString ComplianceTexts::closingChecklist() { return QStringLiteral("Closing Checklist"); }
QString ComplianceTexts::closingJobs() { return QStringLiteral("Closing jobs"); }
QString ComplianceTexts::closingJobsHint() { return QStringLiteral("Jobs staff tick before cashing out."); }
QString ComplianceTexts::save() { return KitTexts::save(); }
QString ComplianceTexts::moveUp() { return QStringLiteral("Move up"); }
QString ComplianceTexts::moveDown() { return QStringLiteral("Move down"); }
QString ComplianceTexts::rename() { return QStringLiteral("Rename"); }
QString ComplianceTexts::deleteLabel() { return QStringLiteral("Delete"); }
QString ComplianceTexts::addJob() { return QStringLiteral("Add a job"); }
QString ComplianceTexts::jobExample() { return QStringLiteral("e.g. Drain the fryer"); }
QString ComplianceTexts::add() { return QStringLiteral("Add"); }
QString ComplianceTexts::salesRecords() { return QStringLiteral("Sales Records"); }
// Differs from salesRecords() only in the small r, so the two are not interchangeable where text
// is compared exactly.
QString ComplianceTexts::salesRecordsTip() { return QStringLiteral("Sales records"); }
QString ComplianceTexts::exportRecords() { return QStringLiteral("Export Records"); }
QString ComplianceTexts::allDays() { return QStringLiteral("All days"); }
// Ends in three plain dots, not the single ellipsis character; an exact comparison must use the
// same.
QString ComplianceTexts::checkingExportFolder() { return QStringLiteral("Checking the export folder..."); }
QString ComplianceTexts::exportFolderUnreadable() { return QStringLiteral("Couldn't read the export folder."); }

}  // namespace quorvel
