#pragma once

#include "features/compliance/closing_tasks/closing_task.h"
#include "features/compliance/presentation/compliance_view_model.h"
#include "features/compliance/closing_tasks/closing_tasks_providers.h"
#include "shared/widgets/row_list.h"

#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// A job as the editor lists it, keyed by the job's id so a move moves its row.
struct ClosingTaskEditRow {
  std::string id;
  QString label;
  bool canMoveUp = false;
  bool canMoveDown = false;
  bool operator==(const ClosingTaskEditRow&) const = default;
};

// The closing jobs editor: the rows follow the live list until the first edit, which copies it;
// Save writes the working list and closes.
class ClosingTasksEditorModel : public quorvel::ComplianceViewModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int loadState READ loadState NOTIFY changed)  // 0 loading, 1 known, 2 failed
  Q_PROPERTY(QString note READ note NOTIFY changed)
  Q_PROPERTY(quorvel::RowListModel* rows READ rows CONSTANT)
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(int labelLimit READ labelLimit CONSTANT)

 public:
  explicit ClosingTasksEditorModel(QObject* parent = nullptr);
  ~ClosingTasksEditorModel() override;

  int loadState() const { return state_; }
  // "Loading the current list..." or the failure's note; empty once known.
  QString note() const;
  // The jobs once the list is known (roles label, canMoveUp, canMoveDown).
  RowList<ClosingTaskEditRow>* rows() const { return rows_.get(); }
  QString emptyText() const { return state_ == 1 && tasks().empty() ? QStringLiteral("No closing jobs yet.") : QString(); }
  bool busy() const { return busy_; }
  int labelLimit() const { return kClosingTaskLabelLimit; }
  const std::vector<ClosingTask>& tasks() const { return working_ ? *working_ : live_; }
  bool edited() const { return working_.has_value(); }

  Q_INVOKABLE void moveUp(int index) { edit(moveClosingTask(tasks(), idAt(index), -1)); }
  Q_INVOKABLE void moveDown(int index) { edit(moveClosingTask(tasks(), idAt(index), +1)); }
  Q_INVOKABLE void remove(int index) { edit(deleteClosingTask(tasks(), idAt(index))); }
  // True when a job was added (the field then clears).
  Q_INVOKABLE bool add(const QString& label);
  Q_INVOKABLE void rename(int index, const QString& label) { edit(renameClosingTask(tasks(), idAt(index), label.toStdString())); }
  Q_INVOKABLE void askRename(int index);
  // Writes the list (nothing to write: just closes) through the dialog's result.
  Q_INVOKABLE void save(QObject* dialog);

 protected:
  void compute(ProviderContainer& container) override;

 private:
  std::string idAt(int index) const;
  void edit(std::vector<ClosingTask> next);
  QCoro::Task<void> saveNow(QPointer<QObject> dialog);
  QCoro::Task<void> renameNow(std::string id, QString current);

  int state_ = 0;
  std::vector<ClosingTask> live_;
  std::optional<std::vector<ClosingTask>> working_;
  bool busy_ = false;
  std::unique_ptr<RowList<ClosingTaskEditRow>> rows_;

  WatchedOf<decltype(closingTasksProvider)> tasksIn_{*this, closingTasksProvider, recomputes()};
  ContainerBound recomputed_{*this, [this](ProviderContainer&) { recompute(); }};
};

// Opens the editor as a modal dialog.
void showClosingTasksEditor(QQuickItem* context);

}  // namespace quorvel
