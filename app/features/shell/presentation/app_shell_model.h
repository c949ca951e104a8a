#pragma once

#include "core/providers/providers.h"
#include "features/shell/models/shell_banners.h"
#include "features/shell/models/shell_gates.h"
#include "shared/widgets/row_list.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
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
class AppShellModel : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_MOC_INCLUDE("core/routes/app_routes.h")
  Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY viewChanged)
  Q_PROPERTY(quorvel::AppRouter* router READ router WRITE setRouter NOTIFY viewChanged)
  Q_PROPERTY(QString path READ path NOTIFY changed)
  Q_PROPERTY(int gate READ gate NOTIFY changed)
  // The account standing gate's standing (a MemberStanding) and e-mail address.
  Q_PROPERTY(int standing READ standing NOTIFY changed)
  Q_PROPERTY(QString standingEmail READ standingEmail NOTIFY changed)
  Q_PROPERTY(int body READ body NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  // Whether the signed-in person owns the restaurant (the records notice is shown by it).
  Q_PROPERTY(bool viewerIsOwner READ viewerIsOwner NOTIFY changed)
  // The error behind "Couldn't open sales records" (a std::exception_ptr; empty without one).
  Q_PROPERTY(QVariant salesError READ salesError NOTIFY changed)
  Q_PROPERTY(QString loadingMessage READ loadingMessage NOTIFY changed)
  Q_PROPERTY(int loadingProblem READ loadingProblem NOTIFY changed)
  Q_PROPERTY(QString loadingErrorText READ loadingErrorText NOTIFY changed)
  Q_PROPERTY(QString loadingProblemTitle READ loadingProblemTitle NOTIFY changed)
  Q_PROPERTY(QString loadingStallMessage READ loadingStallMessage NOTIFY changed)
  Q_PROPERTY(bool loadingOwnRetry READ loadingOwnRetry NOTIFY changed)
  // Roles bannerId, colour, icon, message, actionLabel, actionEnabled, belowUpdate.
  Q_PROPERTY(quorvel::RowListModel* banners READ banners CONSTANT)
  Q_PROPERTY(bool offline READ offline NOTIFY changed)
  Q_PROPERTY(QColor bellColour READ bellColour NOTIFY changed)
  Q_PROPERTY(QString bellIcon READ bellIcon NOTIFY changed)
  Q_PROPERTY(int bellBadge READ bellBadge NOTIFY changed)
  Q_PROPERTY(QString bellTooltip READ bellTooltip NOTIFY changed)
  // Roles alertId, icon, colour, title, detail, buttonLabel.
  Q_PROPERTY(quorvel::RowListModel* alerts READ alerts CONSTANT)
  Q_PROPERTY(QString clockText READ clockText NOTIFY clockChanged)
  // The entries alone; the one highlighted is selectedRoute's, so that a route change leaves the
  // list (and the views made from it) as it is.
  // Roles title, route, icon.
  Q_PROPERTY(quorvel::RowListModel* sidebarEntries READ sidebarEntries CONSTANT)
  Q_PROPERTY(QString selectedRoute READ selectedRoute NOTIFY changed)
  Q_PROPERTY(bool endOfDaySelected READ endOfDaySelected NOTIFY changed)
  Q_PROPERTY(bool collapsed READ collapsed NOTIFY collapsedChanged)
  Q_PROPERTY(QString businessName READ businessName NOTIFY changed)
  Q_PROPERTY(QString versionLabel READ versionLabel NOTIFY changed)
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

  QQuickItem* view() const { return view_; }
  void setView(QQuickItem* view);
  AppRouter* router() const;
  void setRouter(AppRouter* router);
  // Tests give the container directly; the QML element finds it through its view's window.
  void start(ProviderContainer& container);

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
  bool collapsed() const { return collapsed_; }
  QString businessName() const { return businessName_; }
  QString versionLabel() const { return versionLabel_; }
  bool refreshing() const { return refreshing_; }

  Q_INVOKABLE bool narrowAt(double width) const { return width < 600; }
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

  void classBegin() override {}
  void componentComplete() override;

 Q_SIGNALS:
  void viewChanged();
  void changed();
  // Told apart from changed(): their views are rebuilt from the list each time they are told.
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
  // The container the shell started on; none once it is disposed, as a restart does while this
  // model may still have work posted (the container is destroyed right after). The first
  // subscription's entry lives exactly as long as the container holds it.
  ProviderContainer* container() const {
    return !subscriptions_.empty() && subscriptions_.front().isOpen() ? container_ : nullptr;
  }

  QPointer<QQuickItem> view_;
  QPointer<AppRouter> router_;
  ProviderContainer* container_ = nullptr;
  std::vector<ProviderSubscription> subscriptions_;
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
  bool collapsed_ = false;
  QString clockText_;
  QString businessName_;
  QString versionLabel_;
  std::unique_ptr<ClockTimer> clockTimer_;
  bool started_ = false;
  bool leavingTraining_ = false;
  bool viewerIsOwner_ = false;
  bool menuPromptShown_ = false;
  bool refreshing_ = false;
  ProviderSubscription refreshListening_;
};

}  // namespace quorvel
