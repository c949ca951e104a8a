/*
 * Keeps the open visits of the active sales repository as live state and runs the operations that
 * start and end them. build() subscribes through a Session object, and callbacks of a replaced
 * Session leave the state alone. The operations check the member first, then write through the
 * repository; they do not set the state, so their effect shows when the watched list comes in
 * again.
 */
#include "features/tables/providers/table_session_provider.h"

#include "core/data/sales/sales_repository.h"
#include "core/data/sales/sales_repository_providers.h"
#include "core/reporting/error_reporter.h"
#include "core/errors/exceptions.h"
#include "core/platform/clock.h"
#include "core/platform/clock_ids.h"
#include "core/providers/known.h"
#include "core/providers/providers.h"
#include "core/sales_domain/order_model.h"
#include "features/auth/services/sales_permissions.h"
#include "features/tables/models/open_sessions.h"
#include "features/tables/providers/table_member_provider.h"

namespace quorvel {

// The live subscription of one build; a rebuild or disposal cancels it.
struct TableSessionNotifier::Session {
  StreamSubscription<std::vector<TableSessionModel>> subscription;
  // Set by a list only; from then on a stream error is reported but does not replace the list.
  bool received = false;
  // What arrived while build() was still listening: it becomes build()'s own answer.
  bool building = true;
  std::optional<OpenSessions> early;
};

TableSessionNotifier::~TableSessionNotifier() {
  if (session_) session_->subscription.cancel();
}

OpenSessions TableSessionNotifier::build(Ref& ref) {
  if (session_) session_->subscription.cancel();
  session_.reset();
  // Cleared before the new repository is known, so an operation started meanwhile fails in
  // requireRepository instead of writing to the previous one.
  repository_.reset();
  // Keeps the member loaded for the checks of the operations.
  ref.listen(tableMemberProvider, [](const MemberValue&) {});

  const AsyncValue<SalesRepositoryRef> repository = ref.watch(salesRepositoryProvider);
  switch (factState(repository)) {
    case FactState::loading: return OpenSessions::loading();
    case FactState::failed: return OpenSessions::error(repository.error());
    case FactState::known: break;
  }
  repository_ = repository.value();
  // Without a restaurant the visits are known to be none, and no subscription is opened.
  if (repository_->businessId().empty()) return OpenSessions::data({});

  auto session = std::make_shared<Session>();
  session_ = session;
  // Weak, because the notifier owns the Session and through it these callbacks; strong pointers
  // would keep both alive in a cycle.
  std::weak_ptr<TableSessionNotifier> weak = weak_from_this();
  std::weak_ptr<Session> weakSession = session;
  session->subscription = repository_->watchOpenSessions("table session sync")
                              .listen(
                                  [weak, weakSession](const std::vector<TableSessionModel>& sessions) {
                                    auto self = weak.lock();
                                    auto current = weakSession.lock();
                                    // A rebuild puts another Session in place, so an event of the
                                    // earlier one stops here.
                                    if (!self || !current || self->session_ != current) return;
                                    current->received = true;
                                    if (current->building) {
                                      current->early = OpenSessions::data(sessions);
                                      return;
                                    }
                                    self->setState(OpenSessions::data(sessions));
                                  },
                                  [weak, weakSession](const CaughtError& error) {
                                    // Reported before the checks below, so errors that do not
                                    // change the state are recorded too.
                                    ErrorReporter::report(error.error, QString::fromStdString(error.stack),
                                                          QStringLiteral("table session sync stream"));
                                    auto self = weak.lock();
                                    auto current = weakSession.lock();
                                    if (!self || !current || self->session_ != current || current->received) return;
                                    if (current->building) {
                                      current->early = OpenSessions::error(error);
                                      return;
                                    }
                                    self->setState(OpenSessions::error(error));
                                  });
  ref.onDispose([weakSession] {
    if (auto current = weakSession.lock()) current->subscription.cancel();
  });
  // From here on the callbacks use setState; what came earlier is returned on the next line.
  session->building = false;
  return session->early.value_or(OpenSessions::loading());
}

std::shared_ptr<SalesRepository> TableSessionNotifier::requireRepository() const {
  if (!repository_) {
    // Called for its throw while the visits are loading or have failed; the list it returns is not
    // needed.
    requireKnown(state());  // "Still loading. Try again." or the repository's failure
    throw StateError("The open visits have no sales repository.");
  }
  return repository_;
}

std::optional<TableSessionModel> TableSessionNotifier::requireActiveSession(const std::string& tableId) const {
  return activeSessionForTable(requireKnown(state()), tableId);
}

void TableSessionNotifier::requireMember(std::string_view action) const {
  const MemberValue member = mounted() ? ref().read(tableMemberProvider) : MemberValue::loading();
  requireActiveMember(member, action);
}

// Throws while the visits are not known, so a new visit is not made up for a table whose open one
// has yet to load. A new visit is stored only once it is passed to attachOrder.
TableSessionModel TableSessionNotifier::sessionForOrder(const std::string& tableId) const {
  if (auto open = requireActiveSession(tableId)) return *open;
  TableSessionModel visit;
  visit.id = nextClockId("session_");
  visit.tableId = tableId;
  visit.status = TableSessionStatus::open;
  visit.openedAt = Clock::current().now();
  return visit;
}

QCoro::Task<TableSessionModel> TableSessionNotifier::attachOrder(OrderModel order, TableSessionModel visit) {
  auto self = shared_from_this();
  requireMember("place orders");
  // This local pointer keeps the repository alive through the await, even if a rebuild resets
  // repository_.
  auto repository = requireRepository();
  co_return co_await repository->attachOrder(std::move(order), std::move(visit));
}

QCoro::Task<void> TableSessionNotifier::closeActiveSessionForTable(std::string tableId) {
  auto self = shared_from_this();
  requireMember("close tables");
  const std::optional<TableSessionModel> open = requireActiveSession(tableId);
  // A table without an open visit is left as it is, with no error.
  if (!open) co_return;
  auto repository = requireRepository();
  co_await repository->closeSessionById(open->id);
}

QCoro::Task<void> TableSessionNotifier::applyTableStatus(std::string tableId, TableStatus status) {
  auto self = shared_from_this();
  requireMember("change table status");
  // Noted before the close, since the visit may be gone from the list afterwards. Occupied to
  // reserved closes and then reserves; occupied to available only closes; a table without a visit
  // goes straight to setTableReserved.
  const bool hadVisit = requireActiveSession(tableId).has_value();
  // The id is copied, not moved, because setTableReserved still needs it.
  if (hadVisit) co_await closeActiveSessionForTable(tableId);
  // Freeing an occupied table only closes its visit: the close released any reservation.
  if (hadVisit && status == TableStatus::available) co_return;
  co_await setTableReserved(tableId, status == TableStatus::reserved);
}

QCoro::Task<void> TableSessionNotifier::setTableReserved(std::string tableId, bool reserved) {
  auto self = shared_from_this();
  // The action's words follow the direction, so a refusal can name what was tried.
  requireMember(reserved ? "reserve tables" : "free tables");
  auto repository = requireRepository();
  co_await repository->setTableReserved(std::move(tableId), reserved);
}

const NotifierProvider<TableSessionNotifier> tableSessionProvider{"tableSessionProvider"};

const ProviderFamily<Provider<AsyncValue<std::optional<TableSessionModel>>>, std::string>
    activeSessionForTableProvider{
        "activeSessionForTableProvider",
        [](Ref& ref, const std::string& tableId) {
          // A known value without a visit means that the table has none open, as opposed to visits
          // still loading.
          return deriveKnown(ref.watch(tableSessionProvider), [&](const std::vector<TableSessionModel>& sessions) {
            return activeSessionForTable(sessions, tableId);
          });
        },
        ProviderOptions{.autoDispose = true}};

}  // namespace quorvel
