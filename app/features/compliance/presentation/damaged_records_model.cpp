/*
 * Lists the damaged records of one day and carries out the action offered on a row. Setting the
 * day watches that day's records; compute() turns them into rows through damagedRecordRows(),
 * adding table names where they are known. Each row stores the index of its record in records_, so
 * the rows and records_ must be replaced together. act() follows that index and starts run(),
 * which marks a ticket collected at once, but closes or voids only through a risk question.
 */
#include "features/compliance/presentation/damaged_records_model.h"

#include "core/data/sales/sales_repository.h"
#include "core/data/sales/sales_repository_providers.h"
#include "core/format/clock_format.h"
#include "core/providers/known.h"
#include "core/providers/providers.h"
#include "features/auth/providers/identity_providers.h"
#include "features/auth/providers/member_providers.h"
#include "features/compliance/records/unreadable_records_provider.h"
#include "shared/widgets/void_feedback.h"
#include "features/orders/services/guarded_sales_writes.h"
#include "features/auth/services/sales_permissions.h"
#include "features/shifts/providers/business_calendar_providers.h"
#include "features/tables/providers/floor_providers.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/confirmation_dialog.h"

#include <QVariantMap>

namespace quorvel {

namespace {

// Wording depends on the kind as well as the status: "paid" becomes "Paid" for all but table
// visits, and "cancelled" becomes "Voided" for orders and takeouts only. Any pair not matched
// shows the stored status as it stands, so a cancelled bill reads "cancelled".
QString statusLabelOf(const UnreadableRecord& r) {
  using K = UnreadableRecordKind;
  if (r.kind == K::tableVisit && r.status == "open") return QStringLiteral("Open");
  if (r.kind == K::tableVisit && r.status == "closed") return QStringLiteral("Closed");
  if (r.kind == K::order && r.status == "submitted") return QStringLiteral("Unpaid");
  if (r.kind != K::tableVisit && r.status == "paid") return QStringLiteral("Paid");
  if ((r.kind == K::order || r.kind == K::takeout) && r.status == "cancelled") return QStringLiteral("Voided");
  return QString::fromStdString(r.status);
}

// True also for a fulfilment that is empty or unknown, since only "collected" counts as handed
// over.
bool awaitsHandOver(const UnreadableRecord& r) {
  return r.kind == UnreadableRecordKind::takeout && r.status != "cancelled" && r.fulfilment != "collected";
}

}  // namespace

// A paid takeout at fulfilment "placed" with no time gives "Paid · Not collected · Amount not
// known"; an open table visit with no time gives just "Open".
QString damagedRecordDetail(const UnreadableRecord& record) {
  QStringList parts{statusLabelOf(record)};
  if (record.kind == UnreadableRecordKind::takeout && record.status != "cancelled") {
    parts << (record.fulfilment == "collected" ? QStringLiteral("Collected") : QStringLiteral("Not collected"));
  }
  if (record.at) parts << formatClock(record.at->toLocalDateTime());
  if (record.kind != UnreadableRecordKind::tableVisit) parts << QStringLiteral("Amount not known");
  return parts.join(QStringLiteral(" · "));
}

std::vector<DamagedRecordRow> damagedRecordRows(const std::vector<UnreadableRecord>& records,
                                                const std::map<std::string, std::string>& tableNames) {
  std::vector<DamagedRecordRow> rows;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const UnreadableRecord& r = records[i];
    // Both tables are indexed by the kind's enum value, so their order must match
    // UnreadableRecordKind; a new kind needs an entry in each.
    static const char* const kTitles[] = {"Order", "Takeout ticket", "Bill", "Table"};
    static const char* const kKinds[] = {"order", "takeout", "bill", "tableVisit"};
    DamagedRecordRow row;
    // The kind goes first so that records of different kinds with the same id keep separate keys,
    // as in "order:7" and "bill:7".
    row.key = QString::fromLatin1(kKinds[int(r.kind)]) + QLatin1Char(':') + QString::fromStdString(r.id);
    row.title = QString::fromLatin1(kTitles[int(r.kind)]);
    // The name is extra: with no table id, or a table missing from the map, the plain title stays.
    if (r.tableId) {
      if (auto it = tableNames.find(*r.tableId); it != tableNames.end())
        row.title += QStringLiteral(" · ") + QString::fromStdString(it->second);
    }
    row.detail = damagedRecordDetail(r);
    if (r.canVoid()) {
      row.actionLabel = QStringLiteral("Void");
      row.action = DamagedRecordAction::voidIt;
    } else if (r.kind == UnreadableRecordKind::tableVisit && r.status == "open") {
      row.actionLabel = QStringLiteral("Close");
      row.action = DamagedRecordAction::close;
    }
    // Stored because row and record numbers can differ: if record 0 is a takeout awaiting
    // hand-over, it fills rows 0 and 1, and record 1 lands on row 2.
    row.record = i;
    rows.push_back(row);
    if (awaitsHandOver(r)) {
      // The suffix keeps this row's key distinct from its ticket's, while both rows point at the
      // same record.
      rows.push_back(DamagedRecordRow{row.key + QStringLiteral(":handover"), QStringLiteral("Handed over?"),
                                      QStringLiteral("Mark it collected instead of refunding."),
                                      QStringLiteral("Collected"), DamagedRecordAction::collect, i});
    }
  }
  return rows;
}

