#pragma once

// The decisions behind SessionCloseChoiceDialog.qml, shown when staff free or reserve a table
// that still has unpaid orders: take payment, void them all (with a reason), or cancel.

#include "shared/widgets/void_feedback.h"
#include "features/table_service/presentation/table_details_model.h"
#include "features/table_service/presentation/table_service_texts.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

class SessionCloseChoiceModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Given by the table details.")
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString message READ message CONSTANT)
  Q_PROPERTY(bool mayTakePayment READ mayTakePayment CONSTANT)
  Q_PROPERTY(QString formNote READ formNote CONSTANT)
  Q_PROPERTY(bool hasVoid READ hasVoid CONSTANT)
  Q_PROPERTY(QString voidTitle READ voidTitle CONSTANT)
  Q_PROPERTY(QString voidMessage READ voidMessage CONSTANT)
  Q_PROPERTY(QString voidConfirm READ voidConfirm CONSTANT)
  Q_PROPERTY(QString voidIcon READ voidIcon CONSTANT)
  Q_PROPERTY(QString voidHint READ voidHint CONSTANT)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  Q_PROPERTY(quorvel::TableServiceTexts* texts READ texts CONSTANT)

 public:
  enum Answer { TakePayment = 1, VoidedAll = 2 };
  Q_ENUM(Answer)

  explicit SessionCloseChoiceModel(CloseChoiceAsk ask, QObject* parent = nullptr);

  static QString title() { return TableServiceTexts::unpaidOrdersTitle(); }
  QString message() const;
  bool mayTakePayment() const { return ask_.mayTakePayment; }
  QString formNote() const;
  bool hasVoid() const { return bool(ask_.voidAll); }
  QString voidTitle() const { return question_.title; }
  QString voidMessage() const { return question_.message; }
  QString voidConfirm() const { return question_.confirmLabel; }
  QString voidIcon() const { return question_.icon; }
  static QString voidHint() { return voidReason(TableServiceTexts::voidOrdersExample()).hint; }
  bool busy() const { return busy_; }
  TableServiceTexts* texts() const { return texts_; }

  // "Take Payment": answers TakePayment when allowed.
  Q_INVOKABLE void takePayment();
  // After the void question and its reason: voids them all; answers VoidedAll when it worked,
  // else the dialog stays open. `context` finds the toast layer.
  Q_INVOKABLE void voidAll(const QString& reason, QQuickItem* context);
  QCoro::Task<void> voidAllNow(QString reason, AppNotifier notifier);

 Q_SIGNALS:
  void finished(int answer);
  void busyChanged();

 private:
  CloseChoiceAsk ask_;
  RiskQuestion question_;
  bool busy_ = false;
  TableServiceTexts* texts_ = new TableServiceTexts(this);
};

CloseChoice closeChoiceOf(const std::optional<QVariant>& answer);

}  // namespace quorvel
