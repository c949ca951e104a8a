/*
 * Leads the user through one menu import, from the first checks to the written menu, while the
 * injected steps do the dialogs, network calls and writes. run gets a draft entry from a fresh
 * parse or the history, compares it with the current menu, has it reviewed, then maps and writes
 * it. The page may be destroyed during a wait, so it is checked again after the waits. Before the
 * write a missing page ends the run; afterwards it only limits what is shown.
 */
#include "features/menu_import/presentation/menu_import_flow.h"

#include "core/errors/error_messages.h"
#include "core/reporting/error_reporter.h"
#include "core/errors/exceptions.h"
#include "core/data/sales/training_mode_provider.h"
#include "core/providers/known.h"
#include "features/menu_import/presentation/menu_import_texts.h"
#include "features/menu_import/services/menu_import_matching.h"
#include "shared/widgets/app_notify.h"

namespace quorvel {
namespace {

using Steps = MenuImportFlowSteps;

// A QPointer turns null when its item is destroyed, which makes this check valid after a co_await.
bool pageGone(const QPointer<QQuickItem>& context) { return context.isNull(); }

void flowToast(const Steps& steps, const QPointer<QQuickItem>& context, const QString& text, NotifyKind::Value kind) {
  if (pageGone(context)) return;
  ToastOverlay::showOn(steps.overlayOf(context), text, kind);
}

// A user-facing refusal becomes an error toast and false; anything else goes on to the caller.
QCoro::Task<bool> onlineOrToast(const Steps& steps, QPointer<QQuickItem> context) {
  try {
    co_await steps.ensureOnline();
    co_return true;
  } catch (const FriendlyMessageException& refusal) {
    flowToast(steps, context, QString::fromStdString(refusal.what()), NotifyKind::Error);
  }
  co_return false;
}

// Picks a source, checks the connection and parses, offering a retry after a failed parse. nullopt
// means that there is nothing to go on with: the user cancelled, the page is gone, or the failure
// was already shown.
QCoro::Task<std::optional<MenuImportDraftHistoryEntry>> parseNewImport(const Steps& steps, QPointer<QQuickItem> context,
                                                                       std::optional<MenuImportSourceType> sourceType,
                                                                       bool camera) {
  std::optional<MenuImportPickedSource> source;
  try {
    source = co_await steps.pickSource(context, sourceType, camera);
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    ErrorReporter::reportUnexpected(error, QString(), QStringLiteral("menu import pick"));
    flowToast(steps, context, friendlyError(error, kCouldNotStartImport), NotifyKind::Error);
    co_return std::nullopt;
  }
  if (!source || pageGone(context)) co_return std::nullopt;
  if (!co_await onlineOrToast(steps, context) || pageGone(context)) co_return std::nullopt;

  // A retry sends the same picked source again, so the user doesn't choose the pages twice. The
  // progress text and its callback are made anew each round.
  for (;;) {
    auto progress = std::make_shared<QString>(MenuImportTexts::preparing());
    auto changed = std::make_shared<std::function<void()>>();
    steps.openProgress(context, progress, changed.get());
    std::exception_ptr failure;
    try {
      // The lambda shares ownership of both objects, so a progress text arriving late still finds
      // them alive. Once *changed has been cleared, such a text updates the string and calls
      // nothing.
      std::function<void(std::string)> onProgress = [progress, changed](std::string text) {
        *progress = QString::fromStdString(text);
        if (*changed) (*changed)();
      };
      MenuImportBackendResult reply = co_await steps.parse(*source, steps.businessId(), std::move(onProgress));
      // Shaped like an entry of the history, with this device's clock as its creation time, so run
      // treats both alike.
      MenuImportDraftHistoryEntry entry{.draftId = std::move(reply.draftId),
                                        .createdAt = Instant::fromSystemClock(),
                                        .sourceType = source->sourceType,
                                        .sourceFileNames = MenuImportBackendApi::uploadFileNames(*source),
                                        .draft = std::move(reply.draft)};
      if (!pageGone(context)) steps.closeProgress(context);
      *changed = nullptr;
      co_return entry;
    } catch (...) {
      // C++ forbids co_await inside a catch handler, so the error is kept and the retry question
      // asked after it.
      failure = std::current_exception();
    }
    *changed = nullptr;
    // Reported before the page check, so a failed parse is recorded even when no one is left to
    // see the question.
    ErrorReporter::reportUnexpected(failure, QString(), QStringLiteral("menu import parse"));
    if (pageGone(context)) co_return std::nullopt;
    steps.closeProgress(context);
    const bool again = co_await steps.askRetry(context, friendlyError(failure, kMenuImportFailed));
    if (!again || pageGone(context)) co_return std::nullopt;
    // The connection may have been lost since the first check, so it is tested again before
    // another parse.
    if (!co_await onlineOrToast(steps, context) || pageGone(context)) co_return std::nullopt;
  }
}

std::vector<std::string> categoryNamesOf(const std::vector<MenuCategoryModel>& categories) {
  std::vector<std::string> names;
  names.reserve(categories.size());
  for (const auto& category : categories) names.push_back(category.name);
  return names;
}

// Makes a plain copy that no longer depends on the provider's list.
template <class T>
std::vector<T> flowListOf(const SharedList<T>& list) {
  return std::vector<T>(list.begin(), list.end());
}

}  // namespace

// `steps` is taken by value so it lives in this coroutine's frame. The helpers above hold it by
// reference, which works because run awaits them to their end. nullopt stands for a cancelled,
// refused or failed import; a result comes back even when its counts are zero.
QCoro::Task<std::optional<MenuImportResult>> MenuImportFlow::run(QPointer<QQuickItem> context, MenuImportFlowSteps steps) {
  // 1, 2. Online, allowed, and not in training.
  try {
    // FriendlyMessageException alone is turned into a toast here; another exception leaves run and
    // reaches its caller.
    co_await steps.ensureOnline();
    if (pageGone(context)) co_return std::nullopt;
    steps.requireMenuWrite();
  } catch (const FriendlyMessageException& refusal) {
    flowToast(steps, context, QString::fromStdString(refusal.what()), NotifyKind::Error);
    co_return std::nullopt;
  }
  // An exception while reading the training mode also ends the run, so the import goes on only
  // after a definite no.
  try {
    if (requireTrainingMode(steps.trainingMode())) {
      flowToast(steps, context, kLeaveTrainingToEditMenu, NotifyKind::Info);
      co_return std::nullopt;
    }
  } catch (...) {
    flowToast(steps, context, friendlyError(std::current_exception()), NotifyKind::Error);
    co_return std::nullopt;
  }

  // 3. The introduction.
  if (!co_await steps.intro(context) || pageGone(context)) co_return std::nullopt;

  // 4. The history; without it the import goes on with none.
  std::vector<MenuImportDraftHistoryEntry> history;
  try {
    history = co_await steps.history();
  } catch (...) {
    ErrorReporter::report(std::current_exception(), QString(), QStringLiteral("menu import history"));
  }
  if (pageGone(context)) co_return std::nullopt;

  // 5, 6. The source, or a previous import.
  const std::optional<MenuImportStartAction> action = co_await steps.chooseStart(context, !history.empty());
  if (!action || pageGone(context)) co_return std::nullopt;
  std::optional<MenuImportDraftHistoryEntry> entry;
  // The three branches give the same kind of entry, so the steps below don't depend on where it
  // came from. The camera fixes the source type to photo, while a file passes none.
  switch (*action) {
    case MenuImportStartAction::previous:
      entry = co_await steps.pickPrevious(context, history);
      break;
    case MenuImportStartAction::file:
      entry = co_await parseNewImport(steps, context, std::nullopt, false);
      break;
    case MenuImportStartAction::camera:
      entry = co_await parseNewImport(steps, context, MenuImportSourceType::photo, true);
      break;
  }
  if (!entry || pageGone(context)) co_return std::nullopt;

  // 7, 8. The menu as it is now, and what the draft finds on it.
  const MenuImportMenuLists lists = steps.menuLists();
  // The matching needs the three lists together: compared with a list that is still loading, a
  // dish already on the menu would look new.
  const bool known = knownFact(lists.dishes).isKnown() && knownFact(lists.categories).isKnown() &&
                     knownFact(lists.choices).isKnown();
  if (!known) {
    // One failed list is enough for the load failure message, even while another is still loading.
    const bool failed = knownFact(lists.dishes).isFailed() || knownFact(lists.categories).isFailed() ||
                        knownFact(lists.choices).isFailed();
    flowToast(steps, context, failed ? kCouldNotLoadMenu : QString::fromUtf8(stillLoadingMessage), NotifyKind::Error);
    co_return std::nullopt;
  }
  const std::vector<MenuItemModel> dishes = flowListOf(lists.dishes.value());
  const std::vector<MenuCategoryModel> categories = flowListOf(lists.categories.value());
  const std::vector<MenuChoice> choices = flowListOf(lists.choices.value());
  MenuImportDraft marked = markImportDuplicates(entry->draft, dishes, choices, categories);
  // Works on the entry's own items, not on the marked copy, which is moved into the review below.
  std::vector<MenuImportPriceChange> changes = menuImportPriceChanges(entry->draft.items, dishes, categories);

  // 9. The review.
  const std::optional<MenuImportReview> reviewed =
      co_await steps.review(context, std::move(marked), categoryNamesOf(categories), std::move(changes));
  if (!reviewed || pageGone(context)) co_return std::nullopt;

  // 10-12. Mapped and written in one go; the failure toast goes through a handle taken now, so it
  // shows even when the page has gone by then.
  MenuImportMappedData mapped = kMenuImportMapper.mapDraft(reviewed->draft);
  std::vector<MenuPriceChange> prices;
  // The prices come from the review's answer, not from the list offered to it. The dish id and the
  // new price are enough for the write.
  for (const auto& change : reviewed->priceChanges) prices.push_back({.basePrice = change.newPrice, .id = change.id});
  const QPointer<ToastOverlay> overlay = steps.overlayOf(context);
  steps.showPreparing(context);
  MenuImportCounts counts;
  try {
    // From here on a vanished page no longer stops the run; the remaining page checks just guard
    // the closing of the preparing dialog.
    counts = co_await steps.importMenu(std::move(mapped), std::move(prices));
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    ErrorReporter::reportUnexpected(error, QString(), QStringLiteral("menu import upload"));
    // flowToast would stay silent with the page gone, so the toast goes straight to the overlay.
    ToastOverlay::showOn(overlay, friendlyError(error, kCouldNotImportMenu), NotifyKind::Error);
    if (!pageGone(context)) steps.hidePreparing(context);
    co_return std::nullopt;
  }

  // 13, 14. Marked imported without waiting; the result goes back whatever became of the page.
  steps.markImported(entry->draftId);
  if (!pageGone(context)) steps.hidePreparing(context);
  // Filled by position in the order categories, choices, items, prices. The four fields share one
  // type, so a swapped pair would compile and show wrong numbers.
  co_return MenuImportResult{counts.categories, counts.choices, counts.items, counts.prices};
}

// An import that wrote nothing is not an error: its message appears as information instead of
// success.
void showMenuImportResult(const QQuickItem* context, const MenuImportResult& result) {
  const QString text = QString::fromStdString(result.message());
  if (result.wroteAnything())
    showAppSuccess(context, text);
  else
    showAppInfo(context, text);
}

}  // namespace quorvel
