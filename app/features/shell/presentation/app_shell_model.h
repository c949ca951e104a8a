#pragma once

#include "core/data/business/business_scope.h"
#include "core/data/business/business_settings_provider.h"
#include "core/data/business/signed_in_user.h"
#include "core/data/firebase/connection_status_provider.h"
#include "core/data/firestore/refused_listeners.h"
#include "core/data/sales/sales_file_notice.h"
#include "core/data/sales/sales_repository_providers.h"
#include "core/data/sales/training_mode_provider.h"
#include "core/fleet/device_check_in_provider.h"
#include "core/platform/app_version_provider.h"
#include "core/platform/health/device_clock_provider.h"
#include "core/platform/health/device_health_provider.h"
#include "core/providers/providers.h"
#include "core/update/app_update_provider.h"
#include "features/alerts/providers/alert_providers.h"
#include "features/auth/providers/account_providers.h"
#include "features/auth/providers/identity_providers.h"
#include "features/auth/providers/member_providers.h"
#include "features/compliance/records/records_export.h"
#include "features/compliance/records/records_notice_provider.h"
#include "features/shell/models/shell_banners.h"
#include "features/shell/models/shell_gates.h"
#include "features/shell/providers/neighbour_defaults.h"
#include "features/shifts/providers/business_today_provider.h"
#include "features/shifts/providers/opening_hours_provider.h"
#include "shared/widgets/row_list.h"
#include "shared/widgets/screen_model.h"
#include "shared/widgets/watched.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

class AppRouter;
class ClockTimer;

// An alert as the Notifications panel lists it, keyed by the alert's id.
struct AlertListRow {
  QString alertId;
  QString icon;
  QColor colour;
  QString title;
  QString detail;
  QString buttonLabel;  // the route's label, "Try Again", or none
  bool operator==(const AlertListRow&) const = default;
};

// A sidebar entry the member may open, keyed by its route.
struct SidebarRow {
  QString title;
  QString route;
  QString icon;
  bool operator==(const SidebarRow&) const = default;
};

