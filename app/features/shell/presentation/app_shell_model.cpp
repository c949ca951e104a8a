/*
 * Feeds the app shell's view: it reads the providers, has decideShell choose the gate and body,
 * and publishes the result as properties, row lists and signals. Router moves and changes of the
 * document, standing or records save go through scheduleRecompute, which folds a burst of them
 * into one recompute on a later turn of the event loop. recompute notes what was shown, rebuilds
 * it all, then signals the groups that differ. Forced moves, the menu offer and file notices are
 * posted rather than run inside it. The remaining methods are actions that navigate, retry or
 * invalidate providers.
 */
#include "features/shell/presentation/app_shell_model.h"

#include "features/auth/services/account_setup_gate.h"
#include "features/menu_import/presentation/menu_import_flow.h"
#include "shared/widgets/app_dialog.h"

#include "core/data/business/business_scope.h"
#include "core/data/business/owner_rule.h"
#include "core/data/business/signed_in_user.h"
#include "core/data/firebase/connection_status_provider.h"
#include "core/data/firestore/refused_listeners.h"
#include "core/data/sales/sales_file_notice.h"
#include "core/data/sales/sales_repository_providers.h"
#include "core/data/sales/training_mode_provider.h"
#include "core/providers/process_state.h"
#include "core/errors/error_messages.h"
#include "core/reporting/error_reporter.h"
#include "core/fleet/device_check_in_provider.h"
#include "core/format/clock_format.h"
#include "core/platform/app_version_provider.h"
#include "core/platform/health/device_health_provider.h"
#include "core/platform/health/device_clock_provider.h"
#include "core/routes/app_routes.h"
#include "core/routes/unsaved_drafts.h"
#include "core/update/app_update_provider.h"
#include "features/alerts/providers/alert_providers.h"
#include "core/routes/sales_routes.h"
#include "features/auth/providers/account_providers.h"
#include "features/auth/providers/identity_providers.h"
#include "features/auth/providers/member_providers.h"
#include "features/auth/providers/sign_out.h"
#include "shared/widgets/leave_training_action.h"
#include "features/compliance/presentation/records_unavailable_model.h"
#include "core/data/business/business_settings_provider.h"
#include "features/menu/providers/menu_providers.h"
#include "features/tables/providers/floor_providers.h"
#include "features/shell/providers/neighbour_defaults.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/confirmation_dialog.h"
#include "shared/widgets/provider_scope.h"

#include <QGuiApplication>
#include <QTimer>
#include <QVariantMap>

#include <tuple>

