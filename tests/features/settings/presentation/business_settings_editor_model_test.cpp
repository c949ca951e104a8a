/*
 * Checks the model behind the business settings form, from the stored settings through edits to a
 * save. Starting fills the texts and the chosen indexes; country and province choices then rewrite
 * the tax text, and errors follow the fields. The last test saves through a real SettingsWriter
 * against an in-memory document store, with a switch for being offline. The model needs its
 * container before a valid form can be saved, and it asks to be closed only after a save succeeds.
 */
#include "features/settings/presentation/business_settings_editor_model.h"

#include "core/data/firestore/cloud_fixture.h"
#include "core/data/firestore/online_writer.h"
#include "core/platform/clock.h"
#include "features/settings/providers/settings_writer_provider.h"
#include "features/settings/services/settings_writer.h"
#include "support/member_fixtures.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

using cloud::testing::Device;
using cloud::testing::user;

// The currency is X in each case, yet the CA rows expect CAD: the editor takes its currency from
// the country's entry, not from these fields.
BusinessSettings stored(const char* country, std::optional<std::string> province, double taxRate, double bagFee) {
  BusinessSettings settings;
  settings.countryCode = country;
  settings.countryName = country;
  settings.currencyCode = "X";
  settings.currencySymbol = "x";
  settings.provinceCode = std::move(province);
  settings.taxRate = taxRate;
  settings.bagFeePerBag = bagFee;
  return settings;
}

// Returns -1 for a code that is not supported, the same value the editor uses for no choice.
int indexOf(const char* code) {
  const auto& all = supportedCountries();
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i].countryCode == code) return int(i);
  return -1;
}

TEST(BusinessSettingsEditorTest, StartsFromTheStoredSettings) {
  struct Case {
    BusinessSettings settings;
    int country;
    bool showProvince;
    int province;
    QString tax, bag, currency, prefix;
  };
  // An unknown country leaves nothing selected and no currency, but keeps the tax rate. New York
  // under Canada leaves the province unselected. A rate of 0.13 shows as "13" and a fee of 2 as
  // "2.00"; a zero rate shows as "0", while a zero fee shows as empty.
  const Case cases[] = {
      {stored("ZZ", std::nullopt, 0.2, 0), -1, false, -1, "20", "", "", ""},
      {stored("CA", std::string("NY"), 0.13, 2), indexOf("CA"), true, -1, "13", "2.00", "CAD  ($)", "$"},
      {stored("CA", std::string("QC"), 0.14975, 0.25), indexOf("CA"), true, 10, "14.975", "0.25", "CAD  ($)", "$"},
      {stored("GB", std::nullopt, 0, 0), indexOf("GB"), false, -1, "0", "", "GBP  (\u00a3)", "\u00a3"},
  };
  for (const auto& c : cases) {
    BusinessSettingsEditorModel editor;
    editor.start(c.settings);
    const auto what = c.settings.countryCode;
    EXPECT_EQ(editor.countryIndex(), c.country) << what;
    EXPECT_EQ(editor.showProvince(), c.showProvince) << what;
    EXPECT_EQ(editor.provinceIndex(), c.province) << what;
    EXPECT_EQ(editor.taxRateText(), c.tax) << what;
    EXPECT_EQ(editor.bagFeeText(), c.bag) << what;
    EXPECT_EQ(editor.showCurrency(), !c.currency.isEmpty()) << what;
    EXPECT_EQ(editor.currencyText(), c.currency) << what;
    EXPECT_EQ(editor.bagFeePrefix(), c.prefix) << what;
    EXPECT_EQ(editor.countryError(), "") << what;  // nothing shows before a save
  }
}

TEST(BusinessSettingsEditorTest, CountryAndProvinceChangesSetTheTaxText) {
  BusinessSettingsEditorModel editor;
  editor.start(stored("CA", std::string("ON"), 0.13, 0));
  EXPECT_EQ(editor.provinceLabel(), "Province");
  editor.chooseProvince(10);  // Quebec
  EXPECT_EQ(editor.taxRateText(), "14.975");
  // Changing the country drops the chosen province and takes the new country's own rate, 20 for
  // GB.
  editor.chooseCountry(indexOf("GB"));
  EXPECT_FALSE(editor.showProvince());
  EXPECT_FALSE(editor.province());
  EXPECT_EQ(editor.taxRateText(), "20");
  editor.setTaxRateText("17.5");
  // The US brings no rate of its own, so the typed 17.5 survives until a state replaces it with
  // its rate, 4 for Alabama.
  editor.chooseCountry(indexOf("US"));
  EXPECT_EQ(editor.taxRateText(), "17.5");  // kept until a state is chosen
  EXPECT_TRUE(editor.showProvince());
  EXPECT_EQ(editor.provinceLabel(), "State");
  EXPECT_EQ(editor.provinceIndex(), -1);
  EXPECT_EQ(editor.provinceNames().first(), "Alabama");
  editor.chooseProvince(0);
  EXPECT_EQ(editor.taxRateText(), "4");
}

