#pragma once

#include "core/platform/clock.h"
#include "core/providers/async_value.h"
#include "core/providers/known.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <exception>
#include <memory>

namespace quorvel {

inline constexpr std::chrono::milliseconds kStallTime{15000};

// Where the data comes from: it picks the icon and the wording of failures.
namespace AsyncDataSource {
Q_NAMESPACE
QML_ELEMENT
enum Value { Cloud, Ledger };
Q_ENUM_NS(Value)
}  // namespace AsyncDataSource

QString asyncSourceIcon(AsyncDataSource::Value source);
QString asyncStallText(AsyncDataSource::Value source);
// The failure's text under its title: the friendly text, with "Couldn't read sales records."
// as the ledger's fallback.
QString asyncFailureMessage(AsyncDataSource::Value source, const std::exception_ptr& error);
// One line of text from an async value: the value, empty while loading, "Couldn't load <what>".
QString asyncText(int state, const QString& value, const QString& what);

// One asynchronous fact as a screen shows it: known (with its value), loading or failed (with
// its error). View models fill it from the provider container's async values.
class AsyncFact : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(State state READ state NOTIFY changed)
  Q_PROPERTY(QVariant value READ value NOTIFY changed)

 public:
  enum State { Known, Loading, Failed };
  Q_ENUM(State)

  explicit AsyncFact(QObject* parent = nullptr) : QObject(parent) {}

  State state() const { return state_; }
  QVariant value() const { return value_; }
  const std::exception_ptr& error() const { return error_; }

  Q_INVOKABLE void setLoading();
  Q_INVOKABLE void setKnown(const QVariant& value);
  void setFailed(std::exception_ptr error);

 Q_SIGNALS:
  void changed();

 private:
  State state_ = Loading;
  QVariant value_;
  std::exception_ptr error_;
};

// Shows a provider's async value through `fact`; `toVariant` turns a known value into what QML
// reads. A refresh on request keeps the loaded view; a recomputation shows loading again.
template <class T, class ToVariant>
void showAsyncValue(AsyncFact& fact, const AsyncValue<T>& value, ToVariant toVariant) {
  switch (factState(value)) {
    case FactState::known: fact.setKnown(toVariant(value.value())); break;
    case FactState::failed: fact.setFailed(value.error().error); break;
    case FactState::loading: fact.setLoading(); break;
  }
}

// The decisions behind AsyncDataView.qml: which view shows, the stall notice after 15 seconds
// of one loading view, and the failure's texts.
class AsyncDataViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(quorvel::AsyncFact* fact READ fact WRITE setFact NOTIFY factChanged)
  Q_PROPERTY(int source READ source WRITE setSource NOTIFY factChanged)
  Q_PROPERTY(int view READ view NOTIFY viewChanged)
  Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY viewChanged)
  Q_PROPERTY(QString stallText READ stallText NOTIFY factChanged)
  Q_PROPERTY(QString icon READ icon NOTIFY factChanged)

 public:
  enum View { LoadedView, LoadingView, StalledView, FailedView };
  Q_ENUM(View)

  explicit AsyncDataViewModel(QObject* parent = nullptr) : QObject(parent) {}

  AsyncFact* fact() const { return fact_; }
  void setFact(AsyncFact* fact);
  int source() const { return source_; }
  void setSource(int source);
  int view() const;
  QString failureMessage() const;
  QString stallText() const { return asyncStallText(AsyncDataSource::Value(source_)); }
  QString icon() const { return asyncSourceIcon(AsyncDataSource::Value(source_)); }

  // "Try Again" on the stall notice: back to the spinner for another full stall time.
  Q_INVOKABLE void retryStalled();

 Q_SIGNALS:
  void factChanged();
  void viewChanged();

 private:
  void follow();
  void startStallClock();

  QPointer<AsyncFact> fact_;
  int source_ = AsyncDataSource::Cloud;
  bool loadingShown_ = false;
  bool stalled_ = false;
  std::unique_ptr<ClockTimer> stallTimer_;
};

}  // namespace quorvel
