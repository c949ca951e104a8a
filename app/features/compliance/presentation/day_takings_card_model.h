/*
 * Offers one day's takings to QML as ready-made texts. The day id has to be set first, as the load
 * state stays 0 without one. A change in the takings or the settings leads to a recompute, which
 * fills the private fields that the plain getters return. Figures and tiles are written only when
 * the state becomes 1, so a later loading or failed state leaves the older ones in place.
 */
#pragma once

#include "features/compliance/presentation/compliance_view_model.h"
#include "core/data/business/business_settings_provider.h"
#include "features/compliance/takings/takings_providers.h"
#include "features/compliance/presentation/takings_card_texts.h"
#include "shared/widgets/row_list.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace quorvel {

// The takings card of one day: loading, failed ("Couldn't load the takings") or the figures.
class DayTakingsCardModel : public quorvel::ComplianceViewModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString dayId READ dayId WRITE setDayId NOTIFY changed)
  Q_PROPERTY(int loadState READ loadState NOTIFY changed)  // 0 loading, 1 known, 2 failed
  Q_PROPERTY(QString errorTitle READ errorTitle CONSTANT)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  Q_PROPERTY(QString total READ total NOTIFY changed)
  Q_PROPERTY(QString cash READ cash NOTIFY changed)
  Q_PROPERTY(QString card READ card NOTIFY changed)
  Q_PROPERTY(double cashWeight READ cashWeight NOTIFY changed)
  Q_PROPERTY(double cardWeight READ cardWeight NOTIFY changed)
  Q_PROPERTY(QString voidsAmount READ voidsAmount NOTIFY changed)
  Q_PROPERTY(QString voidsCount READ voidsCount NOTIFY changed)
  Q_PROPERTY(QString refundsAmount READ refundsAmount NOTIFY changed)
  Q_PROPERTY(QString refundsCount READ refundsCount NOTIFY changed)
  Q_PROPERTY(QString discounts READ discounts NOTIFY changed)
  Q_PROPERTY(QString ordersLine READ ordersLine NOTIFY changed)
  // Roles: title, amount, count.
  Q_PROPERTY(quorvel::RowListModel* tiles READ tiles CONSTANT)

 public:
  explicit DayTakingsCardModel(QObject* parent = nullptr);
  ~DayTakingsCardModel() override;

  QString dayId() const { return dayId_; }
  void setDayId(const QString& dayId);
  int loadState() const { return state_; }
  QString errorTitle() const { return QStringLiteral("Couldn't load the takings"); }
  QString errorText() const { return errorText_; }
  const TakingsCardTexts& figures() const { return figures_; }
  RowList<TakingsTile>* tiles() const { return tiles_.get(); }
  QString total() const { return figures_.total; }
  QString cash() const { return figures_.cash; }
  QString card() const { return figures_.card; }
  // Raw pence as a double, not a fraction of the total: cashPence 7500 and cardPence 2500 give
  // 7500.0 and 2500.0, so only the ratio between the two weights, here 3 to 1, has a meaning.
  double cashWeight() const { return double(figures_.cashPence); }
  double cardWeight() const { return double(figures_.cardPence); }
  QString voidsAmount() const { return figures_.voidsAmount; }
  QString voidsCount() const { return figures_.voidsCount; }
  QString refundsAmount() const { return figures_.refundsAmount; }
  QString refundsCount() const { return figures_.refundsCount; }
  QString discounts() const { return figures_.discounts; }
  QString ordersLine() const { return figures_.ordersLine; }

  // Takes the width as an argument, so a QML binding that passes its own width is evaluated again
  // when that changes.
  Q_INVOKABLE int tileColumnsAt(double width) const { return takingsTileColumns(width); }
  Q_INVOKABLE void retry();

 protected:
  void compute(ProviderContainer& container) override;

 private:
  QString dayId_;
  int state_ = 0;
  QString errorText_;
  TakingsCardTexts figures_;
  // Created once in the constructor and then only refilled, which the CONSTANT tiles property
  // relies on.
  std::unique_ptr<RowList<TakingsTile>> tiles_;

  // The inputs; the takings are those of the day given.
  WatchedOf<decltype(knownBusinessSettingsProvider)> settingsIn_{*this, knownBusinessSettingsProvider, recomputes()};
  // Has no day to follow until setDayId() gives it one.
  WatchedKeyed<decltype(dayTakingsProvider(std::string()))> takingsIn_{*this, recomputes()};
  // Declared after the inputs: members are built in declaration order, so the watches exist before
  // this can call recompute().
  ContainerBound recomputed_{*this, [this](ProviderContainer&) { recompute(); }};
};

}  // namespace quorvel