// The brain of the app shell: which gate shows, what takes the route page's place, the banners,
// the header's indicators and the bell, and the sidebar. Every build decision is a function of
// the watched values (decideShell, shellBanners); the moves it decides run after the frame and
// only while the shell is still there.
class AppShellModel : public quorvel::ScreenModel {
  Q_OBJECT
  QML_ELEMENT
  Q_MOC_INCLUDE("core/routes/app_routes.h")
  Q_PROPERTY(quorvel::AppRouter* router READ router WRITE setRouter NOTIFY routerChanged)
  // The route's path, and what reads it alone.
  Q_PROPERTY(QString path READ path NOTIFY routeChanged)
  // The gate and the body the decision shows.
  Q_PROPERTY(int gate READ gate NOTIFY gateChanged)
  // The account standing gate's standing (a MemberStanding) and e-mail address.
  Q_PROPERTY(int standing READ standing NOTIFY gateChanged)
  Q_PROPERTY(QString standingEmail READ standingEmail NOTIFY gateChanged)
  Q_PROPERTY(int body READ body NOTIFY gateChanged)
  Q_PROPERTY(QString title READ title NOTIFY routeChanged)
  // Whether the signed-in person owns the restaurant (the records notice is shown by it).
  Q_PROPERTY(bool viewerIsOwner READ viewerIsOwner NOTIFY gateChanged)
  // The error behind "Couldn't open sales records" (a std::exception_ptr; empty without one).
  Q_PROPERTY(QVariant salesError READ salesError NOTIFY gateChanged)
  // The loading gates' view.
  Q_PROPERTY(QString loadingMessage READ loadingMessage NOTIFY loadingChanged)
  Q_PROPERTY(int loadingProblem READ loadingProblem NOTIFY loadingChanged)
  Q_PROPERTY(QString loadingErrorText READ loadingErrorText NOTIFY loadingChanged)
  Q_PROPERTY(QString loadingProblemTitle READ loadingProblemTitle NOTIFY loadingChanged)
  Q_PROPERTY(QString loadingStallMessage READ loadingStallMessage NOTIFY loadingChanged)
  Q_PROPERTY(bool loadingOwnRetry READ loadingOwnRetry NOTIFY loadingChanged)
  // Roles bannerId, colour, icon, message, actionLabel, actionEnabled, belowUpdate.
  Q_PROPERTY(quorvel::RowListModel* banners READ banners CONSTANT)
  Q_PROPERTY(bool offline READ offline NOTIFY offlineChanged)
  // The bell reads the alerts.
  Q_PROPERTY(QColor bellColour READ bellColour NOTIFY alertsChanged)
  Q_PROPERTY(QString bellIcon READ bellIcon NOTIFY alertsChanged)
  Q_PROPERTY(int bellBadge READ bellBadge NOTIFY alertsChanged)
  Q_PROPERTY(QString bellTooltip READ bellTooltip NOTIFY alertsChanged)
  // Roles alertId, icon, colour, title, detail, buttonLabel.
  Q_PROPERTY(quorvel::RowListModel* alerts READ alerts CONSTANT)
  Q_PROPERTY(QString clockText READ clockText NOTIFY clockChanged)
  // The entries alone; the one highlighted is selectedRoute's, so that a route change leaves the
  // list (and the views made from it) as it is.
  // Roles title, route, icon.
  Q_PROPERTY(quorvel::RowListModel* sidebarEntries READ sidebarEntries CONSTANT)
  Q_PROPERTY(QString selectedRoute READ selectedRoute NOTIFY routeChanged)
  Q_PROPERTY(bool endOfDaySelected READ endOfDaySelected NOTIFY routeChanged)
  // Folded by hand (the header's menu button) or, until then, by itself when the window leaves
  // the page too little room beside the open sidebar.
  Q_PROPERTY(bool collapsed READ collapsed NOTIFY collapsedChanged)
  // The workspace's width, told by the view: it decides whether the sidebar folds by itself.
  Q_PROPERTY(double workspaceWidth READ workspaceWidth WRITE setWorkspaceWidth NOTIFY collapsedChanged)
  Q_PROPERTY(QString businessName READ businessName NOTIFY businessNameChanged)
  Q_PROPERTY(QString versionLabel READ versionLabel NOTIFY versionLabelChanged)
  // A pull on the workspace body is reading the business settings again.
  Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
 public:
  enum Gate {
    StandingGate, TermsGate, LoadingRestaurantGate, OtherRestaurantGate, TillCheckFailedGate, TillWaitingGate,
    ForcedUpdateGate, StoreHoursLoadingGate, SetStoreHoursGate, StoreHoursRequiredGate, RecordsNoticeGate, Workspace
  };
  Q_ENUM(Gate)
  enum Body { PageBody, EmptyBody, CashInBody, RecordsUnavailableBody, OpeningSalesRecordsBody };
  Q_ENUM(Body)

  explicit AppShellModel(QObject* parent = nullptr);
  ~AppShellModel() override;

  AppRouter* router() const;
  void setRouter(AppRouter* router);

  QString path() const { return path_; }
  int gate() const { return int(decision_.gate); }
  int standing() const { return int(decision_.standing); }
  QString standingEmail() const { return decision_.standingEmail; }
  int body() const { return int(decision_.body); }
  QString title() const;
  bool viewerIsOwner() const { return viewerIsOwner_; }
  QVariant salesError() const;
  QString loadingMessage() const { return decision_.loading.message; }
  int loadingProblem() const { return int(decision_.loading.problem); }
  QString loadingErrorText() const;
  QString loadingProblemTitle() const { return decision_.loading.problemTitle; }
  QString loadingStallMessage() const { return decision_.loading.stallMessage; }
  bool loadingOwnRetry() const { return decision_.loading.retry == ShellRetry::own; }
  RowList<BannerSpec>* banners() const { return banners_.get(); }
  const ShellDecision& decision() const { return decision_; }
  bool offline() const { return offline_; }
  QColor bellColour() const;
  QString bellIcon() const;
  int bellBadge() const;
  QString bellTooltip() const;
  RowList<AlertListRow>* alerts() const { return alertRows_.get(); }
  QString clockText() const { return clockText_; }
  RowList<SidebarRow>* sidebarEntries() const { return sidebarEntries_.get(); }
  QString selectedRoute() const { return path_; }
  bool endOfDaySelected() const { return path_ == QLatin1String("/end-of-day"); }
  bool collapsed() const;
  double workspaceWidth() const { return workspaceWidth_; }
  void setWorkspaceWidth(double width);
  QString businessName() const { return businessName_; }
  QString versionLabel() const { return versionLabel_; }
  bool refreshing() const { return refreshing_; }