namespace quorvel {

// Held through shared_ptr, so a row can outlive alerts_ being cleared while its own retry is
// running.
struct AppShellModel::AlertRow {
  AppAlert alert;
};

namespace {

// The clock text can lag the real time by about this much, since tickClock compares it once per
// tick.
constexpr std::chrono::seconds kClockTick{10};

// Plain C strings let the table be constexpr; permittedSidebarEntries turns them into QString.
struct SidebarEntry {
  const char* title;
  const char* route;
  const char* icon;
};

// The order here is the order of the sidebar rows. The route also serves as the row's key and as
// the input to the permission check, so it must match the router's path.
constexpr SidebarEntry kSidebarEntries[] = {
    {"Dashboard", "/dashboard", "dashboard"}, {"Takeout", "/takeout", "bag"},
    {"Tables", "/tables", "table"},          {"Orders", "/order", "receipt"},
    {"History", "/history", "history"},      {"Payments", "/payment", "cash"},
    {"Menu", "/menu-management", "menu"},    {"Settings", "/settings", "settings"},
};

// A failed plain provider reads as its fallback; its failure is reported where it was raised.
template <class P, class T>
T readOr(ProviderContainer& container, const P& provider, T fallback) {
  // T comes from the fallback and is the return type too, so callers pass a fully typed value such
  // as std::string() rather than a bare literal.
  try {
    return container.read(provider);
  } catch (...) {
    return fallback;
  }
}

QString alertIcon(AppAlertSeverity severity) {
  switch (severity) {
    case AppAlertSeverity::error: return QStringLiteral("error");
    case AppAlertSeverity::warning: return QStringLiteral("warning");
    case AppAlertSeverity::info: return QStringLiteral("info");
  }
  // Reached only by a value outside the enum; leaving out a default lets the compiler warn when a
  // severity is added.
  return {};
}

}  // namespace

// Each row list gets its roles, then a function giving the row's key: the id for banners and
// alerts, the route for sidebar entries.
AppShellModel::AppShellModel(QObject* parent)
    : ScreenModel(parent),
      banners_(std::make_unique<RowList<BannerSpec>>(
          std::vector<RowRole<BannerSpec>>{
              {"bannerId", [](const BannerSpec& banner) { return QVariant(banner.id); }},
              {"colour", [](const BannerSpec& banner) { return QVariant(banner.colour); }},
              {"icon", [](const BannerSpec& banner) { return QVariant(banner.icon); }},
              {"message", [](const BannerSpec& banner) { return QVariant(banner.message); }},
              {"actionLabel", [](const BannerSpec& banner) { return QVariant(banner.actionLabel); }},
              {"actionEnabled", [](const BannerSpec& banner) { return QVariant(banner.actionEnabled); }},
              // The device's own banners sit below the update banner.
              {"belowUpdate",
               [](const BannerSpec& banner) { return QVariant(banner.id.startsWith(QLatin1String("device-"))); }}},
          [](const BannerSpec& banner) { return banner.id; }, this)),
      sidebarEntries_(std::make_unique<RowList<SidebarRow>>(
          std::vector<RowRole<SidebarRow>>{{"title", [](const SidebarRow& row) { return QVariant(row.title); }},
                                           {"route", [](const SidebarRow& row) { return QVariant(row.route); }},
                                           {"icon", [](const SidebarRow& row) { return QVariant(row.icon); }}},
          [](const SidebarRow& row) { return row.route; }, this)),
      alertRows_(std::make_unique<RowList<AlertListRow>>(
          std::vector<RowRole<AlertListRow>>{
              {"alertId", [](const AlertListRow& row) { return QVariant(row.alertId); }},
              {"icon", [](const AlertListRow& row) { return QVariant(row.icon); }},
              {"colour", [](const AlertListRow& row) { return QVariant(row.colour); }},
              {"title", [](const AlertListRow& row) { return QVariant(row.title); }},
              {"detail", [](const AlertListRow& row) { return QVariant(row.detail); }},
              {"buttonLabel", [](const AlertListRow& row) { return QVariant(row.buttonLabel); }}},
          [](const AlertListRow& row) { return row.alertId; }, this)) {
  // Filled here so the clock has a text before the first tick, which only comes after started().
  clockText_ = formatClock(Clock::current().now().toLocalDateTime());
  // The cast gives null when the application is not a GUI one; there is then no activation signal
  // and recheckToday is not run from here.
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
      if (state == Qt::ApplicationActive) recheckToday();
    });
  }
}

AppShellModel::~AppShellModel() = default;

// Falls back to the app-wide router when none was set, so callers never need a null check.
AppRouter* AppShellModel::router() const { return router_ ? router_.data() : &appRouter(); }

void AppShellModel::setRouter(AppRouter* router) {
  if (router_ == router) return;
  // The old router must be let go first, or its moves would go on scheduling recomputes for a
  // shell that no longer follows it.
  if (router_) disconnect(router_, nullptr, this, nullptr);
  router_ = router;
  if (router_) connect(router_, &AppRouter::locationChanged, this, &AppShellModel::scheduleRecompute);
  Q_EMIT routerChanged();
}

void AppShellModel::componentComplete() {
  // The app-wide router is connected only now because a router property set during construction of
  // the view has arrived by this point and takes its place.
  if (!router_) connect(&appRouter(), &AppRouter::locationChanged, this, &AppShellModel::scheduleRecompute);
  ScreenModel::componentComplete();
}