// Text errors appear as soon as the text is wrong, but a missing country or province is reported
// only after a save was tried.
TEST(BusinessSettingsEditorTest, FieldErrorsFollowTheTextAndTheSubmission) {
  BusinessSettingsEditorModel editor;
  editor.start(stored("ZZ", std::nullopt, 0.2, 0));
  editor.setTaxRateText("2a");
  EXPECT_EQ(editor.taxRateError(), "Enter a tax rate like 20, or leave it empty for no tax.");
  editor.setBagFeeText("-1");
  EXPECT_EQ(editor.bagFeeError(), "Enter a bag fee like 0.25, or leave it empty for no bag charge.");
  // Empty is a valid entry for both fields and clears their errors.
  editor.setTaxRateText("");
  editor.setBagFeeText("");
  EXPECT_EQ(editor.taxRateError(), "");
  EXPECT_EQ(editor.bagFeeError(), "");

  editor.save();  // no container: refused by the form before anything else
  EXPECT_EQ(editor.countryError(), "Choose a country.");
  EXPECT_FALSE(editor.saving());
  // After the refused save the errors follow each choice without another save: picking Canada
  // clears the country error and at once raises the province one.
  editor.chooseCountry(indexOf("CA"));
  EXPECT_EQ(editor.countryError(), "");
  EXPECT_EQ(editor.provinceError(), "Choose a province.");
}

TEST(BusinessSettingsEditorTest, SavesThroughTheWriterAndClosesOnSuccessOnly) {
  // Declared first, so it is destroyed last and stays in force while the store, the writers and
  // the editor are taken down.
  ScopedVirtualClock clock;
  auto server = std::make_shared<cloud::DocumentStore>();
  Device owner{server, user("own1")};
  // The lambda below reads this through a reference each time it is asked for the status, so
  // setting it to true later reaches the same writer.
  bool online = false;
  auto onlineWriter = OnlineWriter::create(
      [&online] { return Stream<ConnectionStatus>::value(online ? ConnectionStatus::online : ConnectionStatus::offline); },
      OnlineWriter::transactionsOf(owner.client), OnlineWriter::serverChecksOf());
  auto writer = std::make_shared<SettingsWriter>("own1", [] { return testing::knownMember(true, "active"); },
                                                 onlineWriter, owner.client);
  // Must outlive the editor, which is given its address and declared after it.
  ProviderContainer container({settingsWriterProvider.overrideWithValue(writer)});

  BusinessSettingsEditorModel editor;
  editor.useContainer(&container);
  editor.start(stored("CA", std::string("ON"), 0.13, 0.1));
  QSignalSpy closed(&editor, &BusinessSettingsEditorModel::closeRequested);

  editor.save();  // offline: the dialog stays open with everything as entered
  // Saving goes on after save() returns, so the pending work has to run before the outcome is
  // checked.
  cloud::testing::settle();
  EXPECT_FALSE(editor.saving());
  EXPECT_EQ(closed.count(), 0);
  EXPECT_EQ(editor.taxRateText(), "13");

  online = true;
  editor.save();
  cloud::testing::settle();
  EXPECT_EQ(closed.count(), 1);
  // Read from the server, so a write that had only reached the device's own copy would not pass.
  const auto setup = cloud::testing::finish(owner.client->doc("businesses/own1/settings/setup").get(cloud::Source::server));
  // The starting settings hold only the code ON, so the name comes from the country table.
  EXPECT_EQ(setup.get("provinceName"), cloud::Value("Ontario"));
  EXPECT_EQ(setup.get("bagFeePerBag"), cloud::Value(0.1));

  // A bag fee too large for money passes the field and fails the save.
  editor.setBagFeeText("9000000001");
  EXPECT_EQ(editor.bagFeeError(), "");
  editor.save();
  cloud::testing::settle();
  // Still 1, counted from the successful save: the failed one must not ask to close, and it must
  // also clear the saving flag so the form can be used again.
  EXPECT_EQ(closed.count(), 1);
  EXPECT_FALSE(editor.saving());
}

}  // namespace
}  // namespace quorvel
