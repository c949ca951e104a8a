/*
 * Holds the state of the Business & Tax form: the chosen country and province, the two raw texts,
 * and whether a submit was tried or a save is running. Each accepted edit emits `changed`, on
 * which the derived values such as errors, names and currency are read again. save() refuses on
 * the same error methods the form shows, then hands copies of the inputs to a coroutine that
 * reports the result and asks for the dialog to close after a success.
 */
#include "features/settings/presentation/business_settings_editor_model.h"

#include "core/data/business/business_settings_provider.h"
#include "core/format/decimal_input.h"
#include "core/format/money_format.h"
#include "core/format/percent_format.h"
#include "features/settings/models/business_charges.h"
#include "features/settings/providers/settings_writer_provider.h"
#include "features/settings/services/settings_writer.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/provider_scope.h"

namespace quorvel {

QString taxRateInputText(double rate) { return formatPercentNumber(rate * 100); }

QString bagFeeInputText(double bagFeePerBag) { return bagFeePerBag > 0 ? amountInputText(bagFeePerBag) : QString(); }

BusinessSettingsEditorModel::BusinessSettingsEditorModel(QObject* parent) : ScreenModel(parent) {}

BusinessSettingsEditorModel::~BusinessSettingsEditorModel() = default;

// Without a container, or while the settings have no value, the form keeps the state it has. The
// settings are read once here, so a later change of them does not overwrite what is being edited.
void BusinessSettingsEditorModel::startFromKnown() {
  if (ProviderContainer* found = container()) {
    const AsyncValue<BusinessSettings> known = found->read(knownBusinessSettingsProvider);
    if (const BusinessSettings* settings = known.valueOrNull()) start(*settings);
  }
}

void BusinessSettingsEditorModel::start(const BusinessSettings& settings) {
  // Cleared first, so an unknown country or province code leaves the field unchosen instead of
  // showing an earlier choice.
  country_.reset();
  province_.reset();
  if (const CountryData* found = countryByCode(settings.countryCode)) {
    country_ = *found;
    for (const auto& p : found->provinces)
      if (settings.provinceCode && p.provinceCode == *settings.provinceCode) {
        province_ = p;
        break;
      }
  }
  // The stored rate is shown, not the default of the country or province, since the two may
  // differ.
  taxRateText_ = taxRateInputText(settings.taxRate);
  bagFeeText_ = bagFeeInputText(settings.bagFeePerBag);
  submitted_ = false;
  Q_EMIT changed();
}

QStringList BusinessSettingsEditorModel::countryNames() {
  QStringList names;
  for (const auto& c : supportedCountries()) names << QString::fromStdString(c.countryName);
  return names;
}

// Compares codes because `country_` is a copy, not an entry of the list. The index follows the
// order of countryNames() and is the one chooseCountry() takes; -1 means nothing is chosen.
int BusinessSettingsEditorModel::countryIndex() const {
  if (!country_) return -1;
  const auto& all = supportedCountries();
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i].countryCode == country_->countryCode) return int(i);
  return -1;
}

QString BusinessSettingsEditorModel::provinceLabel() const {
  // The namespace is needed: inside the class the plain name finds this member, which takes no
  // argument.
  return country_ ? quorvel::provinceLabel(*country_) : QStringLiteral("Province");
}

QStringList BusinessSettingsEditorModel::provinceNames() const {
  QStringList names;
  if (country_)
    for (const auto& p : country_->provinces) names << QString::fromStdString(p.provinceName);
  return names;
}

int BusinessSettingsEditorModel::provinceIndex() const {
  if (!country_ || !province_) return -1;
  for (std::size_t i = 0; i < country_->provinces.size(); ++i)
    if (country_->provinces[i].provinceCode == province_->provinceCode) return int(i);
  return -1;
}

QString BusinessSettingsEditorModel::currencyText() const {
  if (!country_) return {};
  return QString::fromStdString(country_->currencyCode) + QStringLiteral("  (") +
         QString::fromStdString(country_->currencySymbol) + QLatin1Char(')');
}

QString BusinessSettingsEditorModel::bagFeePrefix() const {
  return country_ ? QString::fromStdString(country_->currencySymbol) : QString();
}