void AppShellModel::started() {
  // The first decision is made at once instead of being posted, so the view has a gate and body
  // from the start.
  recompute();
  QPointer<AppShellModel> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self) self->tickClock();
  });
}

void AppShellModel::userDocChanged(const AsyncValue<MaybeUserDoc>* previous) {
  scheduleRecompute();
  // A change (not the first state) to no document: the user's document no longer exists.
  const AsyncValue<MaybeUserDoc>& next = userDoc_.value();
  // A failed read, or a reload still in progress, says nothing about the document being gone, so
  // neither signs the user out. Only settled data holding an empty value does.
  if (!previous || next.kind() != AsyncKind::data || next.isLoading() || next.value()) return;
  QPointer<AppShellModel> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self) Q_EMIT self->signOutNeeded();
  });
}

void AppShellModel::standingChanged(const std::optional<MemberStanding>* previous) {
  scheduleRecompute();
  // Acts only on a return to working from another standing. From no standing to working is an
  // ordinary load and asks for no restart; from working to anything else is left to the standing
  // gate.
  if (!previous || !*previous || **previous == MemberStanding::working || standing_.value() != MemberStanding::working) return;
  QPointer<AppShellModel> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self) Q_EMIT self->restartNeeded();
  });
}

void AppShellModel::recordsSaveChanged(const RecordsSaveState* previous) {
  scheduleRecompute();
  const RecordsSaveState& next = recordsSave_.value();
  // Only the step from saving to not saving brings a toast, so a repeated state doesn't announce
  // the same save twice. A save that ends with neither a destination nor an error text ends
  // silently.
  if (!previous || !previous->saving || next.saving) return;
  if (next.outcomeDestination) {
    toast(NotifyKind::Success, QStringLiteral("Sales saved to ") + *next.outcomeDestination + QLatin1Char('.'));
  } else if (next.errorText) {
    toast(NotifyKind::Error, *next.errorText);
  }
}

void AppShellModel::salesFileNoticesChanged() {
  if (salesFileNotices_.value().isEmpty()) return;
  QPointer<AppShellModel> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self) self->showSalesFileNotices();
  });
}

void AppShellModel::scheduleRecompute() {
  // The flag folds many changes into one decision: if three listeners fire in one pass, the first
  // posts the timer and the other two return here.
  if (recomputePosted_) return;
  recomputePosted_ = true;
  // Listeners fire while the container is still notifying: decide once it is done.
  QTimer::singleShot(0, this, [this] {
    // A direct recompute() clears the flag, so the timer it overtook finds nothing left to do.
    if (recomputePosted_) recompute();
  });
}

