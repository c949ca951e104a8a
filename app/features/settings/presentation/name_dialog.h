#pragma once

// The name dialog the owner renames a member and themselves with: one "Name" field checked by
// the person-name rule; an unchanged name closes it without a save.

#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvel {

class DialogResult;

struct NameDialogRequest {
  QString title;
  QString message;
  QString initialName;
  std::function<QCoro::Task<void>(QString name)> save;
  std::function<QString(const QString& name)> successText;
  QString failureText;
};

// The submit step of the dialog: nothing for an unchanged name (the dialog closes without a
// result), else the save through the shared run step; closes with the name after a success.
QCoro::Task<void> submitName(QPointer<QQuickItem> context, QPointer<DialogResult> dialog, NameDialogRequest request,
                             QString typed);

// Gives the saved name, or none when the dialog closed without a save.
QCoro::Task<std::optional<QString>> showNameDialog(QPointer<QQuickItem> context, NameDialogRequest request);

}  // namespace quorvel
