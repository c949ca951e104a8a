#pragma once

#include "shared/widgets/app_action.h"
#include "shared/widgets/app_dialog.h"
#include "core/format/text_limits.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvel {

// The prompt's field error: `emptyText` while the trimmed text is empty, `tooLongText` while it is
// longer than `limit` characters (0: no limit).
QString promptError(const QString& text, const QString& emptyText, int limit = 0, const QString& tooLongText = {});

// Submits the prompt: closes `dialog` with a result, or leaves it open after saying why.
using PromptSubmit = std::function<QCoro::Task<void>(QPointer<DialogResult> dialog, QString text)>;

// The state of one text prompt: its busy flag, so a second Enter while the first submit runs
// does nothing.
class TextPromptModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by showTextPromptDialog")
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  Q_PROPERTY(QObject* riskyAction READ riskyAction CONSTANT)

 public:
  TextPromptModel(PromptSubmit submit, QObject* parent = nullptr) : QObject(parent), submit_(std::move(submit)) {}

  bool busy() const { return busy_; }
  QObject* riskyAction() const { return riskyAction_; }
  void setRiskyAction(AppAction* action) { riskyAction_ = action; }

  // After the form validated: runs the submit with the text exactly as typed, unless one runs.
  Q_INVOKABLE void submit(QObject* dialog, const QString& text);
  QCoro::Task<void> submitNow(QPointer<DialogResult> dialog, QString text);

 Q_SIGNALS:
  void busyChanged();

 private:
  void setBusy(bool busy);

  PromptSubmit submit_;
  QPointer<AppAction> riskyAction_;
  bool busy_ = false;
};

struct TextPromptOptions {
  QString hintText;
  QString initialText;
  std::optional<int> maxLength;
  // The text's limit: the field takes one character more and says the limit's message over it.
  std::optional<TextLimit> limit;
  // Called with the prompt; the action it gives stands among the extra actions (e.g. delete).
  std::function<AppAction*(QObject* prompt)> riskyAction;
  bool capitalizeWords = false;
};

// Asks for one line of text; gives whatever the submit operation closes the dialog with.
QCoro::Task<std::optional<QVariant>> showTextPromptDialog(QPointer<QQuickItem> context, QString submitLabel,
                                                          QString fieldLabel, QString emptyText, PromptSubmit submit,
                                                          QString title, TextPromptOptions options = {},
                                                          QString message = {});

}  // namespace quorvel