void AppShellModel::recompute() {
  // A decision made now stands for one that was posted.
  recomputePosted_ = false;
  if (!container()) return;
  ProviderContainer& c = *container();
  // What each signal tells, as shown before: only a group that changed is told.
  const auto gateShown = [this] {
    return std::make_tuple(decision_.gate, decision_.standing, decision_.standingEmail, decision_.body, viewerIsOwner_,
                           decision_.salesError);
  };
  const auto loadingShown = [this] {
    const LoadingViewSpec& loading = decision_.loading;
    return std::make_tuple(loading.message, loading.problem, loading.error, loading.problemTitle, loading.stallMessage,
                           loading.retry);
  };
  // These getters read alerts_, so the bell's old look has to be taken before that list is cleared
  // below.
  const auto bellShown = [this] { return std::make_tuple(bellColour(), bellIcon(), bellBadge(), bellTooltip()); };
  const QString pathBefore = path_;
  const auto gateBefore = gateShown();
  const auto loadingBefore = loadingShown();
  const auto bellBefore = bellShown();
  const bool offlineBefore = offline_;
  const QString nameBefore = businessName_;
  const QString versionBefore = versionLabel_;
  AppRouter* r = router();
  // The shell's own location is preferred; the router's path stands in when there is none.
  const RouteLocation* shell = r->shellLocation();
  const QString newPath = shell ? shell->path : r->path();
  // Compared before path_ is overwritten, so the drawer is told to close only on a real move and
  // not on each recompute.
  if (newPath != path_) Q_EMIT drawerCloseNeeded();
  path_ = newPath;

  ShellFacts facts;
  facts.path = path_;
  facts.userDoc = c.read(currentUserDocProvider);
  facts.businessId = readOr(c, currentBusinessIdProvider, std::string());
  facts.member = c.read(currentMemberProvider);
  facts.standing = readOr(c, currentStandingProvider, std::optional<MemberStanding>());
  facts.termsRequired = readOr(c, termsReacceptanceRequiredProvider, false);
  facts.uid = readOr(c, signedInUidProvider, std::optional<std::string>());
  // Not read through readOr: a fallback would pass for an answer, whereas the caught error leads
  // to the tillCheckFailed gate with its own retry. The opening hours below are treated the same
  // way.
  try {
    facts.till = c.read(shellTillAccessProvider);
  } catch (...) {
    facts.till = TillCheckFailed{CaughtError::currentUnwrapped()};
  }
  facts.updateRequired = std::holds_alternative<AppUpdateRequired>(readOr(c, appUpdateProvider, AppUpdateState{}));
  try {
    facts.openingHours = c.read(openingHoursProvider);
  } catch (...) {
    facts.openingHours = OpeningHoursUnknown{CaughtError::currentUnwrapped()};
  }
  facts.isOwner = isOwnerUid(facts.uid, facts.businessId);
  viewerIsOwner_ = facts.isOwner;
  facts.recordsNotice = c.read(recordsNoticeProvider);
  facts.openDay = c.read(openDayProvider);
  facts.today = readOr(c, shellTodayProvider, ShellToday{});
  const auto repository = c.read(salesRepositoryProvider);
  switch (factState(repository)) {
    case FactState::known:
      // A repository that is known but null counts as not training.
      facts.salesRepositoryIsTraining = AsyncValue<bool>::data(repository.value() && repository.value()->isTraining());
      break;
    case FactState::failed:
      facts.salesRepositoryIsTraining = AsyncValue<bool>::error(repository.error());
      break;
    case FactState::loading:
      facts.salesRepositoryIsTraining = AsyncValue<bool>::loading();
      break;
  }
  // memory_ outlives the decision; it is what makes a second recompute on the same path leave
  // sendToCashOut and turnAway unset.
  decision_ = decideShell(facts, memory_);

  BannerFacts bannerFacts;
  bannerFacts.path = path_;
  bannerFacts.salesError = decision_.salesError;
  const auto refused = readOr(c, refusedListenersProvider, std::set<RefusedListener>());
  if (!refused.empty()) bannerFacts.refusedListenersText = QString::fromStdString(refusedListenersText(refused));
  bannerFacts.recordsSave = readOr(c, recordsSaveProvider, RecordsSaveState{});
  bannerFacts.unsavedClosedDays = readOr(c, unsavedClosedDaysProvider, std::vector<std::string>());
  bannerFacts.today = facts.today;
  const auto training = c.read(trainingModeProvider);
  // Loading and failed both read as off, so the training banner appears only once the mode is
  // known to be on.
  bannerFacts.trainingOn = factState(training) == FactState::known && training.value();
  bannerFacts.leavingTraining = leavingTraining_;
  bannerFacts.clockWrong = readOr(c, deviceClockProvider, ClockVerdict::clockRight) != ClockVerdict::clockRight;
  const auto storage = c.read(deviceStorageProvider);
  if (factState(storage) == FactState::known) bannerFacts.storage = storage.value();
  banners_->replace(shellBanners(bannerFacts));

  const auto status = c.read(connectionStatusProvider);
  // Offline is claimed only on a known status; while the status is loading or has failed, the
  // shell stays as if connected.
  offline_ = factState(status) == FactState::known && status.value() == ConnectionStatus::offline;

  alerts_.clear();
  std::vector<AlertListRow> alertRows;
  for (const AppAlert& alert : readOr(c, appAlertsProvider, AppAlerts{})) {
    alerts_.push_back(std::make_shared<AlertRow>(AlertRow{alert}));
    QString button;
    // A route wins over a retry, matching the order in alertAction, so the label fits what the
    // button does. With neither, the label is empty.
    if (alert.actionRoute) {
      button = alert.actionLabel.value_or(QString());
    } else if (alert.retry) {
      button = QStringLiteral("Try Again");
    }
    alertRows.push_back({alert.id, alertIcon(alert.severity), alertSeverityColour(alert.severity), alert.title,
                         alert.detail.value_or(QString()), button});
  }
  alertRows_->replace(std::move(alertRows));
  const auto name = c.read(currentBusinessNameProvider);
  // Three outcomes: the name, a text saying it couldn't be loaded, or an empty string while it is
  // still loading.
  businessName_ = factState(name) == FactState::known ? QString::fromStdString(name.value())
                  : factState(name) == FactState::failed ? QStringLiteral("Couldn't load the restaurant name")
                                                         : QString();
  const auto version = c.read(appVersionProvider);
  versionLabel_ = factState(version) == FactState::known ? QString::fromStdString(version.value().label()) : QString();
  sidebarEntries_->replace(permittedSidebarEntries());
  // A slot on any of these signals may delete this model, so self is tested before each further
  // member access. The signals come after all state is updated, so a slot that reads several
  // properties sees one consistent decision.
  const QPointer<AppShellModel> self(this);
  if (path_ != pathBefore) Q_EMIT routeChanged();
  if (self && gateShown() != gateBefore) Q_EMIT gateChanged();
  if (self && loadingShown() != loadingBefore) Q_EMIT loadingChanged();
  if (self && offline_ != offlineBefore) Q_EMIT offlineChanged();
  if (self && bellShown() != bellBefore) Q_EMIT alertsChanged();
  if (self && businessName_ != nameBefore) Q_EMIT businessNameChanged();
  if (self && versionLabel_ != versionBefore) Q_EMIT versionLabelChanged();
  // The container is asked for again because a slot may have dropped it even though the model
  // survived.
  if (!self || !container()) return;

  // A new owner is offered the menu import once, on the first build of the workspace.
  PostRegistrationMenuPrompt& prompt = c.read(processStateProvider)->part<PostRegistrationMenuPrompt>();
  // The prompt is cleared in process-wide state before the offer is posted, so neither a later
  // recompute nor another shell model finds it set and asks again.
  if (decision_.gate == ShellGate::workspace && !menuPromptShown_ && prompt.isSet()) {
    prompt.clear();
    menuPromptShown_ = true;
    QPointer<AppShellModel> self(this);
    QTimer::singleShot(0, this, [self] {
      if (self && self->view()) auto offering = offerMenuImport(self);
    });
  }

  if (decision_.sendToCashOut || decision_.turnAway) {
    QPointer<AppShellModel> self(this);
    // A copy is needed: another recompute may replace decision_ before the timer fires, and with
    // the path already in memory_ the new one would no longer carry the move.
    ShellDecision effects = decision_;
    QTimer::singleShot(0, this, [self, effects] {
      if (self) self->runEffects(effects);
    });
  }
}