DamagedRecordsModel::DamagedRecordsModel(QObject* parent)
    : ComplianceViewModel(parent),
      rows_(std::make_unique<RowList<DamagedRecordRow>>(
          std::vector<RowRole<DamagedRecordRow>>{
              {"key", [](const DamagedRecordRow& row) { return QVariant(row.key); }},
              {"title", [](const DamagedRecordRow& row) { return QVariant(row.title); }},
              {"detail", [](const DamagedRecordRow& row) { return QVariant(row.detail); }},
              {"actionLabel", [](const DamagedRecordRow& row) { return QVariant(row.actionLabel); }}},
          [](const DamagedRecordRow& row) { return row.key; }, this)) {}

DamagedRecordsModel::~DamagedRecordsModel() = default;

void DamagedRecordsModel::setDayId(const QString& dayId) {
  if (dayId_ == dayId) return;
  dayId_ = dayId;
  // An empty id stops the watch, as there is no day to ask for; compute() returns early for the
  // same reason.
  if (dayId_.isEmpty()) recordsIn_.clear();
  else recordsIn_.watch(unreadableRecordsProvider(dayId_.toStdString()));
  scheduleRecompute();
  Q_EMIT changed();
}

void DamagedRecordsModel::compute(ProviderContainer& c) {
  if (dayId_.isEmpty()) return;
  const auto records = c.read(unreadableRecordsProvider(dayId_.toStdString()));
  // Loading and failure return before records_ and rows_ are touched, so each row's index still
  // fits records_.
  switch (factState(records)) {
    case FactState::loading: state_ = 0; return;
    case FactState::failed: state_ = 2; return;
    case FactState::known: state_ = 1; break;
  }
  records_ = records.value();
  // Table names are optional: until the tables are known the map stays empty and the records are
  // listed without names.
  std::map<std::string, std::string> names;
  const auto tables = c.read(floorTablesProvider);
  if (factState(tables) == FactState::known)
    for (const auto& table : tables.value()) names[table.id] = table.name;
  rows_->replace(damagedRecordRows(records_, names));
}

QString DamagedRecordsModel::stateText() const {
  switch (state_) {
    case 0: return QStringLiteral("Checking the records...");
    case 2: return QStringLiteral("Couldn't check the records");
    default: break;
  }
  return rows_->rows().empty() ? QStringLiteral("Every record can be read.") : QString();
}

void DamagedRecordsModel::act(int index) {
  const DamagedRecordRow* row = rows_->at(index);
  if (!row || row->action == DamagedRecordAction::none) return;
  run(row->action, records_[row->record]);
}

