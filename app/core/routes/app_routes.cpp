/*
 * Keeps a stack of locations that is never empty and changes it only through setStack, after
 * running the redirect on the new location. Moves that remove pages first put the leave question,
 * which may suspend, so they go on through a QPointer and compare a generation number to notice a
 * router that was destroyed or moved meanwhile. Forced moves and refreshes skip the question.
 */
#include "core/routes/app_routes.h"

#include <QPointer>

namespace quorvel {

namespace {
// A redirect that keeps redirecting is a fault of the table; stop rather than spin.
constexpr int kMaxRedirects = 10;
}  // namespace

AppRouter::AppRouter(QObject* parent) : QObject(parent) { stack_.push_back(RouteLocation::parse(QStringLiteral("/"))); }

// Searches from the top down. The pointer refers into the stack, so it must not be kept across a
// move.
const RouteLocation* AppRouter::shellLocation() const {
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
    if (matchRoute(*it).inShell) return &*it;
  }
  return nullptr;
}

// Reads the facts again on each hop. After ten redirects it returns the tenth target without
// checking it further.
RouteLocation AppRouter::resolve(const RouteLocation& location) {
  RouteLocation at = location;
  for (int hops = 0; hops < kMaxRedirects; ++hops) {
    const RedirectFacts facts = facts_ ? facts_() : RedirectFacts{};
    const std::optional<QString> next = redirectFor(at, facts, redirect_, letGo_);
    if (!next) return at;
    at = RouteLocation::parse(*next);
  }
  return at;
}

void AppRouter::setStack(std::vector<RouteLocation> stack) {
  // Counted even when the stack stays equal, so any move voids a leave question still open.
  ++generation_;
  const bool changed = stack != stack_;
  stack_ = std::move(stack);
  if (changed) Q_EMIT locationChanged();
}

QCoro::Task<bool> AppRouter::askToLeave(QPointer<AppRouter> self, std::vector<QString> paths,
                                        std::uint64_t generation) {
  for (const QString& path : paths) {
    if (!self || !self->leaveHook_) co_return bool(self);
    auto asking = self->leaveHook_(path);
    const bool mayLeave = co_await std::move(asking);
    // Something else moved the router while the question was open: this move is void.
    if (!self || self->generation_ != generation) co_return false;
    if (!mayLeave) co_return false;
  }
  co_return true;
}

QCoro::Task<bool> AppRouter::go(QString location) {
  QPointer<AppRouter> self(this);
  std::vector<QString> leaving;
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) leaving.push_back(it->path);
  auto asking = askToLeave(self, std::move(leaving), generation_);
  const bool mayLeave = co_await std::move(asking);
  if (!self || !mayLeave) co_return false;
  // Resolved only after the pages agreed, so a refused move never runs the redirect.
  self->setStack({self->resolve(RouteLocation::parse(location))});
  co_return true;
}

QCoro::Task<bool> AppRouter::push(QString location) {
  const RouteLocation target = resolve(RouteLocation::parse(location));
  std::vector<RouteLocation> stack = stack_;
  if (target.path == QLatin1String("/login") || target.path == QLatin1String("/welcome")) {
    stack = {target};  // a redirect to the entry pages replaces everything
  } else {
    stack.push_back(target);
  }
  setStack(std::move(stack));
  co_return true;
}

QCoro::Task<bool> AppRouter::pop() {
  if (stack_.size() < 2) co_return false;
  QPointer<AppRouter> self(this);
  auto asking = askToLeave(self, {stack_.back().path}, generation_);
  const bool mayLeave = co_await std::move(asking);
  if (!self || !mayLeave || self->stack_.size() < 2) co_return false;
  std::vector<RouteLocation> stack = self->stack_;
  stack.pop_back();
  self->setStack(std::move(stack));
  // The uncovered page was checked when it was placed; the facts may have changed since.
  self->refresh();
  co_return true;
}

// Raises the generation too, so a go or pop still waiting for an answer gives up.
void AppRouter::goForced(const QString& location) { setStack({resolve(RouteLocation::parse(location))}); }

void AppRouter::refresh() {
  const RouteLocation top = current();
  const RouteLocation resolved = resolve(top);
  // Returning without setStack keeps pushed pages and leaves an open question valid.
  if (resolved == top) return;
  // A redirect replaces the whole stack, as a move to its location would.
  setStack({resolved});
}

void AppRouter::navigate(const QString& location) { go(location); }
void AppRouter::pushPage(const QString& location) { push(location); }
void AppRouter::back() { pop(); }

AppRouter& appRouter() {
  // Never deleted, so no destructor runs during static teardown.
  static AppRouter* router = new AppRouter();
  return *router;
}

}  // namespace quorvel