// Static in style, with the model passed as a QPointer, because the answer may come long after the
// shell has gone.
QCoro::Task<void> AppShellModel::offerMenuImport(QPointer<AppShellModel> self) {
  QPointer<QQuickItem> view = self->view();
  QVariantMap question;
  question.insert(QStringLiteral("title"), QStringLiteral("Import your menu with AI?"));
  question.insert(QStringLiteral("message"), QStringLiteral("Create your menu from photos or a PDF. Everything can be "
                                                            "reviewed and edited before it's added."));
  question.insert(QStringLiteral("confirmLabel"), QStringLiteral("Import Now"));
  question.insert(QStringLiteral("cancelLabel"), QStringLiteral("Not Now"));
  question.insert(QStringLiteral("icon"), QStringLiteral("sparkle"));
  const std::optional<QVariant> answer =
      co_await showAppDialog(view, {QStringLiteral("Quorvel.Kit"), QStringLiteral("AppConfirmationDialog")}, std::move(question));
  // A closed dialog gives no answer and counts as a no. The model, view and container are tested
  // again since any of them may have gone while the question was open.
  if (!answer || !answer->toBool() || !self || !view || !self->container() || self->container()->isDisposed()) co_return;
  co_await MenuImportFlow::start(view);
}

void AppShellModel::runEffects(ShellDecision decision) {
  // One decision leads to at most one move. When both are set the turn-away wins, since two forced
  // moves in a row would fight over the location.
  if (decision.turnAway) {
    toast(NotifyKind::Info, decision.turnAway->toast);
    leaveForced(decision.turnAway->location);
  } else if (decision.sendToCashOut) {
    leaveForced(QStringLiteral("/cash-out"));
  }
}

