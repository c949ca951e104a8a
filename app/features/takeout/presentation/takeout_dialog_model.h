/*
 * Offers QML the whole state of a takeout dialog as properties that share one change signal. The
 * inline getters read plain fields or derive from them, while the setters store a value and emit
 * only on a real change. Lists are separate row models that keep their identity while their rows
 * are replaced. The watched inputs at the end of the class feed the live facts, and their place
 * after the other fields matters.
 */
#pragma once

#include "features/takeout/presentation/takeout_texts.h"
#include "core/providers/providers.h"
#include "core/sales_domain/order_enums.h"
#include "core/sales_domain/takeout_result.h"
#include "shared/widgets/async_data_view.h"
#include "shared/widgets/payment_controls.h"
#include "shared/widgets/screen_model.h"
#include "shared/widgets/watched.h"
#include "core/data/business/business_settings_provider.h"
#include "features/auth/providers/member_providers.h"
#include "features/orders/providers/order_providers.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// Declared but not defined here, so code that needs their members must include their own headers.
class ClockTimer;
class GooglePlacesService;
struct ChargeBreakdown;
struct GooglePlaceSuggestion;

// An address the search found, as the list under the field shows it, keyed by its place.
struct AddressSuggestionRow {
  // The key of the row; it is not among the roles the view gets.
  QString placeId;
  QString main;
  QString secondary;
  bool operator==(const AddressSuggestionRow&) const = default;
};

// A discount preset within the member's limit ("10%"), keyed by its label.
struct DiscountChip {
  // Contains the percent sign, while the discount field holds the bare number.
  QString label;
  bool selected = false;
  bool operator==(const DiscountChip&) const = default;
};

// The trimmed address parts, the empty ones left out, joined by ", ".
std::string buildDeliveryAddress(const QStringList& parts);

