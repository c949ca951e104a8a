/*
 * Takes an owner's sign-up from the first entry to the registration call. Setters and choices
 * store an entry and emit `changed`, which rebuilds the review rows and tells bindings to read the
 * error, tax and currency texts again. Country and province are kept as list indexes and looked up
 * on each use. The steps go in order: reviewDetails runs the checks and opens the review,
 * confirmAndCreate starts submit, and submit copies the entries, awaits the registration and
 * reports a failure. While busy_ is set, neither a second submit nor a return to the form gets
 * through.
 */
#include "features/auth/presentation/register_view_model.h"

#include "core/data/countries/country_data.h"
#include "core/errors/error_messages.h"
#include "core/errors/error_types.h"
#include "core/providers/provider_container.h"
#include "core/routes/app_routes.h"
#include "features/auth/models/account_forms.h"
#include "features/auth/presentation/account_actions.h"
#include "features/auth/presentation/legal_sentence.h"
#include "shared/widgets/provider_scope.h"


namespace quorvel {

namespace {

RegisterReviewRow reviewRow(const char* icon, const char* label, const QString& value) {
  return {QString::fromUtf8(icon), QString::fromUtf8(label), value};
}

}  // namespace

// The rows are keyed by label, so two review rows must not share one. The rebuild is connected
// here, ahead of outside listeners, so directly connected ones find the rows already up to date.
RegisterViewModel::RegisterViewModel(QObject* parent)
    : QObject(parent),
      reviewRows_(std::make_unique<RowList<RegisterReviewRow>>(
          std::vector<RowRole<RegisterReviewRow>>{
              {"icon", [](const RegisterReviewRow& row) { return QVariant(row.icon); }},
              {"label", [](const RegisterReviewRow& row) { return QVariant(row.label); }},
              {"value", [](const RegisterReviewRow& row) { return QVariant(row.value); }}},
          [](const RegisterReviewRow& row) { return row.label; }, this)) {
  // Every entry the rows show tells `changed` when edited.
  connect(this, &RegisterViewModel::changed, this, &RegisterViewModel::showReviewRows);
}

RegisterViewModel::~RegisterViewModel() = default;

void RegisterViewModel::setView(QQuickItem* view) {
  if (view_ == view) return;
  view_ = view;
  Q_EMIT changed();
}

// QPointer turns null when the set router is destroyed, so the app's own router takes over then
// too, not just when none was set.
AppRouter* RegisterViewModel::router() const { return router_ ? router_.data() : &appRouter(); }

void RegisterViewModel::setRouter(AppRouter* router) {
  if (router_ == router) return;
  router_ = router;
  Q_EMIT changed();
}

// A container set by hand wins; otherwise it is looked up from the view on each call, so a new
// view takes effect without more work.
ProviderContainer* RegisterViewModel::container() const {
  return container_ ? container_ : provider_scope::containerOf(view_);
}

QString RegisterViewModel::sentence() { return legalSentenceText(legalSentenceParts(LegalSentence::ownerRegistration)); }

// Keeps the order of supportedCountries(), because a position in this list is what chooseCountry
// takes as its index.
QStringList RegisterViewModel::countryNames() {
  QStringList names;
  for (const CountryData& c : supportedCountries()) names.push_back(QString::fromStdString(c.countryName));
  return names;
}

// Any index outside the list, -1 included, means no country. The size is cast to int so that a
// negative index isn't compared as a huge unsigned number.
const CountryData* RegisterViewModel::country() const {
  const auto& all = supportedCountries();
  return countryIndex_ >= 0 && countryIndex_ < int(all.size()) ? &all[std::size_t(countryIndex_)] : nullptr;
}

// The index only has meaning within the chosen country's list, so without a country there is no
// province whatever provinceIndex_ holds.
const ProvinceData* RegisterViewModel::province() const {
  const CountryData* c = country();
  if (!c || provinceIndex_ < 0 || provinceIndex_ >= int(c->provinces.size())) return nullptr;
  return &c->provinces[std::size_t(provinceIndex_)];
}

QStringList RegisterViewModel::provinceNames() const {
  QStringList names;
  if (const CountryData* c = country()) {
    for (const ProvinceData& p : c->provinces) names.push_back(QString::fromStdString(p.provinceName));
  }
  return names;
}

bool RegisterViewModel::hasProvinces() const {
  const CountryData* c = country();
  return c && c->hasProvinces();
}

QString RegisterViewModel::provinceLabel() const {
  const CountryData* c = country();
  return c && c->countryCode == "US" ? QStringLiteral("State") : QStringLiteral("Province");
}

// A country with provinces gives no rate until one is chosen; its own default is not used as a
// stopgap, so no tax shows that the province might change.
std::optional<double> RegisterViewModel::resolvedTaxRate() const {
  const CountryData* c = country();
  if (!c) return std::nullopt;
  if (!c->hasProvinces()) return c->defaultTaxRate;
  if (const ProvinceData* p = province()) return p->defaultTaxRate;
  return std::nullopt;
}

std::optional<QString> RegisterViewModel::taxLabel(std::optional<double> rate) {
  if (!rate) return std::nullopt;
  if (*rate <= 0) return QStringLiteral("No tax");
  // Rates are fractions: 0.0725 becomes "7.250", then "7.25%". For 0.1 the text is "10.000";
  // trimming zeros stops at the point, which goes next, leaving "10%" and not "1%".
  QString text = QString::number(*rate * 100, 'f', 3);
  while (text.endsWith(QLatin1Char('0'))) text.chop(1);
  if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  return text + QStringLiteral("%");
}

QString RegisterViewModel::currencyLine() const {
  const CountryData* c = country();
  if (!c) return {};
  return QStringLiteral("Currency: %1 (%2)")
      .arg(QString::fromStdString(c->currencyCode), QString::fromStdString(c->currencySymbol));
}

QString RegisterViewModel::taxLine() const {
  const auto label = taxLabel(resolvedTaxRate());
  return label ? QStringLiteral("Tax: ") + *label : QString();
}

QString RegisterViewModel::businessNameError() const { return businessNameProblem(businessName_).value_or(QString()); }

QString RegisterViewModel::countryError() const {
  return country() ? QString() : QStringLiteral("Select a country");
}

// Without a country hasProvinces() is false, so this stays empty and countryError alone speaks up.
// Otherwise the wording follows the label: "Select a state" or "Select a province".
QString RegisterViewModel::provinceError() const {
  if (!hasProvinces() || province()) return {};
  return QStringLiteral("Select a ") + provinceLabel().toLower();
}

QString RegisterViewModel::displayNameError() const { return displayNameProblem(displayName_).value_or(QString()); }

QString RegisterViewModel::emailError() const {
  return email_.contains(QLatin1Char('@')) ? QString() : QStringLiteral("Enter a valid email");
}

QString RegisterViewModel::passwordError() const { return passwordProblem(password_).value_or(QString()); }

QString RegisterViewModel::confirmationError() const {
  return confirmation_ == password_ ? QString() : QStringLiteral("Passwords do not match");
}

QString RegisterViewModel::acceptError() const {
  return accepted_ ? QString() : QStringLiteral("Tick the box to continue.");
}

// Runs on every `changed`, also when only a flag such as busy_ moved. Names and email are trimmed
// just as submit trims them, so the owner confirms the values that are sent.
void RegisterViewModel::showReviewRows() {
  const CountryData* c = country();
  // Location, currency and tax all come from the country, so without one the list is emptied and
  // no half-filled rows stay behind.
  if (!c) {
    reviewRows_->replace({});
    return;
  }
  const ProvinceData* p = province();
  const QString location = p ? QString::fromStdString(p->provinceName) + QStringLiteral(", ") +
                                   QString::fromStdString(c->countryName)
                             : QString::fromStdString(c->countryName);
  reviewRows_->replace({reviewRow("storefront", "Restaurant", businessName_.trimmed()),
                        reviewRow("place", "Location", location),
                        reviewRow("money", "Currency",
                                  QStringLiteral("%1 (%2)").arg(QString::fromStdString(c->currencyCode),
                                                               QString::fromStdString(c->currencySymbol))),
                        reviewRow("receipt", "Tax rate", taxLabel(resolvedTaxRate()).value_or(QString())),
                        reviewRow("person", "Your name", displayName_.trimmed()),
                        reviewRow("mail", "Email", email_.trimmed())});
}

void RegisterViewModel::chooseCountry(int index) {
  if (index == countryIndex_) return;
  countryIndex_ = index;
  // The old index pointed into the previous country's list and could pick an unrelated province in
  // the new one. It is reset before the signal, so no listener sees the new country with the old
  // province.
  provinceIndex_ = -1;
  Q_EMIT changed();
}

void RegisterViewModel::chooseProvince(int index) {
  if (assignIfNew(provinceIndex_, index)) Q_EMIT changed();
}

// An empty error text means the check passed. A refusal emits nothing, and a call while the review
// is already open returns true without a signal.
bool RegisterViewModel::reviewDetails() {
  const QString errors[] = {businessNameError(), countryError(),      provinceError(),    displayNameError(),
                            emailError(),        passwordError(),     confirmationError(), acceptError()};
  for (const QString& error : errors) {
    if (!error.isEmpty()) return false;
  }
  if (assignIfNew(review_, true)) Q_EMIT changed();
  return true;
}

void RegisterViewModel::editDetails() {
  // The entries stay on the review step while a registration runs.
  if (busy_) return;
  if (assignIfNew(review_, false)) Q_EMIT changed();
}

void RegisterViewModel::goSignIn() { router()->navigate(QStringLiteral("/login")); }

// Rethrows the stored exception to sort it by type, so `error` must not be null. Cloud failures
// are told apart by code, and a code not listed gets the general setup text.
QString RegisterViewModel::failureText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const AuthException&) {
    return friendlyError(error, QStringLiteral("Couldn't register. Try again."));
  } catch (const CloudException& cloud) {
    if (cloud.code() == "permission-denied") return QStringLiteral("Restaurant setup was blocked. Try again.");
    if (cloud.code() == "unavailable") return QStringLiteral("No internet connection. Check your network and try again.");
    return QStringLiteral("Restaurant setup failed. Try again.");
  } catch (...) {
    return friendlyError(error, QStringLiteral("Something went wrong. Try again."));
  }
}

