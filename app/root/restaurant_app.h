#pragma once

#include "core/config/app_wrapper.h"
#include "core/providers/providers.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <vector>

namespace quorvel {

class AppRouter;
class AutoPrintBootstrap;

// The root view inside the provider container: the router's page for the person at the till,
// the offline strip, and the work that runs for the whole app (the device clock checks,
// automatic ticket printing, the current restaurant handed to the crash sink). One per
// container: a restart or sign-out builds a new one; the router outlives them all.
class RestaurantApp : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_MOC_INCLUDE("core/config/app_wrapper.h")
  Q_MOC_INCLUDE("core/routes/app_routes.h")
  Q_PROPERTY(quorvel::AppWrapper* wrapper READ wrapper WRITE setWrapper NOTIFY wrapperChanged)
  Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY wrapperChanged)
  Q_PROPERTY(quorvel::AppRouter* router READ router CONSTANT)
  Q_PROPERTY(Page page READ page NOTIFY pageChanged)
  Q_PROPERTY(int shellPage READ shellPage NOTIFY pageChanged)
  Q_PROPERTY(QString pageTitle READ pageTitle NOTIFY pageChanged)
  // "/legal/<slug>": the document's slug; empty on the list.
  Q_PROPERTY(QString legalSlug READ legalSlug NOTIFY pageChanged)
  // "/tables": the table to open at once, and whether its payment starts at once.
  Q_PROPERTY(QString tableId READ tableId NOTIFY pageChanged)
  Q_PROPERTY(bool autoStartPayment READ autoStartPayment NOTIFY pageChanged)
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(bool offline READ offline NOTIFY offlineChanged)
 public:
  // LoadingRestaurant is "/welcome", which waits for the restaurant before the dashboard.
  enum Page { SignedOut, LoadingRestaurant, Register, Join, Records, Legal, Shell, Unknown };
  Q_ENUM(Page)
  // The shell's own pages; every other shell route shows a placeholder for now.
  enum ShellPage {
    NoShellPage,
    DashboardPage,
    PrintQueuePage,
    TakeoutPage,
    PaymentPage,
    CashOutPage,
    EndOfDayPage,
    SettingsPage,
    HistoryPage,
    TablesPage,
    ReceiptLayoutPage,
    OrderPage,
    MenuManagementPage
  };
  Q_ENUM(ShellPage)

  explicit RestaurantApp(QObject* parent = nullptr);
  ~RestaurantApp() override;

  AppWrapper* wrapper() const { return wrapper_; }
  void setWrapper(AppWrapper* wrapper);
  QQuickItem* view() const { return view_; }
  void setView(QQuickItem* view);
  AppRouter* router() const;
  Page page() const { return page_; }
  int shellPage() const { return shellPage_; }
  QString pageTitle() const { return pageTitle_; }
  QString legalSlug() const { return legalSlug_; }
  QString tableId() const { return tableId_; }
  bool autoStartPayment() const { return autoStartPayment_; }
  QString title() const { return QStringLiteral("Quorvel"); }
  bool offline() const { return offline_; }

  // Starts the app-wide work on `container`; the QML element does this for its wrapper's.
  void start(ProviderContainer& container);

  // The shell's effects: the user's document is gone; the standing turned working again.
  Q_INVOKABLE void signOut();
  Q_INVOKABLE void restart();
  // The Menu page's "Import Menu": the import flow, over the page that asked.
  Q_INVOKABLE void startMenuImport(QQuickItem* page);

  void classBegin() override {}
  void componentComplete() override;

 Q_SIGNALS:
  void wrapperChanged();
  void pageChanged();
  void offlineChanged();

 private:
  void followRouter();
  void installRouterHooks();
  // Runs `work` once the view's window has drawn a frame with the view in it; at once without a
  // view.
  void afterViewDrawn(std::function<void()> work);

  QPointer<AppWrapper> wrapper_;
  QPointer<QQuickItem> view_;
  ProviderContainer* container_ = nullptr;
  Page page_ = SignedOut;
  int shellPage_ = NoShellPage;
  QString pageTitle_;
  QString legalSlug_;
  QString tableId_;
  bool autoStartPayment_ = false;
  bool offline_ = false;
  bool started_ = false;
  std::vector<ProviderSubscription> subscriptions_;
  std::unique_ptr<AutoPrintBootstrap> autoPrint_;
};

}  // namespace quorvel
