// The app's own steps of the menu import: its providers, dialogs and cloud.
#include "features/menu_import/presentation/menu_import_flow.h"

#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firebase/cloud_functions_provider.h"
#include "core/data/business/business_scope.h"
#include "core/data/firebase/online_writer_provider.h"
#include "core/data/sales/training_mode_provider.h"
#include "core/errors/exceptions.h"
#include "core/format/clock_format.h"
#include "features/auth/providers/member_providers.h"
#include "features/auth/services/permission_checks.h"
#include "features/menu/providers/menu_providers.h"
#include "features/menu_import/data/menu_import_history_repository.h"
#include "features/menu_import/presentation/menu_import_review_model.h"
#include "features/menu_import/presentation/menu_import_source_dialog_model.h"
#include "features/menu_import/presentation/menu_import_sources.h"
#include "features/menu_import/presentation/selected_photos_model.h"
#include "features/menu_import/providers/menu_import_history_provider.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/provider_scope.h"

#include <QVariantMap>

namespace quorvel {
namespace {

using Context = QPointer<QQuickItem>;

// Finishes whichever dialog openDialogOf gives for the page, without checking which one it is, so
// the flow has to close progress or preparing before it opens the next dialog. The empty value
// passed to finish carries no answer. A page that has gone makes this do nothing.
void closeTopDialog(const Context& context) {
  if (context.isNull()) return;
  if (QObject* dialog = openDialogOf(context.data())) QMetaObject::invokeMethod(dialog, "finish", Q_ARG(QVariant, QVariant()));
}

// Waits for the dialog and turns its answer into yes or no. No answer at all and an answer that
// converts to false both count as no, so a dismissed dialog cannot pass for consent.
QCoro::Task<bool> askYes(Context context, QmlFile dialog, QVariantMap properties) {
  const std::optional<QVariant> answer = co_await showAppDialog(context, std::move(dialog), std::move(properties));
  co_return answer && answer->toBool();
}

// Builds one tile per entry and keeps the order of the entries, because pickPreviousImport uses
// the picked tile's index to find the entry again. The counts cover the whole draft, whether or
// not its parts are marked as included.
QVariantList historyTiles(const std::vector<MenuImportDraftHistoryEntry>& entries) {
  QVariantList tiles;
  for (const auto& entry : entries) {
    QStringList names;
    for (const auto& name : entry.sourceFileNames) names.append(QString::fromStdString(name));
    tiles.append(QVariantMap{
        {"title", formatDateTime(entry.createdAt.toLocalDateTime()) + " - " +
                      (entry.sourceType == MenuImportSourceType::pdf ? "PDF import" : "Photo import")},
        {"counts", QString::number(entry.draft.items.size()) + " items - " + QString::number(entry.draft.categories.size()) +
                       " categories - " + QString::number(entry.draft.choices.size()) + " choices"},
        {"files", names.join(", ")}});
  }
  // An entry with two file names, a.jpg and b.jpg, shows "a.jpg, b.jpg"; one without names gets an
  // empty files text.
  return tiles;
}

// Shows the earlier imports and hands back a copy of the picked one. The entries are taken by
// value, so they live in the coroutine while the dialog is open and the index still points into
// the same list afterwards.
QCoro::Task<std::optional<MenuImportDraftHistoryEntry>> pickPreviousImport(Context context,
                                                                           std::vector<MenuImportDraftHistoryEntry> entries) {
  QVariantMap properties;
  properties.insert(QStringLiteral("tiles"), historyTiles(entries));
  const std::optional<QVariant> picked =
      co_await showAppNotice(context, {QStringLiteral("Quorvel.MenuImport"), QStringLiteral("MenuImportHistoryDialog")}, std::move(properties));
  if (!picked) co_return std::nullopt;
  const int index = picked->toInt();
  // With three entries the indexes 0 to 2 are accepted; -1 or 3 ends as no pick instead of reading
  // outside the list.
  if (index < 0 || std::size_t(index) >= entries.size()) co_return std::nullopt;
  co_return entries[std::size_t(index)];
}

// Lets the user settle the set of photos before they become a source. Closing the screen and
// leaving it with no photos mean the same to the caller: nothing was picked.
QCoro::Task<std::optional<MenuImportPickedSource>> photosThroughSelection(Context context, MenuImportPhotos photos) {
  const std::optional<MenuImportPhotos> chosen = co_await showSelectedPhotos(context, std::move(photos));
  if (!chosen || chosen->empty()) co_return std::nullopt;
  MenuImportPickedSource source;
  source.sourceType = MenuImportSourceType::photo;
  source.files = std::move(*chosen);
  co_return source;
}

// Files (photos go through the selected-photos screen; a PDF as it is), or one photo from the
// camera through the same screen.
QCoro::Task<std::optional<MenuImportPickedSource>> pickMenuImportSource(
    std::shared_ptr<const MenuImportSourcePicker> picker, Context context, std::optional<MenuImportSourceType> type,
    bool camera) {
  // The file picker is used only when neither a type nor the camera was asked for; otherwise
  // control falls through to takePhoto.
  if (!type && !camera) {
    std::optional<MenuImportPickedSource> picked = co_await picker->pickMenuFile(context);
    // The test for nothing picked comes first because the next one looks inside the value. When
    // the page has gone during the wait, the files are returned as picked, since the selection
    // screen needs a page to show on.
    if (!picked || picked->sourceType == MenuImportSourceType::pdf || context.isNull()) co_return picked;
    co_return co_await photosThroughSelection(context, std::move(picked->files));
  }
  std::optional<MenuImportPickedFile> photo = co_await picker->takePhoto(context);
  // A photo taken after the page has gone is dropped here, as it would have to pass through the
  // selection screen.
  if (!photo || context.isNull()) co_return std::nullopt;
  MenuImportPhotos photos;
  photos.push_back(std::move(*photo));
  co_return co_await photosThroughSelection(context, std::move(photos));
}

// Runs the review screen over a model that holds the draft and the edits. The dialog gets only a
// plain pointer, so the shared pointer in this coroutine has to keep the model alive until the
// dialog has closed and the result has been read.
QCoro::Task<std::optional<MenuImportReview>> reviewImport(Context context, MenuImportDraft draft,
                                                          std::vector<std::string> categoryNames,
                                                          std::vector<MenuImportPriceChange> changes) {
  auto review = std::make_shared<MenuImportReviewModel>(std::move(draft), std::move(categoryNames), std::move(changes));
  QVariantMap properties;
  // The cast stores the pointer as a plain QObject pointer, the type QML reads properties and
  // calls methods through.
  properties.insert(QStringLiteral("review"), QVariant::fromValue(static_cast<QObject*>(review.get())));
  const std::optional<QVariant> closed =
      co_await showAppDialog(context, {QStringLiteral("Quorvel.MenuImport"), QStringLiteral("MenuImportReviewScreen")}, std::move(properties));
  // Only a true answer confirms the review; closing the screen in another way gives none, and the
  // edits go with the model.
  if (!closed || !closed->toBool()) co_return std::nullopt;
  co_return review->result();
}

// Holds the three notifiers by value for as long as the write runs. Awaiting here, instead of
// returning the inner task, keeps them in this coroutine's frame; categories and choices are
// passed on as references and would otherwise lose these owners at the return.
QCoro::Task<MenuImportCounts> writeImport(std::shared_ptr<MenuNotifier> dishes, std::shared_ptr<MenuCategoryNotifier> categories,
                                          std::shared_ptr<MenuChoiceNotifier> choices, MenuImportMappedData mapped,
                                          std::vector<MenuPriceChange> prices) {
  co_return co_await dishes->importMenu(std::move(mapped.categories), *categories, *choices, std::move(mapped.choices),
                                        std::move(mapped.items), std::move(prices), std::move(mapped.sharedChoiceIds));
}

}  // namespace

// Each step reads its provider when it is called, not when the steps are built, so a change of
// member, business or training mode during the import is seen by the next call. The steps keep the
// bare container pointer, so the container must outlive them and the flow that runs them.
MenuImportFlowSteps menuImportFlowSteps(ProviderContainer* container) {
  MenuImportFlowSteps steps;
  steps.ensureOnline = [container] { return container->read(onlineWriterProvider)->ensureOnline(); };
  steps.requireMenuWrite = [container] { requireSwitch(container->read(currentMemberProvider), "menuWrite"); };
  steps.trainingMode = [container] { return container->read(trainingModeProvider); };
  steps.history = [container] { return container->read(menuImportHistoryRepositoryProvider)->fetchEntries(); };
  steps.intro = [](Context context) { return askYes(context, {QStringLiteral("Quorvel.MenuImport"), QStringLiteral("MenuImportIntroDialog")}, {}); };
  steps.chooseStart = askMenuImportSource;
  steps.pickPrevious = pickPreviousImport;
  // A plain function, not a coroutine: it reads the picker at once and passes it as a shared
  // pointer, so the suspended picking does not depend on this lambda or its capture.
  steps.pickSource = [container](Context context, std::optional<MenuImportSourceType> type, bool camera) {
    return pickMenuImportSource(container->read(menuImportSourcePickerProvider), context, type, camera);
  };
  steps.businessId = [container] { return container->read(currentBusinessIdProvider); };
  steps.parse = [container](MenuImportPickedSource source, std::string businessId,
                            std::function<void(std::string)> onProgress) {
    const MenuImportBackendApi api(container->read(cloudAppProvider)->storage(), container->read(cloudFunctionsProvider),
                                   std::move(businessId));
    return api.parse(std::move(source), std::move(onProgress));
  };
  // Starts the dialog without awaiting it, because the flow has to go on reading the menu while it
  // shows. The dialog begins with a copy of the text, so a later report must first replace the
  // shared string and then call the function stored in changed, which copies the string in again.
  steps.openProgress = [](Context context, std::shared_ptr<QString> text, std::function<void()>* changed) {
    auto showing = showAppDialog(context, {QStringLiteral("Quorvel.MenuImport"), QStringLiteral("MenuImportProgressDialog")}, QVariantMap{{"progressText", *text}});
    *changed = [context, text] {
      // Reports can arrive after the page or the dialog has gone; both cases are passed over.
      if (context.isNull()) return;
      if (QObject* dialog = openDialogOf(context.data())) dialog->setProperty("progressText", *text);
    };
  };
  steps.closeProgress = closeTopDialog;
  // Cancel and a dismissed dialog both come back as false through askYes, so only Try Again leads
  // to another attempt.
  steps.askRetry = [](Context context, QString message) {
    return askYes(context, {QStringLiteral("Quorvel.Kit"), QStringLiteral("AppConfirmationDialog")},
                  QVariantMap{{"title", QStringLiteral("Couldn't read the menu")},
                              {"message", message},
                              {"icon", QStringLiteral("refresh")},
                              {"confirmLabel", QStringLiteral("Try Again")},
                              {"cancelLabel", QStringLiteral("Cancel")}});
  };
  // Takes the three lists as they stand at this moment. Nothing here waits for one to load, so the
  // caller has to look at the state of each before using it.
  steps.menuLists = [container] {
    return MenuImportMenuLists{container->read(menuProvider), container->read(menuCategoriesProvider),
                               container->read(menuChoicesProvider)};
  };
  steps.review = reviewImport;
  // Started and not awaited, like the progress dialog, so that work can continue behind it until
  // hidePreparing.
  steps.showPreparing = [](Context context) {
    auto showing = showAppDialog(context, {QStringLiteral("Quorvel.MenuImport"), QStringLiteral("MenuImportPreparingDialog")}, {});
  };
  steps.hidePreparing = closeTopDialog;
  // The notifiers are read only when the write begins, and writeImport then owns them until it
  // ends.
  steps.importMenu = [container](MenuImportMappedData mapped, std::vector<MenuPriceChange> prices) {
    return writeImport(container->read(menuProvider.notifier()), container->read(menuCategoriesProvider.notifier()),
                       container->read(menuChoicesProvider.notifier()), std::move(mapped), std::move(prices));
  };
  // The task is let go when the lambda returns, so the flow neither waits for the marking nor
  // learns how it ended.
  steps.markImported = [container](std::string draftId) {
    auto marking = container->read(menuImportHistoryRepositoryProvider)->markImported(std::move(draftId));
  };
  // A page that has gone gives a null overlay, so the flow has to fetch the overlay while the page
  // is still there if it wants to show a toast later.
  steps.overlayOf = [](Context context) { return context.isNull() ? nullptr : ToastOverlay::of(context.data()); };
  return steps;
}

// Ends quietly when there is no page or no container for it. The page is tested again after the
// import because it can be destroyed during the wait; the result is then not shown, though what
// was written stays written.
QCoro::Task<void> MenuImportFlow::start(QPointer<QQuickItem> context) {
  ProviderContainer* container = context ? provider_scope::containerOf(context.data()) : nullptr;
  if (!container) co_return;
  const std::optional<MenuImportResult> result = co_await run(context, menuImportFlowSteps(container));
  if (result && context) showMenuImportResult(context.data(), *result);
}

}  // namespace quorvel
