#pragma once

// One import of a printed menu, the one way into it from the Menu page and the shell's offer: the
// checks, the introduction, the source or a previous import, reading with progress and a retry,
// marking what the menu holds, the review, mapping, the one write and the result. After every
// wait before the write the flow stops when the calling page has gone; after the write it gives
// the result regardless.

#include "features/menu/providers/menu_notifiers.h"
#include "features/menu_import/models/menu_import_draft.h"
#include "features/menu_import/models/menu_import_result.h"
#include "features/menu_import/presentation/menu_import_review.h"
#include "features/menu_import/services/menu_import_backend_api.h"
#include "features/menu_import/services/menu_import_mapper.h"

#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

class ProviderContainer;
class ToastOverlay;

inline const QString kLeaveTrainingToEditMenu = QStringLiteral("Leave training mode to edit the menu.");
inline const QString kCouldNotStartImport = QStringLiteral("Couldn't start the menu import. Try again.");
inline const QString kMenuImportFailed = QStringLiteral("Menu import failed.");
inline const QString kCouldNotLoadMenu = QStringLiteral("Couldn't load the menu. Try again.");
inline const QString kCouldNotImportMenu = QStringLiteral("Couldn't import the menu. Try again.");

// The menu's three lists as the flow reads them after the parse.
struct MenuImportMenuLists {
  AsyncValue<SharedList<MenuItemModel>> dishes;
  AsyncValue<SharedList<MenuCategoryModel>> categories;
  AsyncValue<SharedList<MenuChoice>> choices;
};

// Everything the flow waits for or shows, each one replaceable in tests. The defaults
// (menuImportFlowSteps) use the app's providers, dialogs and cloud.
struct MenuImportFlowSteps {
  using Context = QPointer<QQuickItem>;
  std::function<QCoro::Task<void>()> ensureOnline;
  std::function<void()> requireMenuWrite;  // throws the switch's refusal
  std::function<AsyncValue<bool>()> trainingMode;
  std::function<QCoro::Task<std::vector<MenuImportDraftHistoryEntry>>()> history;
  std::function<QCoro::Task<bool>(Context)> intro;
  std::function<QCoro::Task<std::optional<MenuImportStartAction>>(Context, bool hasHistory)> chooseStart;
  std::function<QCoro::Task<std::optional<MenuImportDraftHistoryEntry>>(
      Context, std::vector<MenuImportDraftHistoryEntry>)>
      pickPrevious;
  // Photos (through the selected-photos screen) or one PDF; none when nothing was picked.
  std::function<QCoro::Task<std::optional<MenuImportPickedSource>>(Context, std::optional<MenuImportSourceType>, bool camera)>
      pickSource;
  std::function<std::string()> businessId;
  std::function<QCoro::Task<MenuImportBackendResult>(MenuImportPickedSource, std::string businessId,
                                                     std::function<void(std::string)> onProgress)>
      parse;
  // The progress dialog over a text that each report replaces; closed by closeProgress.
  std::function<void(Context, std::shared_ptr<QString> text, std::function<void()>* changed)> openProgress;
  std::function<void(Context)> closeProgress;
  std::function<QCoro::Task<bool>(Context, QString message)> askRetry;
  std::function<MenuImportMenuLists()> menuLists;
  std::function<QCoro::Task<std::optional<MenuImportReview>>(Context, MenuImportDraft, std::vector<std::string>,
                                                             std::vector<MenuImportPriceChange>)>
      review;
  std::function<void(Context)> showPreparing;
  std::function<void(Context)> hidePreparing;
  std::function<QCoro::Task<MenuImportCounts>(MenuImportMappedData, std::vector<MenuPriceChange>)> importMenu;
  std::function<void(std::string draftId)> markImported;  // started, never awaited
  // Toasts on the root overlay; `overlay` stays valid when the page has gone.
  std::function<ToastOverlay*(Context)> overlayOf;
};

class MenuImportFlow {
 public:
  MenuImportFlow() = delete;
  // The import from `context`'s page over the window's provider container; its result is shown
  // while the page is still there.
  static QCoro::Task<void> start(QPointer<QQuickItem> context);
  // The import over the given steps: none when it stopped, was refused or failed (already shown).
  static QCoro::Task<std::optional<MenuImportResult>> run(QPointer<QQuickItem> context, MenuImportFlowSteps steps);
};

// The app's steps over `container` (the window's provider container).
MenuImportFlowSteps menuImportFlowSteps(ProviderContainer* container);

// A success toast with the message when anything was written, else an information toast.
void showMenuImportResult(const QQuickItem* context, const MenuImportResult& result);

}  // namespace quorvel
