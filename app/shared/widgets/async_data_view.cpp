/*
 * Decides which of four views stands for an asynchronously loaded value: loading, stalled, loaded
 * or failed. A fact holds the state and signals each change; the view model follows one fact, runs
 * a stall timer while it loads, and derives the view on request. Stalling belongs to the view
 * model alone, so the fact still counts as loading then.
 */
#include "shared/widgets/async_data_view.h"

#include "core/errors/error_messages.h"

namespace quorvel {

QString asyncSourceIcon(AsyncDataSource::Value source) {
  return source == AsyncDataSource::Ledger ? QStringLiteral("storage") : QStringLiteral("cloud_off");
}

QString asyncStallText(AsyncDataSource::Value source) {
  return source == AsyncDataSource::Ledger
             ? QStringLiteral("This is taking longer than usual. Try again, or restart the app.")
             : QStringLiteral("This is taking longer than usual. Check your network and try again.");
}

QString asyncFailureMessage(AsyncDataSource::Value source, const std::exception_ptr& error) {
  if (source == AsyncDataSource::Ledger) return friendlyError(error, QStringLiteral("Couldn't read sales records."));
  return friendlyError(error);
}

QString asyncText(int state, const QString& value, const QString& what) {
  switch (state) {
    case AsyncFact::Known: return value;
    case AsyncFact::Failed: return QStringLiteral("Couldn't load ") + what;
    default: return QString();
  }
}

void AsyncFact::setLoading() {
  // The earlier value and error are left in place while loading.
  state_ = Loading;
  Q_EMIT changed();
}

void AsyncFact::setKnown(const QVariant& value) {
  state_ = Known;
  value_ = value;
  error_ = nullptr;
  Q_EMIT changed();
}

void AsyncFact::setFailed(std::exception_ptr error) {
  state_ = Failed;
  error_ = std::move(error);
  Q_EMIT changed();
}

void AsyncDataViewModel::setFact(AsyncFact* fact) {
  if (fact_ == fact) return;
  // Without this, changes of the previous fact would keep driving this view.
  if (fact_) disconnect(fact_, nullptr, this, nullptr);
  fact_ = fact;
  if (fact_) connect(fact_, &AsyncFact::changed, this, &AsyncDataViewModel::follow);
  Q_EMIT factChanged();
  // Called directly because the new fact may have settled already and send no further signal.
  follow();
}

void AsyncDataViewModel::setSource(int source) {
  if (source_ == source) return;
  source_ = source;
  Q_EMIT factChanged();
  Q_EMIT viewChanged();
}

int AsyncDataViewModel::view() const {
  // No fact counts as loading, so it can stall too.
  const int state = fact_ ? fact_->state() : AsyncFact::Loading;
  if (state == AsyncFact::Known) return LoadedView;
  if (state == AsyncFact::Failed) return FailedView;
  return stalled_ ? StalledView : LoadingView;
}

QString AsyncDataViewModel::failureMessage() const {
  if (!fact_ || fact_->state() != AsyncFact::Failed) return QString();
  return asyncFailureMessage(AsyncDataSource::Value(source_), fact_->error());
}

// Each time the loading view appears anew its stall clock starts from zero.
void AsyncDataViewModel::follow() {
  const bool loading = !fact_ || fact_->state() == AsyncFact::Loading;
  // Only entering the loading state starts the clock; a repeated setLoading() neither restarts it
  // nor hides a stalled view.
  if (loading && !loadingShown_) {
    stalled_ = false;
    startStallClock();
  } else if (!loading) {
    // Dropping the timer keeps a settled view from being marked stalled later.
    stallTimer_.reset();
    stalled_ = false;
  }
  loadingShown_ = loading;
  Q_EMIT viewChanged();
}

void AsyncDataViewModel::startStallClock() {
  stallTimer_ = Clock::current().startTimer(kStallTime, [this] {
    stalled_ = true;
    Q_EMIT viewChanged();
  });
}

void AsyncDataViewModel::retryStalled() {
  // Returns to the loading view with a full new stall period; the fact itself is not touched.
  stalled_ = false;
  startStallClock();
  Q_EMIT viewChanged();
}

}  // namespace quorvel