void BusinessSettingsEditorModel::setTaxRateText(const QString& text) {
  // An equal text emits nothing, so a bound field that writes back the value it was just given
  // does not start another round of updates.
  if (taxRateText_ == text) return;
  taxRateText_ = text;
  Q_EMIT changed();
}

void BusinessSettingsEditorModel::setBagFeeText(const QString& text) {
  if (bagFeeText_ == text) return;
  bagFeeText_ = text;
  Q_EMIT changed();
}

QString BusinessSettingsEditorModel::countryError() const {
  return submitted_ && !country_ ? QStringLiteral("Choose a country.") : QString();
}

QString BusinessSettingsEditorModel::provinceError() const {
  if (!submitted_ || !country_) return {};
  return provinceProblem(*country_, province_).value_or(QString());
}

QString BusinessSettingsEditorModel::taxRateError() const { return taxRateProblem(taxRateText_).value_or(QString()); }

QString BusinessSettingsEditorModel::bagFeeError() const { return bagFeeProblem(bagFeeText_).value_or(QString()); }

void BusinessSettingsEditorModel::chooseCountry(int index) {
  const auto& all = supportedCountries();
  if (saving_ || index < 0 || index >= int(all.size())) return;
  country_ = all[std::size_t(index)];
  // The old province belongs to the former choice. Picking the same country again clears it too.
  province_.reset();
  // A country with provinces keeps the typed rate until a province is chosen.
  if (!country_->hasProvinces()) taxRateText_ = taxRateInputText(country_->defaultTaxRate);
  Q_EMIT changed();
}

void BusinessSettingsEditorModel::chooseProvince(int index) {
  if (saving_ || !country_ || index < 0 || index >= int(country_->provinces.size())) return;
  province_ = country_->provinces[std::size_t(index)];
  // Replaces a rate typed earlier; to keep a rate of their own, users type it after choosing the
  // province.
  taxRateText_ = taxRateInputText(province_->defaultTaxRate);
  Q_EMIT changed();
}

void BusinessSettingsEditorModel::cancel() {
  if (!saving_) Q_EMIT closeRequested();
}

void BusinessSettingsEditorModel::save() {
  if (saving_) return;
  // Must come before the checks: countryError() and provinceError() stay empty until this is set,
  // so a form without a country would otherwise pass.
  submitted_ = true;
  const bool refused = !countryError().isEmpty() || !provinceError().isEmpty() || !taxRateError().isEmpty() ||
                       !bagFeeError().isEmpty();
  ProviderContainer* found = container();
  // Without a container there is no writer to save with, so this attempt only brings up the
  // errors.
  if (refused || !found) {
    Q_EMIT changed();
    return;
  }
  // Set before the coroutine starts, so that a second save(), a new country or province and
  // cancel() are all ignored until it ends.
  saving_ = true;
  Q_EMIT changed();
  runSave(QPointer<BusinessSettingsEditorModel>(this), found->read(settingsWriterProvider), bagFeeText_, country_,
          province_, taxRateText_);
}

// Static and with its inputs by value, because the dialog may be destroyed during the save: the
// coroutine frame keeps the copies alive, and text typed meanwhile does not change what is saved.
QCoro::Task<void> BusinessSettingsEditorModel::runSave(QPointer<BusinessSettingsEditorModel> self,
                                                       std::shared_ptr<SettingsWriter> writer, QString bagFee,
                                                       std::optional<CountryData> country,
                                                       std::optional<ProvinceData> province, QString taxRate) {
  const AppNotifier notifier = AppNotifier::forItem(viewOf(self));
  AppNotifier::Work work = [writer, bagFee, country, province, taxRate] {
    return writer->saveBusinessCharges(bagFee, country, province, taxRate);
  };
  const bool saved =
      co_await notifier.run(std::move(work), QStringLiteral("Couldn't save the settings."), QStringLiteral("Settings saved."));
  // The model may be gone after the wait; then there is no flag to lower and nobody to signal.
  if (!self) co_return;
  self->saving_ = false;
  Q_EMIT self->changed();
  // After a failure the form stays open with its inputs, ready for another try.
  if (saved) Q_EMIT self->closeRequested();
}

}  // namespace quorvel