// Takes the record by value because the coroutine can outlive act(), and a recompute may replace
// records_ while a question is open.
QCoro::Task<void> DamagedRecordsModel::run(DamagedRecordAction action, UnreadableRecord record) {
  QPointer<QQuickItem> context(view());
  ProviderContainer* c = container();
  if (!c || !context) co_return;
  const SalesRepositoryRef repository = c->read(realSalesRepositoryProvider);
  // Read anew when a write starts, so a change of member while a question is open is taken into
  // account.
  const MemberReader member = [c] { return c->read(currentMemberProvider); };
  const TextReader uid = c->read(currentUidProvider);
  const TextReader actor = c->read(currentActorNameProvider);
  const std::string id = record.id;
  switch (action) {
    case DamagedRecordAction::none: break;
    case DamagedRecordAction::collect: {
      // A "placed" ticket is moved to ready first and then to collected, within one piece of work,
      // so an exception in the first step skips the second. Any other fulfilment goes straight to
      // collected.
      const bool placed = record.fulfilment == "placed";
      AppNotifier::Work work = [repository, member, id, placed]() -> QCoro::Task<void> {
        if (placed) {
          auto awaited5 = setTakeoutFulfilmentAs(repository, member(), id, Fulfilment::ready);
          co_await std::move(awaited5);
        }
        auto awaited6 = setTakeoutFulfilmentAs(repository, member(), id, Fulfilment::collected);
        co_await std::move(awaited6);
      };
      auto awaited7 = AppNotifier::forItem(context).run(std::move(work), QStringLiteral("Couldn't update the ticket. Try again."),
                                                 QStringLiteral("Ticket marked collected."));
      co_await std::move(awaited7);
      break;
    }
    case DamagedRecordAction::close: {
      RiskQuestion question{QStringLiteral("Close this table?"),
                            QStringLiteral("Its visit is closed without a bill. This can't be undone."),
                            QStringLiteral("Close Table"), QStringLiteral("table"), nullptr};
      RiskFlow flow;
      flow.work = [repository, member, id](AppNotifier notifier) -> QCoro::Task<bool> {
        AppNotifier::Work closing = [repository, member, id]() -> QCoro::Task<void> {
          // Comes before the repository call, so if this throws, the session is not closed.
          requireActiveMember(member(), "close tables");
          auto awaited8 = repository->closeSessionById(id);
          co_await std::move(awaited8);
        };
        auto awaited9 = notifier.run(std::move(closing), QStringLiteral("Couldn't close the table. Try again."),
                                        QStringLiteral("Table closed."));
        co_return co_await std::move(awaited9);
      };
      auto awaited10 = askRisk(context, question, std::move(flow));
      co_await std::move(awaited10);
      break;
    }
    case DamagedRecordAction::voidIt: {
      const bool takeout = record.kind == UnreadableRecordKind::takeout;
      RiskQuestion question{takeout ? QStringLiteral("Void takeout ticket?") : QStringLiteral("Void 1 order?"),
                            QStringLiteral("This can't be undone."),
                            takeout ? QStringLiteral("Void & Refund") : QStringLiteral("Void Order"),
                            QStringLiteral("block"), nullptr};
      ReasonPrompt prompt{QStringLiteral("e.g. record could not be read"),
                          takeout ? QStringLiteral("This ticket is paid. Refund the customer.")
                                  : QStringLiteral("This order could not be read, so it cannot be charged.")};
      ReasonFlow flow;
      flow.work = [repository, member, id, uid, actor](QString reason, AppNotifier notifier) -> QCoro::Task<bool> {
        // The work returns nothing, so the outcome comes back through this shared value, which
        // both lambdas keep alive.
        auto outcome = std::make_shared<VoidPrintOutcome>(VoidPrintOutcome::nothingToRecall);
        AppNotifier::Work voiding = [repository, member, id, uid, actor, reason, outcome]() -> QCoro::Task<void> {
          auto awaited11 = voidOrderAs(repository, actor(), member(), id, reason.toStdString(), uid());
          *outcome = co_await std::move(awaited11);
        };
        auto awaited12 = notifier.run(std::move(voiding), QStringLiteral("Couldn't void the order. Try again."));
        const bool done = co_await std::move(awaited12);
        // No success text is passed to the notifier above, because what to say depends on the
        // outcome; it is shown here, after success only.
        if (done) showVoidOutcome(notifier, *outcome);
        co_return done;
      };
      auto awaited13 = askRiskWithReason(context, question, prompt, std::move(flow));
      co_await std::move(awaited13);
      break;
    }
  }
}

void showDamagedRecords(QQuickItem* context, const QString& dayId) {
  showAppNotice(QPointer<QQuickItem>(context), {QStringLiteral("Quorvel.Compliance"), QStringLiteral("DamagedRecordsDialog")}, QVariantMap{{"dayId", dayId}});
}

}  // namespace quorvel
