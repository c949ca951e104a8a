/*
 * Offers a two-step sign-up form to QML as one object, with review_ telling which step is on. Each
 * property that can change shares the single `changed` signal, so one edit makes all bindings read
 * again. Error texts, labels, currency and tax are worked out on each read from the stored entries
 * and can't drift from them; the review rows are the exception, a stored list rebuilt on that
 * signal. Actions return at once, and the outcome of a registration shows through busy,
 * supportShown and a toast.
 */
#pragma once

#include "features/auth/presentation/auth_texts.h"
#include "features/auth/presentation/screen_toasts.h"
#include "shared/widgets/model_field.h"
#include "shared/widgets/row_list.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <memory>
#include <optional>

namespace quorvel {

// Forward declarations are enough for the pointers used here. The router is also a property type,
// so Q_MOC_INCLUDE hands its full header to the generated code.
class AppRouter;
class ProviderContainer;
struct CountryData;
struct ProvinceData;

// A detail on the review step, keyed by its label.
struct RegisterReviewRow {
  QString icon;
  // Also the row's key in the list, so it has to be unique among the rows.
  QString label;
  QString value;
  bool operator==(const RegisterReviewRow&) const = default;
};

// The brain of "/register": the form's entries and rules, the country and province with the
// tax they imply, the review rows, and the registration with its failure texts.
class RegisterViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_MOC_INCLUDE("core/routes/app_routes.h")
  Q_PROPERTY(quorvel::AuthTexts* texts READ texts CONSTANT)
  Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY changed)
  Q_PROPERTY(quorvel::AppRouter* router READ router WRITE setRouter NOTIFY changed)
  Q_PROPERTY(QString businessName READ businessName WRITE setBusinessName NOTIFY changed)
  Q_PROPERTY(QString displayName READ displayName WRITE setDisplayName NOTIFY changed)
  Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
  Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
  Q_PROPERTY(QString confirmation READ confirmation WRITE setConfirmation NOTIFY changed)
  Q_PROPERTY(bool accepted READ accepted WRITE setAccepted NOTIFY changed)
  Q_PROPERTY(QStringList countryNames READ countryNames CONSTANT)
  Q_PROPERTY(int countryIndex READ countryIndex NOTIFY changed)
  Q_PROPERTY(QStringList provinceNames READ provinceNames NOTIFY changed)
  Q_PROPERTY(int provinceIndex READ provinceIndex NOTIFY changed)
  Q_PROPERTY(bool hasProvinces READ hasProvinces NOTIFY changed)
  Q_PROPERTY(QString provinceLabel READ provinceLabel NOTIFY changed)
  Q_PROPERTY(bool localeShown READ localeShown NOTIFY changed)
  Q_PROPERTY(QString currencyLine READ currencyLine NOTIFY changed)
  Q_PROPERTY(QString taxLine READ taxLine NOTIFY changed)
  Q_PROPERTY(QString businessNameError READ businessNameError NOTIFY changed)
  Q_PROPERTY(QString countryError READ countryError NOTIFY changed)
  Q_PROPERTY(QString provinceError READ provinceError NOTIFY changed)
  Q_PROPERTY(QString displayNameError READ displayNameError NOTIFY changed)
  Q_PROPERTY(QString emailError READ emailError NOTIFY changed)
  Q_PROPERTY(QString passwordError READ passwordError NOTIFY changed)
  Q_PROPERTY(QString confirmationError READ confirmationError NOTIFY changed)
  Q_PROPERTY(QString acceptError READ acceptError NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(bool review READ review NOTIFY changed)
  Q_PROPERTY(bool passwordHidden READ passwordHidden NOTIFY changed)
  Q_PROPERTY(bool confirmationHidden READ confirmationHidden NOTIFY changed)
  Q_PROPERTY(bool supportShown READ supportShown NOTIFY changed)
  // The details to confirm (roles icon, label, value).
  Q_PROPERTY(quorvel::RowListModel* reviewRows READ reviewRows CONSTANT)
  Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
  Q_PROPERTY(QString busyMessage READ busyMessage CONSTANT)
  // The acceptance tick box's sentence, styled, its linked words opening "/legal".
  Q_PROPERTY(QString sentence READ sentence CONSTANT)
 public:
  AuthTexts* texts() const { return texts_; }
  explicit RegisterViewModel(QObject* parent = nullptr);
  ~RegisterViewModel() override;

  // Besides being a property, the view is where the container and the toast overlay are looked up
  // when none were set.
  QQuickItem* view() const { return view_; }
  void setView(QQuickItem* view);
  AppRouter* router() const;
  void setRouter(AppRouter* router);
  // Not owned, and not cleared by itself if the container is destroyed. No signal is sent, as no
  // property shows it; null goes back to the lookup through the view.
  void setContainer(ProviderContainer* container) { container_ = container; }
  // An empty function brings back the window's overlay. A running registration holds its own copy,
  // so a change here counts from the next one.
  void setToasts(ScreenToasts toasts) { toasts_ = std::move(toasts); }

  QString businessName() const { return businessName_; }
  // Like the other entry setters, it stores the raw text and signals only when assignIfNew returns
  // true. Trimming waits for the review rows and submit, so a space typed between two words isn't
  // taken away.
  void setBusinessName(const QString& v) { if (assignIfNew(businessName_, v)) Q_EMIT changed(); }
  QString displayName() const { return displayName_; }
  void setDisplayName(const QString& v) { if (assignIfNew(displayName_, v)) Q_EMIT changed(); }
  QString email() const { return email_; }
  void setEmail(const QString& v) { if (assignIfNew(email_, v)) Q_EMIT changed(); }
  QString password() const { return password_; }
  void setPassword(const QString& v) { if (assignIfNew(password_, v)) Q_EMIT changed(); }
  QString confirmation() const { return confirmation_; }
  void setConfirmation(const QString& v) { if (assignIfNew(confirmation_, v)) Q_EMIT changed(); }
  bool accepted() const { return accepted_; }
  // Acceptance is checked by reviewDetails along with the other entries, not when the registration
  // starts.
  void setAccepted(bool v) { if (assignIfNew(accepted_, v)) Q_EMIT changed(); }

  static QStringList countryNames();
  // A position in countryNames, or -1 while nothing is chosen.
  int countryIndex() const { return countryIndex_; }
  QStringList provinceNames() const;
  int provinceIndex() const { return provinceIndex_; }
  bool hasProvinces() const;
  QString provinceLabel() const;
  // True once a country is chosen, which is also when currencyLine has text. The tax line may
  // still be empty then, until a province is picked.
  bool localeShown() const { return country() != nullptr; }
  QString currencyLine() const;
  QString taxLine() const;

  QString businessNameError() const;
  QString countryError() const;
  QString provinceError() const;
  QString displayNameError() const;
  QString emailError() const;
  QString passwordError() const;
  QString confirmationError() const;
  QString acceptError() const;

  bool busy() const { return busy_; }
  bool review() const { return review_; }
  bool passwordHidden() const { return passwordHidden_; }
  bool confirmationHidden() const { return confirmationHidden_; }
  bool supportShown() const { return supportShown_; }
  // Owned by the model, and the same object throughout its life: only the rows inside are
  // replaced, which is why the property can be constant.
  RowList<RegisterReviewRow>* reviewRows() const { return reviewRows_.get(); }
  static QString subtitle() { return QStringLiteral("Set up your restaurant"); }
  static QString busyMessage() { return QStringLiteral("Creating restaurant..."); }
  static QString sentence();

  // The tax rate the chosen place implies, or none.
  std::optional<double> resolvedTaxRate() const;
  // "No tax" for 0 or less, else the per cent with up to three decimals ("7.25%"); none for none.
  static std::optional<QString> taxLabel(std::optional<double> rate);
  // The text a failed registration shows.
  static QString failureText(const std::exception_ptr& error);

  // The index isn't checked here. One outside the list, such as -1, counts as no country; a real
  // change also drops the chosen province.
  Q_INVOKABLE void chooseCountry(int index);
  // Counts within the chosen country's provinces, so the country has to be chosen first.
  Q_INVOKABLE void chooseProvince(int index);
  Q_INVOKABLE void togglePasswordHidden() {
    passwordHidden_ = !passwordHidden_;
    Q_EMIT changed();
  }
  Q_INVOKABLE void toggleConfirmationHidden() {
    confirmationHidden_ = !confirmationHidden_;
    Q_EMIT changed();
  }
  // After the form's checks passed: shows the review step. Refuses (false) when a check fails.
  Q_INVOKABLE bool reviewDetails();
  // The only way back from the review to the form. The entries are kept, and the call does nothing
  // while a registration runs.
  Q_INVOKABLE void editDetails();
  // Does nothing while busy, off the review step, or without a country or container.
  Q_INVOKABLE void confirmAndCreate();
  Q_INVOKABLE void goSignIn();

 Q_SIGNALS:
  // A new entry or flag must emit this when it changes, or its bindings and the review rows go
  // stale.
  void changed();

 private:
  // Null when nothing valid is chosen. Otherwise it points into the shared country list and is not
  // the caller's to delete.
  const CountryData* country() const;
  const ProvinceData* province() const;
  void showReviewRows();
  ProviderContainer* container() const;
  static QCoro::Task<void> submit(QPointer<RegisterViewModel> self, ProviderContainer* container, ScreenToasts toasts);

  // Guarded, because the item can be destroyed before the model; it then reads as null.
  QPointer<QQuickItem> view_;
  QPointer<AppRouter> router_;
  ProviderContainer* container_ = nullptr;
  ScreenToasts toasts_;
  QString businessName_;
  QString displayName_;
  QString email_;
  QString password_;
  QString confirmation_;
  bool accepted_ = false;
  int countryIndex_ = -1;
  // Reset to -1 whenever the country changes.
  int provinceIndex_ = -1;
  // True from confirmAndCreate until submit has finished, whatever the outcome.
  bool busy_ = false;
  bool review_ = false;
  bool passwordHidden_ = true;
  bool confirmationHidden_ = true;
  // Set by a failed registration and cleared when the next attempt starts.
  bool supportShown_ = false;
  std::unique_ptr<RowList<RegisterReviewRow>> reviewRows_;
  AuthTexts* texts_ = new AuthTexts(this);
};

}  // namespace quorvel