  Q_INVOKABLE bool narrowAt(double width) const { return width < 600; }
  // Below this width the open sidebar (250 wide) would leave the page under 950: a 1024-wide
  // terminal folds it, 1280 keeps it open. Unknown (0) or narrow windows use the drawer instead.
  static bool sidebarFoldsAt(double width) { return width >= 600 && width < 1200; }
  Q_INVOKABLE double sidebarWidth(bool collapsed, double scale) const { return collapsed ? 88 : 250 * scale; }
  Q_INVOKABLE bool bannerButtonsBelowAt(bool hasButton, double width) const { return bannerButtonsBelow(hasButton, width); }
  Q_INVOKABLE void toggleCollapsed();
  Q_INVOKABLE void navigate(const QString& route);
  Q_INVOKABLE void bannerAction(const QString& id);
  // The panel's button of an alert: gives true when the panel should close (a route follows).
  Q_INVOKABLE bool alertAction(const QString& id);
  // Opens the Notifications panel over the window of `context`.
  Q_INVOKABLE void openAlerts(QQuickItem* context);
  Q_INVOKABLE void retryLoading();
  Q_INVOKABLE void retrySalesRecords();
  // The app came back to the front: the business day and the till are checked again.
  Q_INVOKABLE void recheckToday();
  // Pull to refresh: the business settings are read again; refreshing holds until that read
  // ends, with new settings or with an error (which the store hours gate then shows). A pull
  // while one runs joins it.
  Q_INVOKABLE void refresh();

  void componentComplete() override;

 Q_SIGNALS:
  void routerChanged();
  void routeChanged();
  void gateChanged();
  void loadingChanged();
  void offlineChanged();
  void alertsChanged();
  void businessNameChanged();
  void versionLabelChanged();
  void clockChanged();
  void collapsedChanged();
  void refreshingChanged();
  // Effects for the root view: the user's document is gone; the standing turned working again.
  void signOutNeeded();
  void restartNeeded();
  // Every toast the shell shows (kind of NotifyKind), also without a window.
  void toasted(int kind, const QString& text);
  void drawerCloseNeeded();

 private:
  void scheduleRecompute();
  void recompute();
  void runEffects(ShellDecision decision);
  void leaveForced(const QString& location);
  void toast(int kind, const QString& text);
  void showSalesFileNotices();
  void tickClock();
  QCoro::Task<void> leaveTraining();
  static QCoro::Task<void> offerMenuImport(QPointer<AppShellModel> self);
  std::vector<SidebarRow> permittedSidebarEntries() const;
  void userDocChanged(const AsyncValue<MaybeUserDoc>* previous);
  void standingChanged(const std::optional<MemberStanding>* previous);
  void recordsSaveChanged(const RecordsSaveState* previous);
  void salesFileNoticesChanged();

  QPointer<AppRouter> router_;
  bool recomputePosted_ = false;
  QString path_;
  ShellMemory memory_;
  ShellDecision decision_;
  std::unique_ptr<RowList<BannerSpec>> banners_;
  std::unique_ptr<RowList<SidebarRow>> sidebarEntries_;
  struct AlertRow;
  std::vector<std::shared_ptr<AlertRow>> alerts_;
  std::unique_ptr<RowList<AlertListRow>> alertRows_;
  bool offline_ = false;
  // The hand's choice, until the window crosses the width at which the sidebar folds by itself.
  std::optional<bool> collapsedByHand_;
  double workspaceWidth_ = 0;
  QString clockText_;
  QString businessName_;
  QString versionLabel_;
  std::unique_ptr<ClockTimer> clockTimer_;
  bool leavingTraining_ = false;
  bool viewerIsOwner_ = false;
  bool menuPromptShown_ = false;
  bool refreshing_ = false;

