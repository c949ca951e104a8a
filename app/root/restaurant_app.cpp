/*
 * Ties one provider container to the process-wide router and turns the router's matches into
 * properties that QML binds to. Control enters through componentComplete, which passes the
 * wrapper's container to start; that installs the router's hooks, subscribes to the providers a
 * redirect depends on and reads the route once. From then on a provider change asks the router to
 * refresh, and a changed location leads to followRouter, which emits pageChanged if something
 * differs. The router outlives this object, so its hooks hold a QPointer and check it and the
 * container before they read a provider.
 */
#include "root/restaurant_app.h"

#include "core/config/app_wrapper.h"
#include "core/data/business/business_scope.h"
#include "core/data/business/signed_in_user.h"
#include "core/data/firebase/auth_state_provider.h"
#include "core/data/firebase/connection_status_provider.h"
#include "core/errors/error_messages.h"
#include "core/platform/health/device_clock_provider.h"
#include "core/providers/known.h"
#include "core/providers/process_state.h"
#include "core/routes/app_routes.h"
#include "core/routes/unsaved_drafts.h"
#include "features/auth/providers/member_providers.h"
#include "features/auth/providers/sign_out.h"
#include "features/auth/services/account_setup_gate.h"
#include "features/legal/models/legal_document.h"
#include "features/menu_import/presentation/menu_import_flow.h"
#include "features/shell/providers/neighbour_defaults.h"
#include "root/auto_print_bootstrap.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/confirmation_dialog.h"

#include <QQuickWindow>
#include <QTimer>

#include <utility>

