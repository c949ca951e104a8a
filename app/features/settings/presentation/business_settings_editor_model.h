#pragma once

// The decisions behind BusinessSettingsEditor.qml (the Business & Tax dialog): the country and
// its state or province with their default tax rates, the currency that follows the country,
// the live checks of the tax and bag-fee texts, and the save through the settings writer.

#include "features/settings/presentation/settings_texts.h"
#include "core/data/business/business_settings.h"
#include "core/data/countries/country_data.h"
#include "core/providers/provider_container.h"
#include "shared/widgets/screen_model.h"

#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class SettingsWriter;

// The editor's starting texts: the rate in percent (0.13 -> "13", 0.14975 -> "14.975") and the
// bag fee as money input ("2.00"), empty when it is not above 0.
QString taxRateInputText(double rate);
QString bagFeeInputText(double bagFeePerBag);

class BusinessSettingsEditorModel : public quorvel::ScreenModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(quorvel::SettingsTexts* texts READ texts CONSTANT)
  Q_PROPERTY(QStringList countryNames READ countryNames CONSTANT)
  Q_PROPERTY(int countryIndex READ countryIndex NOTIFY changed)
  Q_PROPERTY(bool showProvince READ showProvince NOTIFY changed)
  Q_PROPERTY(QString provinceLabel READ provinceLabel NOTIFY changed)
  Q_PROPERTY(QStringList provinceNames READ provinceNames NOTIFY changed)
  Q_PROPERTY(int provinceIndex READ provinceIndex NOTIFY changed)
  Q_PROPERTY(bool showCurrency READ showCurrency NOTIFY changed)
  Q_PROPERTY(QString currencyText READ currencyText NOTIFY changed)
  Q_PROPERTY(QString bagFeePrefix READ bagFeePrefix NOTIFY changed)
  Q_PROPERTY(QString taxRateText READ taxRateText WRITE setTaxRateText NOTIFY changed)
  Q_PROPERTY(QString bagFeeText READ bagFeeText WRITE setBagFeeText NOTIFY changed)
  Q_PROPERTY(QString countryError READ countryError NOTIFY changed)
  Q_PROPERTY(QString provinceError READ provinceError NOTIFY changed)
  Q_PROPERTY(QString taxRateError READ taxRateError NOTIFY changed)
  Q_PROPERTY(QString bagFeeError READ bagFeeError NOTIFY changed)
  Q_PROPERTY(bool saving READ saving NOTIFY changed)
  Q_PROPERTY(bool submitted READ submitted NOTIFY changed)

 public:
  SettingsTexts* texts() const { return texts_; }
  explicit BusinessSettingsEditorModel(QObject* parent = nullptr);
  ~BusinessSettingsEditorModel() override;

  // Tests give the container; in a window the dialog finds it through the provider scope.
  // The settings read when the dialog opened.
  Q_INVOKABLE void startFromKnown();
  void start(const BusinessSettings& settings);

  static QStringList countryNames();
  int countryIndex() const;
  bool showProvince() const { return country_ && country_->hasProvinces(); }
  QString provinceLabel() const;
  QStringList provinceNames() const;
  int provinceIndex() const;
  bool showCurrency() const { return country_.has_value(); }
  QString currencyText() const;
  QString bagFeePrefix() const;
  QString taxRateText() const { return taxRateText_; }
  void setTaxRateText(const QString& text);
  QString bagFeeText() const { return bagFeeText_; }
  void setBagFeeText(const QString& text);
  // Shown once the form was submitted.
  QString countryError() const;
  QString provinceError() const;
  // Shown at once while typing.
  QString taxRateError() const;
  QString bagFeeError() const;
  bool saving() const { return saving_; }
  bool submitted() const { return submitted_; }
  const std::optional<CountryData>& country() const { return country_; }
  const std::optional<ProvinceData>& province() const { return province_; }

  Q_INVOKABLE void chooseCountry(int index);
  Q_INVOKABLE void chooseProvince(int index);
  // Submits: with an error shown nothing is saved; else saves through the run step and emits
  // closeRequested on success.
  Q_INVOKABLE void save();
  Q_INVOKABLE void cancel();

 Q_SIGNALS:
  void changed();
  void closeRequested();

 private:
  static QCoro::Task<void> runSave(QPointer<BusinessSettingsEditorModel> self, std::shared_ptr<SettingsWriter> writer,
                                   QString bagFee, std::optional<CountryData> country,
                                   std::optional<ProvinceData> province, QString taxRate);

  std::optional<CountryData> country_;
  std::optional<ProvinceData> province_;
  QString taxRateText_;
  QString bagFeeText_;
  bool saving_ = false;
  bool submitted_ = false;
  SettingsTexts* texts_ = new SettingsTexts(this);
};

}  // namespace quorvel