  // The inputs of the decision, the banners and the header; any change decides again once the
  // container has told everyone. The check-in is kept running and read by nothing here.
  WatchedOf<decltype(currentUserDocProvider)> userDoc_{*this, currentUserDocProvider,
                                                        [this](const auto* previous) { userDocChanged(previous); }};
  WatchedOf<decltype(currentBusinessIdProvider)> businessId_{*this, currentBusinessIdProvider, [this] { scheduleRecompute(); }};
  WatchedOf<decltype(currentMemberProvider)> member_{*this, currentMemberProvider, [this] { scheduleRecompute(); }};
  WatchedOf<decltype(currentStandingProvider)> standing_{*this, currentStandingProvider,
                                                         [this](const auto* previous) { standingChanged(previous); }};
  WatchedOf<decltype(termsReacceptanceRequiredProvider)> termsRequired_{*this, termsReacceptanceRequiredProvider,
                                                                         [this] { scheduleRecompute(); }};
  WatchedOf<decltype(signedInUidProvider)> uid_{*this, signedInUidProvider, [this] { scheduleRecompute(); }};
  WatchedOf<decltype(deviceCheckInProvider)> checkIn_{*this, deviceCheckInProvider};
  WatchedOf<decltype(shellTillAccessProvider)> till_{*this, shellTillAccessProvider, [this] { scheduleRecompute(); }};
  WatchedOf<decltype(appUpdateProvider)> update_{*this, appUpdateProvider, [this] { scheduleRecompute(); }};
  WatchedOf<decltype(openingHoursProvider)> openingHours_{*this, openingHoursProvider, [this] { scheduleRecompute(); }};
  WatchedOf<decltype(recordsNoticeProvider)> recordsNotice_{*this, recordsNoticeProvider, [this] { scheduleRecompute(); }};
  WatchedOf<decltype(openDayProvider)> openDay_{*this, openDayProvider, [this] { scheduleRecompute(); }};
  WatchedOf<decltype(shellTodayProvider)> today_{*this, shellTodayProvider, [this] { scheduleRecompute(); }};
  WatchedOf<decltype(unsavedClosedDaysProvider)> unsavedClosedDays_{*this, unsavedClosedDaysProvider,
                                                                     [this] { scheduleRecompute(); }};
  WatchedOf<decltype(salesRepositoryProvider)> salesRepository_{*this, salesRepositoryProvider, [this] { scheduleRecompute(); }};
  WatchedOf<decltype(recordsSaveProvider)> recordsSave_{*this, recordsSaveProvider,
                                                        [this](const auto* previous) { recordsSaveChanged(previous); }};
  WatchedOf<decltype(refusedListenersProvider)> refusedListeners_{*this, refusedListenersProvider,
                                                                   [this] { scheduleRecompute(); }};
  WatchedOf<decltype(trainingModeProvider)> training_{*this, trainingModeProvider, [this] { scheduleRecompute(); }};
  WatchedOf<decltype(deviceClockProvider)> deviceClock_{*this, deviceClockProvider, [this] { scheduleRecompute(); }};
  WatchedOf<decltype(deviceStorageProvider)> deviceStorage_{*this, deviceStorageProvider, [this] { scheduleRecompute(); }};
  WatchedOf<decltype(connectionStatusProvider)> connection_{*this, connectionStatusProvider, [this] { scheduleRecompute(); }};
  WatchedOf<decltype(appAlertsProvider)> appAlerts_{*this, appAlertsProvider, [this] { scheduleRecompute(); }};
  WatchedOf<decltype(currentBusinessNameProvider)> businessNameInput_{*this, currentBusinessNameProvider,
                                                                       [this] { scheduleRecompute(); }};
  WatchedOf<decltype(appVersionProvider)> version_{*this, appVersionProvider, [this] { scheduleRecompute(); }};
  WatchedOf<decltype(salesFileNoticesProvider)> salesFileNotices_{*this, salesFileNoticesProvider,
                                                                   [this] { salesFileNoticesChanged(); }};
  // Decides at once on a new container, then keeps the header's clock.
  ContainerBound started_{*this, [this](ProviderContainer&) { started(); }};
  void started();
  // The business settings, watched only while a pull to refresh reads them again.
  WatchedKeyed<StreamProvider<MaybeBusinessSettings>> refreshRead_{*this, [this] {
    if (!refreshing_ || refreshRead_->isLoading()) return;
    refreshing_ = false;
    refreshRead_.clear();
    Q_EMIT refreshingChanged();
  }};
};

}  // namespace quorvel
