/*
 * Keeps the state of a takeout dialog and derives its errors, bill and result from it. Settings,
 * member and order total come in through recompute(), typed values through the setters; a change
 * on either path ends in changed(), on which showLists() rebuilds the bill, address and discount
 * rows. Address lookups run as coroutines that may outlast the model, so an answer is checked
 * against a counter before it fills anything in. submit() reads the same derived values as the
 * bill, so the result agrees with what was shown.
 */
#include "features/takeout/presentation/takeout_dialog_model.h"

#include "core/data/business/business_settings_provider.h"
#include "core/reporting/error_reporter.h"
#include "core/format/decimal_input.h"
#include "core/format/text_limits.h"
#include "core/format/money_format.h"
#include "core/format/percent_format.h"
#include "core/platform/clock.h"
#include "core/providers/known.h"
#include "features/auth/providers/member_providers.h"
#include "core/sales_domain/cash_received.h"
#include "core/sales_domain/charge_breakdown.h"
#include "core/format/money.h"
#include "features/orders/providers/order_providers.h"
#include "features/auth/services/sales_permissions.h"
#include "shared/widgets/payment_controls.h"
#include "features/takeout/services/google_places_service.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/provider_scope.h"

#include <QQuickWindow>

namespace quorvel {

namespace {

// An empty string means no error, here and in the error getters built on it. Spaces alone count as
// blank.
QString blankError(const QString& text, const char* error) {
  return text.trimmed().isEmpty() ? QString::fromUtf8(error) : QString();
}

// A text over its limit says so whether or not the field must be filled.
QString lengthError(const QString& text, TextLimit limit) { return textTooLong(text, limit).value_or(QString()); }

// Missing wins over too long, so one message shows at a time. A field that isn't required goes
// straight to the length check.
QString fieldError(const QString& text, bool required, const char* blank, TextLimit limit) {
  const QString missing = required ? blankError(text, blank) : QString();
  return missing.isEmpty() ? lengthError(text, limit) : missing;
}

}  // namespace

std::string buildDeliveryAddress(const QStringList& parts) {
  QStringList kept;
  for (const QString& part : parts) {
    // Trimmed before the test, so a part of spaces leaves no stray comma: "A", " ", "B " gives "A,
    // B".
    const QString trimmed = part.trimmed();
    if (!trimmed.isEmpty()) kept.append(trimmed);
  }
  return kept.join(QStringLiteral(", ")).toStdString();
}

TakeoutDialogModel::TakeoutDialogModel(QObject* parent)
    : ScreenModel(parent),
      fact_(std::make_unique<AsyncFact>()),
      breakdown_(newBillBreakdownList(this)),
      suggestionRows_(std::make_unique<RowList<AddressSuggestionRow>>(
          std::vector<RowRole<AddressSuggestionRow>>{
              {"main", [](const AddressSuggestionRow& row) { return QVariant(row.main); }},
              {"secondary", [](const AddressSuggestionRow& row) { return QVariant(row.secondary); }}},
          [](const AddressSuggestionRow& row) { return row.placeId; }, this)),
      discountChips_(std::make_unique<RowList<DiscountChip>>(
          std::vector<RowRole<DiscountChip>>{{"label", [](const DiscountChip& chip) { return QVariant(chip.label); }},
                                             {"selected", [](const DiscountChip& chip) { return QVariant(chip.selected); }}},
          [](const DiscountChip& chip) { return chip.label; }, this)),
      sessionToken_(GooglePlacesService::createSessionToken()) {
  // Every change is told through changed(): the lists follow it, first of its listeners, so the
  // others read the new rows.
  connect(this, &TakeoutDialogModel::changed, this, &TakeoutDialogModel::showLists);
  // Nothing has been emitted yet, so the first rows are filled in by hand.
  showLists();
}

// Rebuilds all three lists from the current state. It must not emit changed(), which would call it
// again.
void TakeoutDialogModel::showLists() {
  breakdown_->replace(billBreakdownLines(charges(), bagsShown() ? bagCount_ : 0, symbol_));
  std::vector<AddressSuggestionRow> found;
  for (const GooglePlaceSuggestion& s : suggestions_)
    found.push_back({QString::fromStdString(s.placeId), QString::fromStdString(s.mainText),
                     QString::fromStdString(s.secondaryText)});
  suggestionRows_->replace(std::move(found));
  std::vector<DiscountChip> chips;
  // The same presets in the same order as in pickDiscount(), which finds the picked one by its row
  // index.
  for (const double preset : discountPresetsWithin(discountLimit())) {
    const QString text = formatPercentNumber(preset);
    chips.push_back({text + QStringLiteral("%"), discountText_.trimmed() == text});
  }
  discountChips_->replace(std::move(chips));
}

// Closing the dialog cancels a pending search; answers still on their way find it gone.
TakeoutDialogModel::~TakeoutDialogModel() = default;

// A new opening fee replaces whatever is in the fee field; the same fee again leaves typed text
// alone. A fee of 0 gives an empty field, which typedDeliveryFee() reads back as 0.
void TakeoutDialogModel::setOpeningDeliveryFee(double fee) {
  if (openingFee_ == fee) return;
  openingFee_ = fee;
  feeText_ = fee > 0 ? amountInputText(fee) : QString();
  Q_EMIT changed();
}

void TakeoutDialogModel::setOpeningCountry(const QString& country) {
  if (openingCountry_ == country) return;
  // Kept apart from country_, which staff can edit, so that it can still fill in a blank country
  // later.
  openingCountry_ = country;
  country_ = country;
  Q_EMIT changed();
}


void TakeoutDialogModel::start(ProviderContainer& container) {
  // Read once: the dialog keeps the lookup it opened with.
  if (!service_) service_ = container.read(googlePlacesServiceProvider);
  recompute();
}

// Takes in the live facts afresh. It does nothing until the model has a container, and tells of a
// change even when the values came out the same.
void TakeoutDialogModel::recompute() {
  ProviderContainer* c = container();
  if (!c) return;
  const AsyncValue<BusinessSettings> settings = c->read(knownBusinessSettingsProvider);
  // While the settings are loading or failed, the last known symbol, tax rate and bag fee stay in
  // use.
  if (factState(settings) == FactState::known) {
    symbol_ = QString::fromStdString(settings.value().currencySymbol);
    taxRate_ = settings.value().taxRate;
    bagFeePerBag_ = settings.value().bagFeePerBag;
  }
  // The view needs the state of the settings, not their content, so the value handed over is just
  // true.
  showAsyncValue(*fact_, settings, [](const auto&) { return QVariant(true); });
  const AsyncValue<MaybeMember> member = c->read(currentMemberProvider);
  // No member, or one not loaded yet, gives a limit of 0, which hides the discount and makes it
  // count as 0.
  memberLimit_ = member.hasValue() && member.value() ? member.value()->discountLimit() : 0;
  subtotal_ = c->read(currentOrderProvider).total();
  // Dropped for good when bags are no longer offered, so an old count does not come back if the
  // fee does.
  if (!bagsShown()) bagCount_ = 0;
  Q_EMIT changed();
}

void TakeoutDialogModel::retrySettings() {
  if (ProviderContainer* c = container()) c->invalidate(businessSettingsProvider);
}

// Shared by the plain text setters; field is one of this model's own members. Equal text returns
// early, so a bound control writing its text back does not set off another round of signals.
void TakeoutDialogModel::setText(QString& field, const QString& text) {
  if (field == text) return;
  field = text;
  Q_EMIT changed();
}

void TakeoutDialogModel::setBagCount(int count) {
  // Held to 0 to 5: 7 becomes 5 and -1 becomes 0. Without a bag fee any count becomes 0.
  count = bagsShown() ? std::clamp(count, 0, 5) : 0;
  if (bagCount_ == count) return;
  bagCount_ = count;
  Q_EMIT changed();
}

void TakeoutDialogModel::setMethod(int method) {
  // Any number other than cash or card clears the choice; -1, which method() gives for none,
  // therefore reads back as none.
  const std::optional<PaymentMethod> picked =
      method == int(PaymentMethod::cash) || method == int(PaymentMethod::card) ? std::optional(PaymentMethod(method))
                                                                               : std::nullopt;
  if (method_ == picked) return;
  method_ = picked;
  Q_EMIT changed();
}

void TakeoutDialogModel::setType(int type) {
  // Any number other than delivery means pickup.
  const TakeoutType picked = type == int(TakeoutType::delivery) ? TakeoutType::delivery : TakeoutType::pickup;
  type_ = picked;
  // The address fields keep their text, so going back to delivery finds them as they were;
  // submit() leaves them out for pickup.
  if (picked == TakeoutType::pickup) suggestions_.clear();
  Q_EMIT changed();
}

// ---- Address search ----

void TakeoutDialogModel::setSearchText(const QString& text) {
  if (search_ == text) return;
  search_ = text;
  // Before the signal, so listeners see the suggestions already cleared when the text has become
  // too short.
  searchNow(text);
  Q_EMIT changed();
}

// Starts the wait before a search, or gives searching up when the trimmed text has under 4
// characters. It does not emit for its own changes: the caller does, and the timer does when it
// fires.
void TakeoutDialogModel::searchNow(QString text) {
  const QString trimmed = text.trimmed();
  // Drops the wait begun by the previous text, so quick typing sends one search after the last
  // change rather than one per letter.
  searchTimer_.reset();
  if (trimmed.size() < 4) {
    suggestions_.clear();
    searchMessage_.clear();
    searching_ = false;
    ++searchCounter_;  // an answer still on its way belongs to a search given up
    return;
  }
  if (!service_) return;
  QPointer<TakeoutDialogModel> self(this);
  searchTimer_ = Clock::current().startTimer(kSearchWait, [self, trimmed] {
    if (!self) return;
    self->searching_ = true;
    self->searchMessage_.clear();
    // Numbers this search. If search 1 is still out when search 2 is sent, the counter is 2, and
    // answer 1 no longer matches and is dropped.
    const int generation = ++self->searchCounter_;
    Q_EMIT self->changed();
    // Not awaited: the coroutine carries on by itself, and failures of the lookup are caught
    // inside it.
    runSearch(self, self->service_, trimmed.toStdString(), self->sessionToken_, generation);
  });
}

// Static and with its arguments by value, because the model may be gone when the answer comes. The
// coroutine then owns all it needs, and self turns null instead of dangling.
QCoro::Task<void> TakeoutDialogModel::runSearch(QPointer<TakeoutDialogModel> self,
                                                std::shared_ptr<GooglePlacesService> service, std::string text,
                                                std::string token, int generation) {
  std::vector<GooglePlaceSuggestion> found;
  std::optional<QString> failure;
  // Outcomes are only noted in the try block and acted on after the check below, so a failure of
  // an outdated search is neither shown nor reported.
  std::exception_ptr unexpected;
  try {
    auto asking = service->autocomplete(std::move(text), std::move(token));
    found = co_await std::move(asking);
  } catch (const GooglePlacesException& e) {
    failure = QString::fromUtf8(e.what());
  } catch (...) {
    unexpected = std::current_exception();
  }
  // Gone, or a newer search was sent meanwhile: this answer is dropped.
  if (!self || generation != self->searchCounter_) co_return;
  self->searching_ = false;
  if (unexpected) {
    ErrorReporter::reportUnexpected(unexpected, {}, QStringLiteral("address search failed"));
    // Unexpected failures are reported and shown with a general message; the lookup's own
    // exceptions go to the user in their own words and are not reported.
    self->suggestions_.clear();
    self->searchMessage_ = QString::fromUtf8(GooglePlacesException::kMessage);
  } else if (failure) {
    self->suggestions_.clear();
    self->searchMessage_ = *failure;
  } else {
    // Keeps the first ones in the order given: of 8 found, 5 stay.
    if (found.size() > std::size_t(kMaxSuggestions)) found.resize(std::size_t(kMaxSuggestions));
    self->suggestions_ = std::move(found);
    self->searchMessage_ =
        self->suggestions_.empty() ? QStringLiteral("No address found. Enter it manually.") : QString();
  }
  Q_EMIT self->changed();
}

void TakeoutDialogModel::pickSuggestion(int index) {
  // The index comes from the view and may be out of date, so one outside the current list is
  // ignored.
  if (!service_ || index < 0 || std::size_t(index) >= suggestions_.size()) return;
  // A copy, since suggestions_ is cleared before the details are asked for.
  const GooglePlaceSuggestion picked = suggestions_[std::size_t(index)];
  const int request = ++detailCounter_;
  loadingDetails_ = true;
  suggestions_.clear();
  searchMessage_.clear();
  Q_EMIT changed();
  // Sends the token the searches used, so that search and pick belong to one lookup session.
  runDetails(this, service_, picked, sessionToken_, request);
}

QCoro::Task<void> TakeoutDialogModel::runDetails(QPointer<TakeoutDialogModel> self,
                                                 std::shared_ptr<GooglePlacesService> service,
                                                 GooglePlaceSuggestion suggestion, std::string token, int request) {
  std::optional<GoogleAddressDetails> details;
  std::optional<QString> failure;
  std::exception_ptr unexpected;
  try {
    auto asking = service->getPlaceDetails(suggestion.placeId, std::move(token));
    details = co_await std::move(asking);
  } catch (const GooglePlacesException& e) {
    failure = QString::fromUtf8(e.what());
  } catch (...) {
    unexpected = std::current_exception();
  }
  if (!self) co_return;
  // Only the latest pick may fill in the fields or end the loading state; an earlier one still
  // passes on to the token renewal below.
  if (request == self->detailCounter_) {
    self->loadingDetails_ = false;
    if (details) {
      const QString formatted = QString::fromStdString(details->formattedAddress);
      // Set directly: filling in the picked address is not a new search.
      self->search_ = formatted.isEmpty() ? QString::fromStdString(suggestion.fullText) : formatted;
      self->addressLine_ = QString::fromStdString(details->addressLine);
      self->unit_ = QString::fromStdString(details->unit);
      self->city_ = QString::fromStdString(details->city);
      self->postalCode_ = QString::fromStdString(details->postalCode);
      // An answer without a country gets the opening one, not what the field held before.
      self->country_ = details->country.empty() ? self->openingCountry_ : QString::fromStdString(details->country);
      self->placeId_ = suggestion.placeId.empty() ? std::nullopt : std::optional(suggestion.placeId);
      self->addressShown_ = true;
    } else {
      if (unexpected) ErrorReporter::reportUnexpected(unexpected, {}, QStringLiteral("address details failed"));
      // After a failure the address fields keep their content, and the message takes the place of
      // the suggestions.
      self->searchMessage_ = failure.value_or(QString::fromUtf8(GooglePlacesException::kMessage));
    }
  }
  // The next search starts a new lookup session.
  self->sessionToken_ = GooglePlacesService::createSessionToken();
  Q_EMIT self->changed();
}

void TakeoutDialogModel::enterManually() {
  addressShown_ = true;
  suggestions_.clear();
  searchMessage_.clear();
  // A country already typed is kept; only a blank one is filled in.
  if (country_.trimmed().isEmpty()) country_ = openingCountry_;
  Q_EMIT changed();
}

void TakeoutDialogModel::clearSearch() {
  // Both steps are needed: the reset stops a search still waiting to be sent, and raising the
  // counter below turns away the answer of one already sent.
  searchTimer_.reset();
  search_.clear();
  suggestions_.clear();
  searchMessage_.clear();
  ++searchCounter_;
  Q_EMIT changed();
}

bool TakeoutDialogModel::showManualEntry() const {
  // Without a lookup the manual way is offered at once; with one, from 4 characters, the length at
  // which searching starts.
  return delivery() && !addressShown_ && !lookupBusy() && (!service_ || search_.trimmed().size() >= 4);
}

// ---- Words and errors ----

QString TakeoutDialogModel::phoneLabel() const {
  return delivery() ? QStringLiteral("Phone Number") : QStringLiteral("Phone Number (optional)");
}

QString TakeoutDialogModel::nameError() const {
  return fieldError(name_, true, "Enter the customer's name.", textLimits::customerName);
}

QString TakeoutDialogModel::phoneError() const {
  // The number is required for delivery only, but its length is checked for pickup too.
  return fieldError(phone_, delivery(), "Enter a phone number.", textLimits::customerPhone);
}

QString TakeoutDialogModel::searchError() const {
  // Once the address fields are shown, their own errors take over from this one.
  return delivery() && !addressShown_ ? QStringLiteral("Search for an address or enter it manually.") : QString();
}

QString TakeoutDialogModel::searchHelp() const {
  return service_ ? QStringLiteral("UK addresses only") : QString::fromUtf8(GooglePlacesException::kMessage);
}

QString TakeoutDialogModel::addressLineError() const {
  // Quiet while the address fields are hidden, as an error there could not be seen or mended. The
  // getters below follow the same rule.
  return delivery() && addressShown_ ? fieldError(addressLine_, true, "Enter the address line.", textLimits::addressLine)
                                     : QString();
}
QString TakeoutDialogModel::unitError() const {
  return delivery() && addressShown_ ? lengthError(unit_, textLimits::addressUnit) : QString();
}
QString TakeoutDialogModel::cityError() const {
  return delivery() && addressShown_ ? fieldError(city_, true, "Enter the city.", textLimits::city) : QString();
}
QString TakeoutDialogModel::postalCodeError() const {
  return delivery() && addressShown_ ? fieldError(postalCode_, true, "Enter the postal code.", textLimits::postalCode)
                                     : QString();
}
QString TakeoutDialogModel::countryError() const {
  return delivery() && addressShown_ ? blankError(country_, "Enter the country.") : QString();
}

// Keeps empty and invalid apart: "" gives 0, "2.50" gives 2.5, "-1" gives none.
std::optional<double> TakeoutDialogModel::typedDeliveryFee() const {
  const QString trimmed = feeText_.trimmed();
  if (trimmed.isEmpty()) return 0.0;
  const std::optional<double> fee = parseDecimalInput(trimmed);
  if (!fee || *fee < 0 || *fee > Money::kLimit) return std::nullopt;
  return fee;
}

// An invalid fee counts as 0 in the bill, while deliveryFeeError() tells of it.
double TakeoutDialogModel::deliveryFee() const { return delivery() ? typedDeliveryFee().value_or(0) : 0; }

QString TakeoutDialogModel::deliveryFeeError() const {
  return delivery() && !typedDeliveryFee()
             ? QStringLiteral("Enter a delivery fee like 2.50, or leave it empty for no fee.")
             : QString();
}

double TakeoutDialogModel::discountLimit() const { return memberLimit_; }

double TakeoutDialogModel::discountPercent() const {
  // Bounded to 0 to 100 for the bill. The member's own limit is not applied here; discountError()
  // is given it.
  return discountShown() ? std::clamp(discountFromInput(discountText_), 0.0, 100.0) : 0.0;
}

void TakeoutDialogModel::pickDiscount(int index) {
  const std::vector<double> presets = discountPresetsWithin(discountLimit());
  if (index < 0 || std::size_t(index) >= presets.size()) return;
  // Goes through the text, as if typed, so the chip shows as selected by the same comparison in
  // showLists().
  setDiscountText(formatPercentNumber(presets[std::size_t(index)]));
}

QString TakeoutDialogModel::discountError() const {
  return discountShown() ? discountInputProblem(discountText_, discountLimit()).value_or(QString()) : QString();
}

QString TakeoutDialogModel::bagFeeText() const { return formatMoney(bagFeePerBag_, symbol_); }

ChargeBreakdown TakeoutDialogModel::charges() const {
  // Worked out anew at each call from the current fields, so the bill rows and the total cannot
  // drift apart.
  return ChargeBreakdown::compute({.subtotal = subtotal_,
                                   .discountPercent = discountPercent(),
                                   .taxRate = taxRate_,
                                   .bagFee = ChargeBreakdown::bagFeeFor(bagsShown() ? bagCount_ : 0, bagFeePerBag_),
                                   .deliveryFee = deliveryFee()});
}

std::int64_t TakeoutDialogModel::totalPence() const { return charges().totalPence(); }

// ---- Confirm ----

std::optional<TakeoutResult> TakeoutDialogModel::submit() {
  AppNotifier notifier = AppNotifier::forItem(view());
  // Comes first because the lines below read *method_.
  if (!method_) {
    notifier.error(paymentMethodError(std::nullopt));
    return std::nullopt;
  }
  if (*method_ == PaymentMethod::cash) {
    // Cash is checked against the full total, with tax, bags and delivery; a card payment skips
    // this even if the cash field holds text.
    if (const auto problem = cashReceivedProblem(symbol_, cashText_, totalPence())) {
      notifier.error(*problem);
      return std::nullopt;
    }
  }
  TakeoutResult result;
  result.takeoutType = type_;
  result.customerName = name_.trimmed().toStdString();
  const QString phone = phone_.trimmed();
  // A blank phone number leaves the field of the result as it was made, rather than setting it to
  // empty text.
  if (!phone.isEmpty()) result.customerPhone = phone.toStdString();
  if (delivery()) {
    result.deliveryAddress = buildDeliveryAddress({addressLine_, unit_, city_, postalCode_, country_});
    result.placeId = placeId_;
  }
  // Taken from the getters that charges() uses, not from the typed text, so hidden or invalid
  // entries count as they did in the bill.
  result.discountPercent = discountPercent();
  result.deliveryFee = deliveryFee();
  result.bagCount = bagsShown() ? bagCount_ : 0;
  result.paymentMethod = *method_;
  if (*method_ == PaymentMethod::cash) result.cashReceivedPence = cashReceivedPenceOf(cashText_);
  return result;
}

QVariantMap TakeoutDialogModel::confirm() {
  const std::optional<TakeoutResult> result = submit();
  return result ? result->toVariantMap() : QVariantMap();
}

}  // namespace quorvel
