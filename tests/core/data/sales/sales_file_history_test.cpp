// A sales file's recorded history is read back whole at open: damage in any old row's contents
// (which SQLite's own page checks do not look at) refuses the file, however far back it lies.
#include "sales_test_support.h"

#include "core/ledger/ledger_database.h"
#include "core/ledger/ledger_exceptions.h"
#include "core/platform/sqlite_database.h"
#include "support/sale_fixtures.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace quorvel::testing {
namespace {

QByteArray bytesOf(const QString& path) {
  QFile in(path);
  return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile out(path);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
  out.write(bytes);
}

// A day of sales: a table of two orders settled, one dish ("Pumpkin soup") only on the first,
// then more days after it, so that the settled table lies far back in the chain.
struct TradedFile : SalesFiles {
  TradedFile() {
    EXPECT_TRUE(outcomeOf(repo->cashIn("2025-03-08", "Sam", "uid_sam")).ok());
    const OrderModel soup = dineInOrder("order_1", "T4", {{"Pumpkin soup", 1, 6.5}});
    const OrderModel tea = dineInOrder("order_2", "T4", {{"Tea", 2, 2.0}});
    QCoro::waitFor(repo->attachOrder(soup, newVisit("session_1", "table_4")));
    auto visit = QCoro::waitFor(repo->attachOrder(tea, newVisit("session_1", "table_4")));
    const auto bill = billFor(visit, {soup, tea});
    EXPECT_TRUE(outcomeOf(repo->createOrUpdateBill(bill, {soup, tea}, "2025-03-08")).ok());
    visit.status = TableSessionStatus::closed;
    visit.finalBillId = bill.id;
    EXPECT_TRUE(outcomeOf(repo->markBillPaidAndClose(std::string("Sam"), bill, {soup, tea}, std::nullopt,
                                                     PaymentMethod::card, visit, "2025-03-08", std::string("uid_sam")))
                    .ok());
    EXPECT_TRUE(outcomeOf(repo->cashOut("2025-03-08", "Sam", "uid_sam")).ok());
    for (int day = 10; day < 30; ++day) {
      const std::string id = "2025-03-" + std::to_string(day);
      EXPECT_TRUE(outcomeOf(repo->cashIn(id, "Sam", "uid_sam")).ok());
      EXPECT_TRUE(outcomeOf(repo->cashOut(id, "Sam", "uid_sam")).ok());
    }
    real->dispose();  // everything in the main file, no log beside it
  }
  QString file() const { return path("real.sqlite"); }
};

bool opensAsDamaged(const QString& path) {
  try {
    LedgerDatabase::open(path, "1.0.0", "biz_1", "reg_1", false)->dispose();
    return false;
  } catch (const DamagedLedgerFileException& e) {
    EXPECT_STREQ(e.what(), "The sales file is damaged.");
    return true;
  }
}

TEST(SalesFileHistory, AByteFlippedInAnyRowThatSealsTheSaleIsDamage) {
  TradedFile traded;
  const QByteArray sound = bytesOf(traded.file());
  ASSERT_FALSE(opensAsDamaged(traded.file()));
  writeBytes(traded.file(), sound);  // the open changed nothing, but the test keeps the bytes exact

  // The dish's name lies in the order's body and its event (as its name and in its menu item's
  // id), and in the bill's body and its event.
  const QByteArray dish("Pumpkin soup");
  std::vector<qsizetype> places;
  for (qsizetype at = sound.indexOf(dish); at >= 0; at = sound.indexOf(dish, at + 1)) places.push_back(at);
  ASSERT_GE(places.size(), 4u);
  const struct {
    const char* name;
    char byte;
  } flips[] = {{"another letter", 'Q'}, {"no longer UTF-8", char(0xFF)}, {"a control character", char(0x01)}};
  for (const qsizetype place : places) {
    for (const auto& flip : flips) {
      SCOPED_TRACE(std::string(flip.name) + " at byte " + std::to_string(place));
      QByteArray damaged = sound;
      damaged[place + 3] = flip.byte;
      writeBytes(traded.file(), damaged);
      EXPECT_TRUE(opensAsDamaged(traded.file()));
      EXPECT_EQ(bytesOf(traded.file()), damaged) << "a refused file was written into";
    }
  }
}

TEST(SalesFileHistory, ARowEditedPastTheFileRulesIsDamage) {
  const struct {
    const char* name;
    const char* sql;
  } edits[] = {
      {"an order's price", "DROP TRIGGER orders_identity_frozen; UPDATE orders SET body = replace(body, '6.5', '0.5') WHERE id = 'order_1'"},
      {"a paid bill's line", "DROP TRIGGER bills_paid_frozen; UPDATE bills SET body = replace(body, 'Tea', 'Tee')"},
      {"an order moved to another event",
       "DROP TRIGGER orders_identity_frozen; UPDATE orders SET submit_seq = submit_seq + 1 WHERE id = 'order_1'"},
      {"an order that names no event",
       "DROP TRIGGER orders_identity_frozen; UPDATE orders SET submit_seq = 999 WHERE id = 'order_1'"},
      {"a paid bill that names no event", "DROP TRIGGER bills_paid_frozen; UPDATE bills SET paid_seq = NULL"},
  };
  for (const auto& edit : edits) {
    SCOPED_TRACE(edit.name);
    TradedFile traded;
    {
      auto raw = SqliteDatabase::open(traded.file());
      raw.exec(edit.sql);
      EXPECT_EQ(raw.changes(), 1);
    }
    EXPECT_TRUE(opensAsDamaged(traded.file()));
  }
}

}  // namespace
}  // namespace quorvel::testing
