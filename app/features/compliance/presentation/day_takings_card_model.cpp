/*
 * Keeps one day's takings card in step with its two inputs, the day's takings and the business
 * settings. setDayId() points the keyed watch at the day; compute() then reads both inputs and
 * turns them into a load state with either an error text or the figures and their tiles. retry()
 * asks for the inputs again.
 */
#include "features/compliance/presentation/day_takings_card_model.h"

#include "core/data/business/business_settings_provider.h"
#include "core/errors/error_messages.h"
#include "core/providers/known.h"
#include "core/providers/providers.h"
#include "features/compliance/takings/takings_providers.h"

namespace quorvel {

DayTakingsCardModel::DayTakingsCardModel(QObject* parent)
    : ComplianceViewModel(parent),
      tiles_(std::make_unique<RowList<TakingsTile>>(
          std::vector<RowRole<TakingsTile>>{
              {"title", [](const TakingsTile& tile) { return QVariant(tile.title); }},
              {"amount", [](const TakingsTile& tile) { return QVariant(tile.amount); }},
              {"count", [](const TakingsTile& tile) { return QVariant(tile.count); }}},
          [](const TakingsTile& tile) { return tile.key; }, this)) {}

DayTakingsCardModel::~DayTakingsCardModel() = default;

void DayTakingsCardModel::setDayId(const QString& dayId) {
  if (dayId_ == dayId) return;
  dayId_ = dayId;
  // An emptied id drops the earlier day's watch, so that day no longer drives this card.
  if (dayId_.isEmpty()) takingsIn_.clear();
  else takingsIn_.watch(dayTakingsProvider(dayId_.toStdString()));
  scheduleRecompute();
  Q_EMIT changed();
}

void DayTakingsCardModel::compute(ProviderContainer& c) {
  // Without a day the card counts as loading. The figures and tiles keep their earlier contents,
  // so state_ decides whether they apply.
  if (dayId_.isEmpty()) {
    state_ = 0;
    return;
  }
  const auto both = bothKnown(c.read(dayTakingsProvider(dayId_.toStdString())), c.read(knownBusinessSettingsProvider));
  switch (factState(both)) {
    case FactState::loading: state_ = 0; return;
    case FactState::failed:
      state_ = 2;
      errorText_ = friendlyError(both.errorOrNull()->error, QStringLiteral("Couldn't read sales records."));
      return;
    case FactState::known: break;
  }
  state_ = 1;
  // The tiles are built from figures_, so it has to be filled first.
  figures_ = takingsCardTexts(both.value().first, QString::fromStdString(both.value().second.currencySymbol));
  tiles_->replace(takingsTiles(figures_));
}

void DayTakingsCardModel::retry() {
  ProviderContainer* c = container();
  if (!c) return;
  if (!dayId_.isEmpty()) retryDayTakings(*c, dayId_.toStdString());
  c->invalidate(businessSettingsProvider);
}

}  // namespace quorvel
