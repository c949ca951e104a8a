#pragma once

// The app's one router: it lives as long as the process (it outlives sign-out and the rebuild
// of the provider container). It keeps a stack of locations: the app shell and the sidebar
// replace the location, "/records" and the legal pages are pushed over it. Before it shows a
// location it runs the redirect; a leave hook may refuse to leave, asynchronously.

#include "core/routes/route_location.h"
#include "core/routes/route_redirect.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace quorvel {

class AppRouter : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The router is made once for the process")
  Q_PROPERTY(QString path READ path NOTIFY locationChanged)
  Q_PROPERTY(QString location READ locationText NOTIFY locationChanged)
  Q_PROPERTY(bool canPop READ canPop NOTIFY locationChanged)
 public:
  using FactsSource = std::function<RedirectFacts()>;
  // Asked before the page at `path` is left by a person's move; yes lets it go.
  using LeaveHook = std::function<QCoro::Task<bool>(QString path)>;

  explicit AppRouter(QObject* parent = nullptr);

  // The redirect's view of the world; without one nobody is signed in.
  void setFactsSource(FactsSource source) { facts_ = std::move(source); }
  // Runs before a signed-out user is sent to "/login".
  void setLetGoOfDrafts(std::function<void()> letGo) { letGo_ = std::move(letGo); }
  void setLeaveHook(LeaveHook hook) { leaveHook_ = std::move(hook); }

  const RouteLocation& current() const { return stack_.back(); }
  RouteMatch currentMatch() const { return matchRoute(current()); }
  // The shell's location under any pushed pages, when the stack holds one.
  const RouteLocation* shellLocation() const;
  QString path() const { return current().path; }
  QString locationText() const { return current().text(); }
  bool canPop() const { return stack_.size() > 1; }
  const RedirectState& redirectState() const { return redirect_; }
  // The welcome page's hand-off clears the flag just before it goes to the dashboard.
  void clearWelcomePending() { redirect_.welcomePending = false; }

  // A person's move: asks the leave hooks of the pages it removes, then replaces the stack with
  // the (redirected) location. Gives whether it moved.
  QCoro::Task<bool> go(QString location);
  // Pushes a page over the current one (after the redirect).
  QCoro::Task<bool> push(QString location);
  // Back from a pushed page; asks its leave hook.
  QCoro::Task<bool> pop();
  // A forced move: no leave hook asks.
  void goForced(const QString& location);
  // Runs the redirect again on the current location (the refresh signal).
  void refresh();

  Q_INVOKABLE void navigate(const QString& location);
  Q_INVOKABLE void pushPage(const QString& location);
  Q_INVOKABLE void back();

 Q_SIGNALS:
  void locationChanged();

 private:
  RouteLocation resolve(const RouteLocation& location);
  void setStack(std::vector<RouteLocation> stack);
  static QCoro::Task<bool> askToLeave(QPointer<AppRouter> self, std::vector<QString> paths, std::uint64_t generation);

  std::vector<RouteLocation> stack_;
  RedirectState redirect_;
  FactsSource facts_;
  std::function<void()> letGo_;
  LeaveHook leaveHook_;
  std::uint64_t generation_ = 0;
};

// The process-wide router, created on first use.
AppRouter& appRouter();

}  // namespace quorvel