namespace quorvel {

namespace {

// Wraps a ready answer in a task, so the leave hook can stay a plain lambda. A lambda that was
// itself a coroutine would reach its captures through the closure object after a suspension.
QCoro::Task<bool> rootAnswer(bool value) { co_return value; }

// Legal covers two routes, so the match decides between them: one document gives "This document",
// the list gives "Legal". Pages without a case get an empty title.
QString pageTitleFor(RestaurantApp::Page page, const RouteMatch& match) {
  switch (page) {
    case RestaurantApp::Register: return QStringLiteral("Registering a restaurant");
    case RestaurantApp::Join: return QStringLiteral("Joining with an invite");
    case RestaurantApp::Records: return QStringLiteral("Sales records");
    case RestaurantApp::Legal: return match.page == RoutePage::legalDocument ? QStringLiteral("This document")
                                                                             : QStringLiteral("Legal");
    default: return {};
  }
}

}  // namespace

RestaurantApp::RestaurantApp(QObject* parent) : QObject(parent) {}

// Drops the subscriptions before the auto-print work. Left to the members' reverse order of
// declaration, autoPrint_ would go first.
RestaurantApp::~RestaurantApp() {
  subscriptions_.clear();
  autoPrint_.reset();
}

void RestaurantApp::setWrapper(AppWrapper* wrapper) {
  if (wrapper_ == wrapper) return;
  wrapper_ = wrapper;
  Q_EMIT wrapperChanged();
}

void RestaurantApp::setView(QQuickItem* view) {
  if (view_ == view) return;
  view_ = view;
  // The view has no signal of its own: both properties notify through wrapperChanged.
  Q_EMIT wrapperChanged();
}

AppRouter* RestaurantApp::router() const { return &appRouter(); }

// QML calls this once the declared properties are set, so the wrapper and the view can be used
// here. setWrapper itself starts nothing.
void RestaurantApp::componentComplete() {
  if (wrapper_ && wrapper_->container()) start(*wrapper_->container());
}

void RestaurantApp::installRouterHooks() {
  AppRouter& r = appRouter();
  QPointer<RestaurantApp> self(this);
  r.setFactsSource([self]() {
    RedirectFacts facts;
    // Without a live app and container the router gets default facts, with nothing read from the
    // old container.
    if (!self || !self->container_ || self->container_->isDisposed()) return facts;
    ProviderContainer& c = *self->container_;
    const auto user = c.read(authStateProvider);
    // The uid is set only from a known state that holds a user; a state not yet known leaves it
    // unset.
    if (factState(user) == FactState::known && user.value()) facts.uid = user.value()->uid;
    facts.accountSetupHolds = c.read(processStateProvider)->part<AccountSetupGate>().count() > 0;
    bool tillOpen = false;
    // A read that throws counts as a closed till: tillOpen keeps its false. The standing below is
    // treated the same way and stays empty.
    try {
      tillOpen = std::holds_alternative<TillOpen>(c.read(shellTillAccessProvider));
    } catch (...) {
    }
    std::optional<MemberStanding> standing;
    try {
      standing = c.read(currentStandingProvider);
    } catch (...) {
    }
    // All three must hold. An empty standing never equals working, so a failed read keeps the
    // records closed even for a signed-in user with an open till.
    facts.salesRecordsOpen = facts.uid && standing == MemberStanding::working && tillOpen;
    facts.isLegalDocument = [](const QString& slug) { return legalDocumentFromSlug(slug).has_value(); };
    return facts;
  });
  r.setLetGoOfDrafts([self] {
    if (self && self->container_ && !self->container_->isDisposed()) self->container_->read(unsavedDraftsProvider)->letGo();
  });
  r.setLeaveHook([self](QString path) -> QCoro::Task<bool> {
    const auto question = leaveQuestionFor(path);
    // True lets the navigation go on: this path asks no question, or there is no live container
    // left whose drafts could be lost.
    if (!question || !self || !self->container_ || self->container_->isDisposed()) return rootAnswer(true);
    // Held weakly, since the view may be destroyed before the question is asked.
    QPointer<QQuickItem> context = self->view_;
    return leaveUnlessUnsaved(self->container_->read(unsavedDraftsProvider), *question,
                              [context](LeaveQuestion asked) {
                                RiskQuestion risk;
                                risk.title = asked.title;
                                risk.message = asked.message;
                                risk.confirmLabel = asked.confirmLabel;
                                risk.icon = asked.icon;
                                return confirmRisk(context, risk);
                              });
  });
}

// Works once per object: a second call returns at once, even with another container. The container
// is kept as a plain pointer, so it must stay valid for as long as this object may read it.
void RestaurantApp::start(ProviderContainer& container) {
  if (started_) return;
  started_ = true;
  container_ = &container;
  // The device clock is checked for as long as the app runs (the health banner shows it). Its
  // first check asks the server for the time, which loads the network's TLS libraries: the
  // watch starts once the window has drawn this view.
  afterViewDrawn([this] {
    // The frame may come much later, so the container is checked again. The listener ignores the
    // verdict; holding the subscription is what counts.
    if (container_ && !container_->isDisposed())
      subscriptions_.push_back(container_->listen(deviceClockProvider, [](const ClockVerdict&) {}));
  });
  autoPrint_ = std::make_unique<AutoPrintBootstrap>(container);

  // The hooks go in before the first refresh below, so that refresh already works from this
  // container's facts.
  installRouterHooks();
  QPointer<RestaurantApp> self(this);
  connect(&appRouter(), &AppRouter::locationChanged, this, &RestaurantApp::followRouter);
  connect(&container.read(processStateProvider)->part<AccountSetupGate>(), &AccountSetupGate::changed, this,
          [] { appRouter().refresh(); });
  // The refresh signal: the signed-in user, and what opens the sales records page.
  auto refresh = [self](const auto&...) {
    // Waits for the next turn of the event loop, so the router doesn't read providers while one of
    // them is still notifying. With self as the context, the call is dropped if the app is
    // destroyed first.
    if (self) QTimer::singleShot(0, self, [] { appRouter().refresh(); });
  };
  subscriptions_.push_back(container.listen(authStateProvider, refresh));
  subscriptions_.push_back(container.listen(currentStandingProvider, refresh));
  subscriptions_.push_back(container.listen(shellTillAccessProvider, refresh));
  subscriptions_.push_back(container.listen(
      connectionStatusProvider,
      [self](const AsyncValue<ConnectionStatus>& status) {
        if (!self) return;
        // Only a known offline status counts. A status still unknown shows as online, so the strip
        // doesn't flash up at start.
        const bool offline = factState(status) == FactState::known && status.value() == ConnectionStatus::offline;
        if (offline == self->offline_) return;
        self->offline_ = offline;
        Q_EMIT self->offlineChanged();
      },
      /*fireImmediately=*/true));
  // The refresh may leave the location as it was and so emit nothing; followRouter is therefore
  // called directly to take the first reading. If the signal did come, the second pass finds no
  // difference and stays silent.
  appRouter().refresh();
  followRouter();
}

void RestaurantApp::afterViewDrawn(std::function<void()> work) {
  if (!view_) {
    work();
    return;
  }
  // Queued: the frame is on screen before the work starts.
  auto pending = std::make_shared<std::function<void()>>(std::move(work));
  // Skips a null window, which windowChanged passes when the view leaves its window, and work that
  // has already run.
  const auto watch = [this, pending](QQuickWindow* window) {
    if (!window || !*pending) return;
    // The scene graph may emit frameSwapped on its render thread; the queued connection brings the
    // work to this object's thread.
    connect(window, &QQuickWindow::frameSwapped, this,
            [pending] {
              // Each connection fires once, but a view that moves between windows can have
              // several. They share pending, and the exchange empties it before the run, so the
              // work runs once.
              if (auto run = std::exchange(*pending, nullptr)) run();
            },
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
  };
  if (QQuickWindow* window = view_->window()) {
    watch(window);
  } else {
    connect(view_, &QQuickItem::windowChanged, this, watch);
  }
}

// Works out the whole state in locals first, then stores and announces it as one change. The
// tables route inside the shell, for example, gives Shell with TablesPage.
void RestaurantApp::followRouter() {
  const AppRouter& r = appRouter();
  const RouteMatch match = r.currentMatch();
  Page page = Unknown;
  switch (match.page) {
    case RoutePage::start:
    case RoutePage::login: page = SignedOut; break;
    case RoutePage::registerOwner: page = Register; break;
    case RoutePage::join: page = Join; break;
    case RoutePage::welcome: page = LoadingRestaurant; break;
    case RoutePage::records: page = Records; break;
    case RoutePage::legal:
    case RoutePage::legalDocument: page = Legal; break;
    case RoutePage::unknown: page = Unknown; break;
    // A shell route not named above still shows the shell; if the second switch has no case for it
    // either, shellPage stays NoShellPage.
    default: page = match.inShell ? Shell : Unknown; break;
  }
  int shellPage = NoShellPage;
  switch (match.page) {
    case RoutePage::dashboard: shellPage = DashboardPage; break;
    case RoutePage::printQueue: shellPage = PrintQueuePage; break;
    case RoutePage::takeout: shellPage = TakeoutPage; break;
    case RoutePage::order: shellPage = OrderPage; break;
    case RoutePage::payment: shellPage = PaymentPage; break;
    case RoutePage::cashOut: shellPage = CashOutPage; break;
    case RoutePage::endOfDay: shellPage = EndOfDayPage; break;
    case RoutePage::history: shellPage = HistoryPage; break;
    case RoutePage::settings: shellPage = SettingsPage; break;
    case RoutePage::tables: shellPage = TablesPage; break;
    case RoutePage::receiptLayout: shellPage = ReceiptLayoutPage; break;
    case RoutePage::menuManagement: shellPage = MenuManagementPage; break;
    default: break;
  }
  // The table and its payment flag are taken from the tables route alone, so moving to another
  // page clears them.
  const bool onTables = match.page == RoutePage::tables;
  const QString tableId = onTables ? match.tableId : QString();
  const bool autoStartPayment = onTables && match.autoStartPayment;
  const QString title = pageTitleFor(page, match);
  const QString slug = match.page == RoutePage::legalDocument ? match.legalDocument : QString();
  // The page alone isn't enough: going from one legal document to another keeps page and title the
  // same, and only the slug tells them apart. The same holds for two tables.
  if (page != page_ || shellPage != shellPage_ || title != pageTitle_ || slug != legalSlug_ || tableId != tableId_ ||
      autoStartPayment != autoStartPayment_) {
    // Every field is stored before the signal, so a handler that reads several properties sees one
    // route and no mixture of two.
    legalSlug_ = slug;
    tableId_ = tableId;
    autoStartPayment_ = autoStartPayment;
    page_ = page;
    shellPage_ = shellPage;
    pageTitle_ = title;
    Q_EMIT pageChanged();
  }
}

// The work and its notifier are handed over to the wrapper, because a sign-out replaces this
// object and its container.
void RestaurantApp::signOut() {
  if (!wrapper_ || !container_ || container_->isDisposed()) return;
  SignOutWork work = container_->read(signOutProvider);
  wrapper_->runSignOut(std::move(work), AppNotifier::forItem(view_));
}

void RestaurantApp::restart() {
  if (wrapper_) wrapper_->restart();
}

void RestaurantApp::startMenuImport(QQuickItem* page) { MenuImportFlow::start(QPointer<QQuickItem>(page)); }

}  // namespace quorvel
