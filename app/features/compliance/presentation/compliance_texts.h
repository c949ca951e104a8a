/*
 * Offers each text in two ways from one static getter: C++ calls it on the class with no object,
 * and QML reads it as a constant property of an instance. ComplianceViewModel creates that
 * instance as its own child and returns it from `texts`. A new text needs three matching pieces:
 * the property, the static declaration and the definition in the .cpp.
 */
#pragma once

// The end-of-day screens' words, in one table: the screens read them through their view models'
// `texts`, and the tests assert them.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// Every property is CONSTANT and has no notify signal, so a binding doesn't refresh if a getter's
// answer later changes; the texts must stay the same while the program runs. QML_UNCREATABLE still
// lets QML know the type, but makes creating one there an error with the given reason.
class ComplianceTexts : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Given by the end-of-day view models.")
  Q_PROPERTY(QString takings READ takings CONSTANT)
  Q_PROPERTY(QString total READ total CONSTANT)
  Q_PROPERTY(QString voids READ voids CONSTANT)
  Q_PROPERTY(QString refunds READ refunds CONSTANT)
  Q_PROPERTY(QString discountsGiven READ discountsGiven CONSTANT)
  Q_PROPERTY(QString done READ done CONSTANT)
  Q_PROPERTY(QString tryAgain READ tryAgain CONSTANT)
  Q_PROPERTY(QString damagedRecordsTitle READ damagedRecordsTitle CONSTANT)
  Q_PROPERTY(QString close READ close CONSTANT)
  Q_PROPERTY(QString recordsOpenFailed READ recordsOpenFailed CONSTANT)
  Q_PROPERTY(QString acceptNotice READ acceptNotice CONSTANT)
  Q_PROPERTY(QString lastCashOutLoadFailed READ lastCashOutLoadFailed CONSTANT)
  Q_PROPERTY(QString endOfDayLoadFailed READ endOfDayLoadFailed CONSTANT)
  Q_PROPERTY(QString totalSales READ totalSales CONSTANT)
  Q_PROPERTY(QString orders READ orders CONSTANT)
  Q_PROPERTY(QString avgOrder READ avgOrder CONSTANT)
  Q_PROPERTY(QString perPaidTransaction READ perPaidTransaction CONSTANT)
  Q_PROPERTY(QString openTables READ openTables CONSTANT)
  Q_PROPERTY(QString stillActive READ stillActive CONSTANT)
  Q_PROPERTY(QString topSellingItems READ topSellingItems CONSTANT)
  Q_PROPERTY(QString closingChecklist READ closingChecklist CONSTANT)
  Q_PROPERTY(QString closingJobs READ closingJobs CONSTANT)
  Q_PROPERTY(QString closingJobsHint READ closingJobsHint CONSTANT)
  Q_PROPERTY(QString save READ save CONSTANT)
  Q_PROPERTY(QString moveUp READ moveUp CONSTANT)
  Q_PROPERTY(QString moveDown READ moveDown CONSTANT)
  Q_PROPERTY(QString rename READ rename CONSTANT)
  Q_PROPERTY(QString deleteLabel READ deleteLabel CONSTANT)
  Q_PROPERTY(QString addJob READ addJob CONSTANT)
  Q_PROPERTY(QString jobExample READ jobExample CONSTANT)
  Q_PROPERTY(QString add READ add CONSTANT)
  Q_PROPERTY(QString salesRecords READ salesRecords CONSTANT)
  Q_PROPERTY(QString salesRecordsTip READ salesRecordsTip CONSTANT)
  Q_PROPERTY(QString exportRecords READ exportRecords CONSTANT)
  Q_PROPERTY(QString allDays READ allDays CONSTANT)
  Q_PROPERTY(QString checkingExportFolder READ checkingExportFolder CONSTANT)
  Q_PROPERTY(QString exportFolderUnreadable READ exportFolderUnreadable CONSTANT)

 public:
  // The parent owns the object under Qt's rules; the view model passes itself, so the texts last
  // as long as it does.
  explicit ComplianceTexts(QObject* parent = nullptr) : QObject(parent) {}

  // Static getters still serve as READ functions, because the generated meta-object code calls
  // them through the instance, which C++ allows for static members.
  static QString takings();
  static QString total();
  static QString voids();
  static QString refunds();
  static QString discountsGiven();
  static QString done();
  static QString tryAgain();
  static QString damagedRecordsTitle();
  static QString close();
  static QString recordsOpenFailed();
  static QString acceptNotice();
  static QString lastCashOutLoadFailed();
  static QString endOfDayLoadFailed();
  static QString totalSales();
  static QString orders();
  static QString avgOrder();
  static QString perPaidTransaction();
  static QString openTables();
  static QString stillActive();
  static QString topSellingItems();
  static QString closingChecklist();
  static QString closingJobs();
  static QString closingJobsHint();
  static QString save();
  static QString moveUp();
  static QString moveDown();
  static QString rename();
  // Not named after the button's word, because `delete` is a C++ keyword and can't name a
  // function.
  static QString deleteLabel();
  static QString addJob();
  static QString jobExample();
  static QString add();
  static QString salesRecords();
  static QString salesRecordsTip();
  static QString exportRecords();
  static QString allDays();
  static QString checkingExportFolder();
  static QString exportFolderUnreadable();
};

}  // namespace quorvel