void RegisterViewModel::confirmAndCreate() {
  // Only reviewDetails sets review_, so a registration can't start before the checks have passed
  // once. The country is tested here because submit dereferences it.
  if (busy_ || !review_ || !country()) return;
  ProviderContainer* c = container();
  if (!c) return;
  // Bound before the step, so the toast still shows when the page has gone meanwhile.
  ScreenToasts toasts = toasts_;
  if (!toasts) {
    QPointer<ToastOverlay> overlay = ToastOverlay::of(view_);
    toasts = [overlay](NotifyKind::Value kind, const QString& text) { ToastOverlay::showOn(overlay, text, kind); };
  }
  // Set before submit starts, so a second tap is refused at the first guard. Hiding the support
  // hint gives a retry a fresh start.
  busy_ = true;
  supportShown_ = false;
  Q_EMIT changed();
  // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
  // Task object.
  submit(this, c, std::move(toasts));
}

// Static with a guarded pointer, since the page may be destroyed during the await. Everything
// needed from the model is copied before that point, and `self` is tested again before it is used
// afterwards.
QCoro::Task<void> RegisterViewModel::submit(QPointer<RegisterViewModel> self, ProviderContainer* container,
                                            ScreenToasts toasts) {
  const CountryData& c = *self->country();
  OwnerRegistration registration;
  registration.businessName = self->businessName_.trimmed().toStdString();
  registration.countryCode = c.countryCode;
  registration.countryName = c.countryName;
  registration.currencyCode = c.currencyCode;
  registration.currencySymbol = c.currencySymbol;
  registration.taxRate = self->resolvedTaxRate().value_or(0);
  registration.displayName = self->displayName_.trimmed().toStdString();
  registration.email = self->email_.trimmed().toStdString();
  // Passed on as typed, unlike the trimmed names and email: spaces count in a password, and
  // confirmationError compares it untrimmed as well.
  registration.password = self->password_.toStdString();
  if (const ProvinceData* p = self->province()) {
    registration.provinceCode = p->provinceCode;
    registration.provinceName = p->provinceName;
  }
  std::exception_ptr failure;
  try {
    // Read inside the try, so a provider that throws ends like a failed registration and doesn't
    // leave busy_ set.
    const AccountActions actions = container->read(accountActionsProvider);
    co_await actions.registerOwner(std::move(registration));
  } catch (...) {
    failure = std::current_exception();
  }
  // Comes before the check on `self`, so a failure is still told after the page has gone.
  if (failure) toasts(NotifyKind::Error, failureText(failure));
  if (!self) co_return;
  if (failure) self->supportShown_ = true;
  // Cleared after success and failure alike. review_ stays set, so after a failure the owner can
  // confirm again from the same step.
  self->busy_ = false;
  Q_EMIT self->changed();
}

}  // namespace quorvel