// The brain of the "Takeout Details" dialog: pickup or delivery, the customer, the address
// search with its 500 ms wait and its guarded answers, the fee, discount, bags, payment and bill.
class TakeoutDialogModel : public quorvel::ScreenModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(quorvel::TakeoutTexts* texts READ texts CONSTANT)
  // From the settings the ordering screen read when it opened the dialog.
  Q_PROPERTY(double openingDeliveryFee READ openingDeliveryFee WRITE setOpeningDeliveryFee NOTIFY changed)
  Q_PROPERTY(QString openingCountry READ openingCountry WRITE setOpeningCountry NOTIFY changed)
  Q_PROPERTY(quorvel::AsyncFact* settings READ settings CONSTANT)
  Q_PROPERTY(bool ready READ ready NOTIFY changed)
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(int frameWidth READ frameWidth NOTIFY changed)
  Q_PROPERTY(bool delivery READ delivery NOTIFY changed)
  Q_PROPERTY(QString customerName READ customerName WRITE setCustomerName NOTIFY changed)
  Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY changed)
  Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY changed)
  Q_PROPERTY(QString addressLine READ addressLine WRITE setAddressLine NOTIFY changed)
  Q_PROPERTY(QString unit READ unit WRITE setUnit NOTIFY changed)
  Q_PROPERTY(QString city READ city WRITE setCity NOTIFY changed)
  Q_PROPERTY(QString postalCode READ postalCode WRITE setPostalCode NOTIFY changed)
  Q_PROPERTY(QString country READ country WRITE setCountry NOTIFY changed)
  Q_PROPERTY(QString deliveryFeeText READ deliveryFeeText WRITE setDeliveryFeeText NOTIFY changed)
  Q_PROPERTY(QString discountText READ discountText WRITE setDiscountText NOTIFY changed)
  Q_PROPERTY(QString cashText READ cashText WRITE setCashText NOTIFY changed)
  Q_PROPERTY(int bagCount READ bagCount WRITE setBagCount NOTIFY changed)
  Q_PROPERTY(int method READ method WRITE setMethod NOTIFY changed)
  Q_PROPERTY(QString phoneLabel READ phoneLabel NOTIFY changed)
  Q_PROPERTY(QString nameError READ nameError NOTIFY changed)
  Q_PROPERTY(QString phoneError READ phoneError NOTIFY changed)
  Q_PROPERTY(QString searchError READ searchError NOTIFY changed)
  Q_PROPERTY(QString searchHelp READ searchHelp NOTIFY changed)
  Q_PROPERTY(bool lookupAvailable READ lookupAvailable NOTIFY changed)
  Q_PROPERTY(bool lookupBusy READ lookupBusy NOTIFY changed)
  Q_PROPERTY(bool showClear READ showClear NOTIFY changed)
  Q_PROPERTY(quorvel::RowListModel* suggestions READ suggestions CONSTANT)
  Q_PROPERTY(bool showManualEntry READ showManualEntry NOTIFY changed)
  Q_PROPERTY(QString searchMessage READ searchMessage NOTIFY changed)
  Q_PROPERTY(bool addressFieldsShown READ addressFieldsShown NOTIFY changed)
  Q_PROPERTY(bool loadingDetails READ loadingDetails NOTIFY changed)
  Q_PROPERTY(QString addressLineError READ addressLineError NOTIFY changed)
  Q_PROPERTY(QString unitError READ unitError NOTIFY changed)
  Q_PROPERTY(QString cityError READ cityError NOTIFY changed)
  Q_PROPERTY(QString postalCodeError READ postalCodeError NOTIFY changed)
  Q_PROPERTY(QString countryError READ countryError NOTIFY changed)
  Q_PROPERTY(QString deliveryFeeError READ deliveryFeeError NOTIFY changed)
  Q_PROPERTY(bool discountShown READ discountShown NOTIFY changed)
  Q_PROPERTY(quorvel::RowListModel* discountChips READ discountChips CONSTANT)
  Q_PROPERTY(QString discountError READ discountError NOTIFY changed)
  Q_PROPERTY(bool bagsShown READ bagsShown NOTIFY changed)
  Q_PROPERTY(QString bagFeeText READ bagFeeText NOTIFY changed)
  Q_PROPERTY(quorvel::RowListModel* breakdownRows READ breakdownRows CONSTANT)
  Q_PROPERTY(double totalPence READ totalPenceNumber NOTIFY changed)
  Q_PROPERTY(QString currencySymbol READ currencySymbol NOTIFY changed)
  Q_PROPERTY(bool cashShown READ cashShown NOTIFY changed)
 public:
  TakeoutTexts* texts() const { return texts_; }
  // Counted from the last change of the search text, as each change begins the wait again.
  static constexpr std::chrono::milliseconds kSearchWait{500};
  // Further suggestions in an answer are cut off.
  static constexpr int kMaxSuggestions = 5;

  // Fills the lists once from the defaults; settings, member and order come in when a container is
  // bound.
  explicit TakeoutDialogModel(QObject* parent = nullptr);
  // Defined in the source file, where ClockTimer is complete: unique_ptr needs the full type to
  // delete it.
  ~TakeoutDialogModel() override;

  double openingDeliveryFee() const { return openingFee_; }
  void setOpeningDeliveryFee(double fee);
  QString openingCountry() const { return openingCountry_; }
  void setOpeningCountry(const QString& country);

  // One object for the model's whole life, which is why its property can be CONSTANT; its state
  // changes inside it.
  AsyncFact* settings() const { return fact_.get(); }
  // False while the settings are loading or failed, even if earlier values are still in use for
  // the bill.
  bool ready() const { return fact_->state() == AsyncFact::Known; }
  static QString title() { return QStringLiteral("Takeout Details"); }
  // Depends on the type, so the frame resizes when staff switch between pickup and delivery.
  int frameWidth() const { return delivery() ? 720 : 520; }
  bool delivery() const { return type_ == TakeoutType::delivery; }

  QString customerName() const { return name_; }
  void setCustomerName(const QString& text) { setText(name_, text); }
  QString phone() const { return phone_; }
  void setPhone(const QString& text) { setText(phone_, text); }
  QString searchText() const { return search_; }
  // Not a plain setText(): a change also begins the wait for an address search.
  void setSearchText(const QString& text);
  QString addressLine() const { return addressLine_; }
  void setAddressLine(const QString& text) { setText(addressLine_, text); }
  QString unit() const { return unit_; }
  void setUnit(const QString& text) { setText(unit_, text); }
  QString city() const { return city_; }
  void setCity(const QString& text) { setText(city_, text); }
  QString postalCode() const { return postalCode_; }
  void setPostalCode(const QString& text) { setText(postalCode_, text); }
  QString country() const { return country_; }
  void setCountry(const QString& text) { setText(country_, text); }
  QString deliveryFeeText() const { return feeText_; }
  void setDeliveryFeeText(const QString& text) { setText(feeText_, text); }
  QString discountText() const { return discountText_; }
  // The limit is not enforced on writing; a text beyond it is kept and told of by discountError().
  void setDiscountText(const QString& text) { setText(discountText_, text); }
  QString cashText() const { return cashText_; }
  void setCashText(const QString& text) { setText(cashText_, text); }
  int bagCount() const { return bagCount_; }
  void setBagCount(int count);
  // PaymentMethodChoiceModel's values: -1 none, 0 cash, 1 card.
  int method() const { return method_ ? int(*method_) : -1; }
  void setMethod(int method);

  QString phoneLabel() const;
  QString nameError() const;
  QString phoneError() const;
  QString searchError() const;
  QString searchHelp() const;
  // False before a container is bound too, as the lookup is read then.
  bool lookupAvailable() const { return service_ != nullptr; }
  // Covers both the search for suggestions and the fetching of a picked address.
  bool lookupBusy() const { return searching_ || loadingDetails_; }
  // Hidden while a lookup runs, so clearing is offered once the answer is in.
  bool showClear() const { return !lookupBusy() && !search_.trimmed().isEmpty(); }
  // Roles main and secondary.
  RowList<AddressSuggestionRow>* suggestions() const { return suggestionRows_.get(); }
  // Never true for pickup, nor once the address fields are shown.
  bool showManualEntry() const;
  QString searchMessage() const { return searchMessage_; }
  bool addressFieldsShown() const { return addressShown_; }
  bool loadingDetails() const { return loadingDetails_; }
  bool searching() const { return searching_; }
  QString addressLineError() const;
  QString unitError() const;
  QString cityError() const;
  QString postalCodeError() const;
  QString countryError() const;
  QString deliveryFeeError() const;
  // The limit alone decides this; with 0 the typed discount is ignored in bill and result.
  bool discountShown() const { return discountLimit() > 0; }
  // Roles label and selected.
  RowList<DiscountChip>* discountChips() const { return discountChips_.get(); }
  QString discountError() const;
  // Bags are offered only when they cost something, so a fee of 0 also means a count of 0 in the
  // result.
  bool bagsShown() const { return bagFeePerBag_ > 0; }
  QString bagFeeText() const;
  BillBreakdownList* breakdownRows() const { return breakdown_.get(); }
  std::int64_t totalPence() const;
  // QML numbers are doubles; whole pence stay exact in one up to 2^53.
  double totalPenceNumber() const { return double(totalPence()); }
  QString currencySymbol() const { return symbol_; }
  // Comparing the optional itself makes no choice count as not cash.
  bool cashShown() const { return method_ == PaymentMethod::cash; }

  double discountLimit() const;
  // The typed fee: empty is 0, a number of 0 or more, else none (invalid).
  std::optional<double> typedDeliveryFee() const;
  // 0 for pickup and for an invalid text, so it cannot tell those from a fee of 0;
  // typedDeliveryFee() can.
  double deliveryFee() const;
  double discountPercent() const;
  ChargeBreakdown charges() const;
  // Changes after each details lookup, so read it afresh rather than holding on to the reference.
  const std::string& sessionToken() const { return sessionToken_; }

  // Two fields side by side from 440 logical pixels, else one above the other.
  Q_INVOKABLE static int pairColumnsAt(double width) { return width >= 440 ? 2 : 1; }
  Q_INVOKABLE void setType(int type);  // 0 pickup, 1 delivery
  // The index is a row of suggestions().
  Q_INVOKABLE void pickSuggestion(int index);
  Q_INVOKABLE void enterManually();
  // Leaves the address fields and the picked place as they are.
  Q_INVOKABLE void clearSearch();
  Q_INVOKABLE void pickDiscount(int index);
  // The Confirm step after the form's own check: a missing method or a cash problem is shown as
  // an error toast and keeps the dialog open; else the result.
  std::optional<TakeoutResult> submit();
  // QML's Confirm: gives the result as a map, or an empty map when the dialog stays open.
  Q_INVOKABLE QVariantMap confirm();
  // Asks for the settings to be read again; without a container it does nothing.
  Q_INVOKABLE void retrySettings();

 Q_SIGNALS:
  // The one signal behind all the NOTIFY properties. A new field that a property depends on must
  // emit it when it changes, or both bindings and lists go stale.
  void changed();

 private:
  void setText(QString& field, const QString& text);
  void showLists();
  void start(ProviderContainer& container);
  void recompute();
  // A change recomputes; a container's first states are taken together by `started_`.
  void inputChanged(const void* previous) {
    // A null previous marks a first state, when the other inputs may not have arrived yet.
    if (previous) recompute();
  }
  void searchNow(QString text);
  static QCoro::Task<void> runSearch(QPointer<TakeoutDialogModel> self, std::shared_ptr<GooglePlacesService> service,
                                     std::string text, std::string token, int generation);
  static QCoro::Task<void> runDetails(QPointer<TakeoutDialogModel> self, std::shared_ptr<GooglePlacesService> service,
                                      GooglePlaceSuggestion suggestion, std::string token, int request);

  std::unique_ptr<AsyncFact> fact_;
  std::unique_ptr<BillBreakdownList> breakdown_;
  std::unique_ptr<RowList<AddressSuggestionRow>> suggestionRows_;
  std::unique_ptr<RowList<DiscountChip>> discountChips_;
  // Null when there is no lookup. Running lookups hold their own share, so it outlives the model
  // if need be.
  std::shared_ptr<GooglePlacesService> service_;
  // Made in the constructor and replaced when a details lookup ends, whether or not it succeeded.
  std::string sessionToken_;
  // Remembered to tell a new opening fee from the same one set again, which must not overwrite
  // typed text.
  double openingFee_ = 0;
  QString openingCountry_;

  // Live facts.
  QString symbol_;
  // These start at 0, so discount and bags stay hidden until settings and member are known.
  double taxRate_ = 0;
  double bagFeePerBag_ = 0;
  double subtotal_ = 0;
  double memberLimit_ = 0;

  TakeoutType type_ = TakeoutType::pickup;
  // Held as typed, spaces included, and trimmed or parsed when used, so that an invalid entry can
  // stay on screen beside its error.
  QString name_, phone_, search_, addressLine_, unit_, city_, postalCode_, country_, feeText_, discountText_, cashText_;
  int bagCount_ = 0;
  // Starts unset on purpose of the check in submit(), which refuses to go on without a choice.
  std::optional<PaymentMethod> method_;
  // The source of suggestionRows_, in the same order, so a row index from the view is an index
  // here.
  std::vector<GooglePlaceSuggestion> suggestions_;
  // Set when the search is sent, not while its wait runs.
  bool searching_ = false;
  bool loadingDetails_ = false;
  // Set by a fetched address or by manual entry; nothing sets it back, so the fields stay shown
  // from then on.
  bool addressShown_ = false;
  // Shares the place under the search field for failures and for an empty result; empty when there
  // is nothing to say.
  QString searchMessage_;
  std::optional<std::string> placeId_;
  // Raised when a search is sent or given up; an answer with another number is dropped.
  int searchCounter_ = 0;
  // The same guard for details, counted apart so that a new search does not turn away the address
  // being fetched.
  int detailCounter_ = 0;
  // Holds the running wait; resetting it, or destroying the model, stops a search not yet sent.
  std::unique_ptr<ClockTimer> searchTimer_;
  // Deleted by the model as its QObject parent, so it needs no smart pointer.
  TakeoutTexts* texts_ = new TakeoutTexts(this);
  // Members are built in this order and destroyed in reverse. Keeping the inputs last means their
  // callbacks find the fields above already built, and the inputs are gone before those fields
  // are.
  WatchedOf<decltype(knownBusinessSettingsProvider)> settingsIn_{*this, knownBusinessSettingsProvider,
                                                                [this](const void* p) { inputChanged(p); }};
  WatchedOf<decltype(currentMemberProvider)> memberIn_{*this, currentMemberProvider, [this](const void* p) { inputChanged(p); }};
  WatchedOf<decltype(currentOrderProvider)> orderIn_{*this, currentOrderProvider, [this](const void* p) { inputChanged(p); }};
  // Must stay in the class for as long as the model lives, as its callback is what runs start()
  // once a container is there.
  ContainerBound started_{*this, [this](ProviderContainer& container) { start(container); }};
};

}  // namespace quorvel