void AppShellModel::leaveForced(const QString& location) {
  // The drafts are let go before the move, so unsaved work is dealt with while its page is still
  // the current one.
  if (container() && !container()->isDisposed()) container()->read(unsavedDraftsProvider)->letGo();
  router()->goForced(location);
}

void AppShellModel::toast(int kind, const QString& text) {
  // The signal goes out even when there is no view; the overlay needs one.
  Q_EMIT toasted(kind, text);
  if (view()) ToastOverlay::showOn(ToastOverlay::of(view()), text, NotifyKind::Value(kind));
}

void AppShellModel::showSalesFileNotices() {
  if (!container() || container()->isDisposed()) return;
  // Works on its own copy of the list, because marking a notice as shown below may change the
  // provider's.
  const QStringList notices = container()->read(salesFileNoticesProvider);
  for (const QString& text : notices) {
    toast(NotifyKind::Success, text);
    // Showing a toast emits a signal, and its handler may have disposed of the container, so it is
    // tested again before the notice is marked.
    if (!container() || container()->isDisposed()) return;
    container()->read(salesFileNoticesProvider.notifier())->shown(text);
  }
}

void AppShellModel::tickClock() {
  const QString text = formatClock(Clock::current().now().toLocalDateTime());
  // Most ticks find the same text and emit nothing.
  if (text != clockText_) {
    clockText_ = text;
    Q_EMIT clockChanged();
  }
  QPointer<AppShellModel> self(this);
  // Each tick arms the next one, so this must be started only once; a second call from elsewhere
  // would start a second chain.
  clockTimer_ = Clock::current().startTimer(kClockTick, [self] {
    if (self) self->tickClock();
  });
}

QString AppShellModel::title() const { return shellTitleFor(path_); }

QVariant AppShellModel::salesError() const {
  // No error becomes an invalid QVariant, which QML sees as undefined, rather than a variant
  // wrapping a null pointer.
  return decision_.salesError ? QVariant::fromValue(decision_.salesError) : QVariant();
}

QString AppShellModel::loadingErrorText() const {
  if (!decision_.loading.error) return {};
  return friendlyError(decision_.loading.error, QStringLiteral("Try again."));
}

QColor AppShellModel::bellColour() const {
  // bellLook takes plain alerts, so they are copied out of their shared rows first.
  AppAlerts alerts;
  for (const auto& row : alerts_) alerts.push_back(row->alert);
  return bellLook(alerts).colour;
}
QString AppShellModel::bellIcon() const { return alerts_.empty() ? QStringLiteral("bell") : QStringLiteral("bell_active"); }
int AppShellModel::bellBadge() const { return int(alerts_.size()); }
QString AppShellModel::bellTooltip() const {
  AppAlerts alerts;
  for (const auto& row : alerts_) alerts.push_back(row->alert);
  return bellLook(alerts).tooltip;
}

