/*
 * Checks that voidOrderAs and setTakeoutFulfilmentAs look at the member before they reach the
 * order repository. An active member's call goes through with its arguments unchanged, while an
 * inactive or still loading one ends in a refusal text. The fake repository writes each call down
 * as one line, so an empty list shows that no write was tried.
 */
#include "core/errors/exceptions.h"
#include "features/orders/services/guarded_sales_writes.h"
#include "support/member_fixtures.h"

#include <QCoroTask>
#include <gtest/gtest.h>

#include <vector>

using namespace quorvel;

namespace {

class FakeOrderWrites : public OrderWriteRepository {
 public:
  std::vector<std::string> calls;
  VoidResult voidAnswer{true, VoidPrintOutcome::ticketCancelled};

  QCoro::Task<VoidResult> voidOrderById(std::string orderId, std::optional<std::string> actorName, std::string reason,
                                        std::optional<std::string> actorUid) override {
    // A missing name or uid turns into "?", so an actor lost on the way shows up in the compared
    // text.
    calls.push_back("void " + orderId + " by " + actorName.value_or("?") + "/" + actorUid.value_or("?") + ": " + reason);
    co_return voidAnswer;
  }
  QCoro::Task<void> setTakeoutFulfilmentById(std::string orderId, Fulfilment fulfilment) override {
    calls.push_back("move " + orderId + " to " + enumName(fulfilment));
    co_return;
  }
};

// Runs a task to its end; "" when it completed, else the refusal text. (QCoro::waitFor never
// returns for a task that throws.)
template <class T>
QCoro::Task<std::string> outcomeOf(QCoro::Task<T> task) {
  try {
    // The task's value is dropped, which lets one template serve tasks with and without a result.
    // An exception of another type isn't turned into text.
    co_await std::move(task);
    co_return std::string();
  } catch (const FriendlyMessageException& e) {
    co_return std::string(e.what());
  }
}

MemberValue active() { return quorvel::testing::knownMember(false, "active"); }
MemberValue inactive() { return quorvel::testing::knownMember(false, "inactive"); }

}  // namespace

TEST(GuardedSalesWrites, VoidAnswersTheTicketOutcome) {
  auto writes = std::make_shared<FakeOrderWrites>();
  // The repository answers with a whole VoidResult; the caller gets just the print outcome from
  // it.
  EXPECT_EQ(QCoro::waitFor(voidOrderAs(writes, "Kim", active(), "order_1", "wrong dish", "uid_2")),
            VoidPrintOutcome::ticketCancelled);
  EXPECT_EQ(writes->calls, (std::vector<std::string>{"void order_1 by Kim/uid_2: wrong dish"}));
  QCoro::waitFor(setTakeoutFulfilmentAs(writes, active(), "order_2", Fulfilment::ready));
  EXPECT_EQ(writes->calls.back(), "move order_2 to ready");
}

TEST(GuardedSalesWrites, RefusedMembersWriteNothing) {
  auto writes = std::make_shared<FakeOrderWrites>();
  const struct {
    MemberValue member;
    const char* voidRefusal;
    const char* moveRefusal;
  } cases[] = {
      {inactive(), "Can't void orders: your account is not active in this restaurant. Ask the owner.",
       "Can't update takeout tickets: your account is not active in this restaurant. Ask the owner."},
      {MemberValue::loading(), "Still loading. Try again.", "Still loading. Try again."},
  };
  // Both cases share one repository, so the empty list after the loop covers all four refused
  // calls. The inactive member's text names the action, the loading one's doesn't.
  for (const auto& c : cases) {
    EXPECT_EQ(QCoro::waitFor(outcomeOf(voidOrderAs(writes, "Kim", c.member, "order_1", "x", "uid"))), c.voidRefusal);
    EXPECT_EQ(QCoro::waitFor(outcomeOf(setTakeoutFulfilmentAs(writes, c.member, "order_1", Fulfilment::ready))), c.moveRefusal);
  }
  EXPECT_TRUE(writes->calls.empty());
}
