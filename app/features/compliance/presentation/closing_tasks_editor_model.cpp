/*
 * Backs the closing jobs editor: it tracks whether the live list is loading, known or failed, and
 * keeps edits in a working copy until they are saved. The row methods build a new list from
 * tasks() and pass it to edit(), which makes it the working list and emits `changed`; the
 * constructor's handler then rebuilds the rows. Once a working list exists, tasks() returns it, so
 * later live changes no longer reach the rows. Rename and save are coroutines that check the model
 * still exists after their wait.
 */
#include "features/compliance/presentation/closing_tasks_editor_model.h"

#include "core/providers/known.h"
#include "core/providers/providers.h"
#include "features/compliance/closing_tasks/closing_tasks_providers.h"
#include "core/format/text_trim.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/text_prompt_dialog.h"

#include <QVariantMap>

namespace quorvel {

ClosingTasksEditorModel::ClosingTasksEditorModel(QObject* parent)
    : ComplianceViewModel(parent),
      rows_(std::make_unique<RowList<ClosingTaskEditRow>>(
          std::vector<RowRole<ClosingTaskEditRow>>{
              {"label", [](const ClosingTaskEditRow& row) { return QVariant(row.label); }},
              {"canMoveUp", [](const ClosingTaskEditRow& row) { return QVariant(row.canMoveUp); }},
              {"canMoveDown", [](const ClosingTaskEditRow& row) { return QVariant(row.canMoveDown); }}},
          [](const ClosingTaskEditRow& row) { return QString::fromStdString(row.id); }, this)) {
  // Every change of the list or its state goes through `changed`.
  connect(this, &ClosingTasksEditorModel::changed, this, [this] {
    std::vector<ClosingTaskEditRow> rows;
    // Rows exist only while the list is known, so loading or failure empties them. With three jobs
    // the first gets canMoveUp false (0 > 0) and the last canMoveDown false (3 < 3); a sole job
    // can move neither way.
    if (state_ == 1) {
      const auto& shown = tasks();
      for (std::size_t i = 0; i < shown.size(); ++i)
        rows.push_back({shown[i].id, QString::fromStdString(shown[i].label), i > 0, i + 1 < shown.size()});
    }
    rows_->replace(std::move(rows));
  });
}

ClosingTasksEditorModel::~ClosingTasksEditorModel() = default;

void ClosingTasksEditorModel::compute(ProviderContainer& c) {
  const auto live = c.read(closingTasksProvider);
  switch (factState(live)) {
    case FactState::loading: state_ = 0; break;
    case FactState::failed: state_ = 2; break;
    case FactState::known:
      state_ = 1;
      // live_ keeps following the provider even after an edit; loading and failure leave its last
      // value in place.
      live_ = live.value().tasks;
      break;
  }
}

QString ClosingTasksEditorModel::note() const {
  if (state_ == 0) return QStringLiteral("Loading the current list...");
  if (state_ == 2) return QStringLiteral("Couldn't load the current list. Saving now would replace it. Close and try again.");
  return {};
}

// Gives an empty id for a row number outside the list, so askRename() can stop there instead of
// indexing past the end.
std::string ClosingTasksEditorModel::idAt(int index) const {
  const auto& shown = tasks();
  return index >= 0 && index < int(shown.size()) ? shown[std::size_t(index)].id : std::string();
}

void ClosingTasksEditorModel::edit(std::vector<ClosingTask> next) {
  // Every list change passes here, so this one guard keeps an unloaded list from being edited and
  // the list from changing while a save runs.
  if (state_ != 1 || busy_) return;
  working_ = std::move(next);
  Q_EMIT changed();
}

bool ClosingTasksEditorModel::add(const QString& label) {
  // Repeats the guard in edit() because edit() returns nothing, and a refused add must answer
  // false.
  if (state_ != 1 || busy_ || isBlankText(label.toStdString())) return false;
  edit(addClosingTask(tasks(), newClosingTaskId(), label.left(kClosingTaskLabelLimit).toStdString()));
  return true;
}

void ClosingTasksEditorModel::askRename(int index) {
  const std::string id = idAt(index);
  if (id.empty() || busy_) return;
  renameNow(id, QString::fromStdString(tasks()[std::size_t(index)].label));
}

// Takes the id instead of the row number, since rows can move or vanish while the prompt is open.
QCoro::Task<void> ClosingTasksEditorModel::renameNow(std::string id, QString current) {
  QPointer<ClosingTasksEditorModel> self(this);
  PromptSubmit submit = [](QPointer<DialogResult> dialog, QString text) -> QCoro::Task<void> {
    if (dialog) dialog->close(QString::fromStdString(trimText(text.toStdString())));
    co_return;
  };
  TextPromptOptions options;
  options.initialText = current;
  options.maxLength = kClosingTaskLabelLimit;
  auto asking = showTextPromptDialog(QPointer<QQuickItem>(view()), QStringLiteral("Rename"), QStringLiteral("Job"),
                                     QStringLiteral("Enter the job."), std::move(submit), QStringLiteral("Rename job"),
                                     options);
  const std::optional<QVariant> answer = co_await std::move(asking);
  if (!self || !answer || answer->toString().isEmpty()) co_return;
  // The id is looked up afresh; a job deleted meanwhile is not found and nothing is renamed.
  const auto& shown = self->tasks();
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (shown[i].id == id) {
      self->rename(int(i), answer->toString());
      break;
    }
  }
}

void ClosingTasksEditorModel::save(QObject* dialog) {
  if (busy_) return;
  saveNow(QPointer<QObject>(dialog));
}

QCoro::Task<void> ClosingTasksEditorModel::saveNow(QPointer<QObject> dialog) {
  QPointer<ClosingTasksEditorModel> self(this);
  ProviderContainer* c = container();
  const std::shared_ptr<ClosingTasksWriter> writer = c ? c->read(closingTasksWriterProvider) : nullptr;
  auto close = [dialog] {
    if (dialog) QMetaObject::invokeMethod(dialog, "finish", Q_ARG(QVariant, QVariant()));
  };
  if (!writer || !working_) {
    close();
    co_return;
  }
  busy_ = true;
  Q_EMIT changed();
  // A copy, which the work captures by value, so the write doesn't depend on this model living.
  const std::vector<ClosingTask> tasks = *working_;
  AppNotifier::Work work = [writer, tasks]() -> QCoro::Task<void> { auto awaited3 = writer->save(tasks); co_await std::move(awaited3); };
  auto running = AppNotifier::forItem(view()).run(std::move(work), QStringLiteral("Couldn't save closing jobs. Try again."),
                                                  QStringLiteral("Closing jobs saved."));
  const bool saved = co_await std::move(running);
  if (!self) co_return;
  self->busy_ = false;
  Q_EMIT self->changed();
  // A failed save keeps the dialog open with the edits still in working_, ready for another try.
  if (saved) close();
}

void showClosingTasksEditor(QQuickItem* context) {
  showAppDialog(QPointer<QQuickItem>(context), {QStringLiteral("Quorvel.Compliance"), QStringLiteral("ClosingTasksEditorDialog")}, QVariantMap{});
}

}  // namespace quorvel