// Returns true only when a move was posted, which tells the panel to close. A retry, an alert with
// no action and an unknown id all return false.
bool AppShellModel::alertAction(const QString& id) {
  for (const auto& row : alerts_) {
    if (row->alert.id != id) continue;
    if (row->alert.actionRoute) {
      const QString route = *row->alert.actionRoute;
      QPointer<AppShellModel> self(this);
      // The panel closes first; the move follows once it has gone.
      QTimer::singleShot(0, this, [self, route] {
        if (self) self->navigate(route);
      });
      return true;
    }
    if (row->alert.retry) {
      const std::shared_ptr<AlertRow> keep = row;  // the retry may rebuild the list it sits in
      keep->alert.retry();
    }
    return false;
  }
  return false;
}

std::vector<SidebarRow> AppShellModel::permittedSidebarEntries() const {
  std::vector<SidebarRow> list;
  for (const SidebarEntry& entry : kSidebarEntries) {
    const QString route = QString::fromUtf8(entry.route);
    // Every entry passes unless its route needs a switch the member lacks.
    if (const auto permission = RoutePermission::forRoute(route)) {
      // Without a container the permission can't be checked, so the entry is left out. A member
      // still loading or failed hides it too, and a later recompute adds it once the member is
      // known.
      if (!container() || container()->isDisposed()) continue;
      const auto member = container()->read(currentMemberProvider);
      if (factState(member) != FactState::known || !member.value() || !member.value()->can(*permission)) continue;
    }
    list.push_back({QString::fromUtf8(entry.title), route, QString::fromUtf8(entry.icon)});
  }
  return list;
}

bool AppShellModel::collapsed() const {
  // A choice made by hand wins; without one the window's width decides.
  return collapsedByHand_.value_or(sidebarFoldsAt(workspaceWidth_));
}

void AppShellModel::setWorkspaceWidth(double width) {
  if (width == workspaceWidth_) return;
  const bool foldedBefore = sidebarFoldsAt(workspaceWidth_);
  workspaceWidth_ = width;
  // Crossing the fold's width, the window decides again: a sidebar opened by hand on a wide
  // window folds when the window narrows, and one folded by hand opens when it widens.
  if (sidebarFoldsAt(width) != foldedBefore) collapsedByHand_.reset();
  Q_EMIT collapsedChanged();
}

void AppShellModel::toggleCollapsed() {
  // Stores the opposite of what is showing, whether that came from the width or from an earlier
  // toggle, so the first click always has a visible effect.
  collapsedByHand_ = !collapsed();
  Q_EMIT collapsedChanged();
}

void AppShellModel::navigate(const QString& route) { router()->navigate(route); }

void AppShellModel::bannerAction(const QString& id) {
  if (!container() || container()->isDisposed()) return;
  // A copy: the action may rebuild the banners.
  const std::vector<BannerSpec> shown = banners_->rows();
  for (const BannerSpec& banner : shown) {
    // Rows are matched by id, not position, since the banners may have changed since the click. An
    // id no longer shown does nothing.
    if (banner.id != id) continue;
    switch (banner.action) {
      case BannerAction::retrySalesFiles:
        retrySalesFiles(*container());
        break;
      case BannerAction::startNewSalesRecords: {
        QPointer<AppShellModel> self(this);
        // Copied out because the work runs after the question is answered, when this local list is
        // gone.
        const bool training = banner.training;
        RiskFlow flow;
        flow.work = [self, training](AppNotifier notifier) {
          // The container is looked up when the work asks for it, and is null if the model has
          // gone by then.
          return startNewSalesRecordsWork([self] { return self ? self->container() : nullptr; }, training, notifier);
        };
        askRisk(view(), startNewSalesRecordsCheck(), std::move(flow));
        break;
      }
      case BannerAction::reloadRefusedListeners:
        // Only lists that exist are listened to again; the floor plan is read again in any case.
        if (container()->exists(menuProvider)) container()->read(menuProvider.notifier())->resubscribe();
        if (container()->exists(menuCategoriesProvider)) container()->read(menuCategoriesProvider.notifier())->resubscribe();
        if (container()->exists(menuChoicesProvider)) container()->read(menuChoicesProvider.notifier())->resubscribe();
        retryFloor(*container());
        break;
      case BannerAction::saveRecords:
        // The fallback is an empty function, so a provider that fails to build turns the click
        // into a no-op rather than a throw.
        readOr(*container(), recordsSaveActionProvider, std::function<void()>([] {}))();
        break;
      case BannerAction::cashOut:
        navigate(QStringLiteral("/cash-out"));
        break;
      case BannerAction::leaveTraining: {
        // A second click while leaving is still under way is ignored.
        if (!leavingTraining_) leaveTraining();
        break;
      }
      case BannerAction::checkClockAgain:
        container()->read(deviceClockProvider.notifier())->checkAgain();
        break;
      case BannerAction::none:
        break;
    }
    return;
  }
}

void AppShellModel::openAlerts(QQuickItem* context) {
  // The panel receives this model as its shell property, so it can show the alert rows and call
  // back into alertAction.
  showAppNotice(context, {QStringLiteral("Quorvel"), QStringLiteral("AlertsPanel")}, QVariantMap{{"shell", QVariant::fromValue<QObject*>(this)}});
}

QCoro::Task<void> AppShellModel::leaveTraining() {
  QPointer<AppShellModel> self(this);
  leavingTraining_ = true;
  // Posted after the flag is set, so the banners are rebuilt with leavingTraining on while the
  // work runs.
  scheduleRecompute();
  ProviderContainer* container = this->container();
  if (!container) {
    leavingTraining_ = false;
    co_return;
  }
  auto leaving = leaveTrainingMode(view(), *container);
  co_await std::move(leaving);
  // The model may be destroyed during the wait, so no member may be touched before this test.
  if (!self) co_return;
  self->leavingTraining_ = false;
  self->scheduleRecompute();
}

void AppShellModel::retryLoading() {
  if (!container() || container()->isDisposed()) return;
  // The choice comes from the view last decided, so the same button does what that gate or body
  // needs.
  switch (decision_.loading.retry) {
    case ShellRetry::own:
      // Either read can hold the loadingRestaurant gate, so both are started again whichever one
      // failed.
      container()->invalidate(currentUserDocProvider);
      container()->invalidate(currentMemberProvider);
      break;
    case ShellRetry::recheckDevice:
      container()->invalidate(deviceSetUpForAnotherRestaurantProvider);
      break;
    case ShellRetry::recheckDeviceAndSales:
      // The device check is dropped before the files are reopened, so the till's state is worked
      // out anew along with them.
      container()->invalidate(deviceSetUpForAnotherRestaurantProvider);
      retrySalesFiles(*container());
      break;
    case ShellRetry::reloadSettings:
      container()->invalidate(businessSettingsProvider);
      break;
    case ShellRetry::reopenSalesFiles:
      retrySalesFiles(*container());
      break;
  }
}

// Reopens the files whatever the current loading view's retry is, for use where no loading view is
// showing.
void AppShellModel::retrySalesRecords() {
  if (container() && !container()->isDisposed()) retrySalesFiles(*container());
}

void AppShellModel::recheckToday() {
  if (!container() || container()->isDisposed()) return;
  // Only what is running is checked again; a recheck that fails is reported, not thrown at Qt.
  try {
    // Testing exists first matters because read() would otherwise create the provider just to
    // recheck it.
    if (container()->exists(businessTodayProvider)) container()->read(businessTodayProvider.notifier())->recheck();
    if (container()->exists(tillAccessProvider)) container()->read(tillAccessProvider.notifier())->recheck();
  } catch (...) {
    ErrorReporter::reportUnexpected(std::current_exception(), QString(), QStringLiteral("recheck today"));
  }
}

void AppShellModel::refresh() {
  ProviderContainer* c = container();
  // The flag makes a second pull during a running refresh do nothing.
  if (refreshing_ || !c || c->isDisposed()) return;
  refreshing_ = true;
  Q_EMIT refreshingChanged();
  c->invalidate(businessSettingsProvider);
  // Watched after the invalidation, so what is followed is the new read of the settings and not
  // the value they held before.
  refreshRead_.watch(businessSettingsProvider);
}

}  // namespace quorvel
