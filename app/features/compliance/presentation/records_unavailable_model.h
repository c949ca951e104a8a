#pragma once

#include "features/compliance/presentation/compliance_texts.h"
#include "shared/widgets/app_action.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/screen_model.h"
#include "shared/widgets/watched.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <functional>

Q_DECLARE_METATYPE(std::exception_ptr)

namespace quorvel {

class ProviderContainer;

// "Start new sales records?": asked before new records replace a file that was set aside.
RiskQuestion startNewSalesRecordsCheck();

// The confirmed start: through `notifier` ("Couldn't start new sales records. Try again."), it
// starts new records for the real or the training file as the signed-in person. A failure is
// reported once ("start new sales records"). Gives whether it started; nothing once the container
// is gone.
QCoro::Task<bool> startNewSalesRecordsWork(std::function<ProviderContainer*()> containerNow, bool training,
                                           AppNotifier notifier);

// What the "Couldn't open sales records" screen says and offers for the error the shell holds:
// a file set aside as unreadable offers new records for its own mode; anything else "Try Again".
class RecordsUnavailableModel : public quorvel::ScreenModel {
  Q_OBJECT
  QML_ELEMENT
  // A std::exception_ptr, as the shell gives it.
  Q_PROPERTY(quorvel::ComplianceTexts* texts READ texts CONSTANT)
  Q_PROPERTY(QVariant error READ error WRITE setError NOTIFY changed)
  Q_PROPERTY(bool setAside READ setAside NOTIFY changed)
  Q_PROPERTY(QString message READ message NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  Q_PROPERTY(quorvel::AppAction* signOut READ signOut NOTIFY changed)
  Q_PROPERTY(quorvel::AppAction* startNew READ startNew NOTIFY changed)

 public:
  ComplianceTexts* texts() const { return texts_; }
  explicit RecordsUnavailableModel(QObject* parent = nullptr);

  QVariant error() const { return QVariant::fromValue(error_); }
  void setError(const QVariant& error);
  void setException(std::exception_ptr error);
  bool setAside() const;
  // The training flag of a set-aside file (false otherwise).
  bool training() const;
  QString message() const;
  QString errorText() const;
  AppAction* signOut() const { return signOut_; }
  AppAction* startNew() const { return startNew_; }

 Q_SIGNALS:
  void changed();

 private:
  void makeActions();

  std::exception_ptr error_;
  ProviderContainer* actionsFor_ = nullptr;
  QPointer<AppAction> signOut_;
  QPointer<AppAction> startNew_;
  ComplianceTexts* texts_ = new ComplianceTexts(this);
  // The actions act on the container followed; leaving it makes them for the next, or none.
  ContainerBound actionsIn_{*this,
                            [this](ProviderContainer& container) {
                              if (&container == actionsFor_ && signOut_) return;
                              makeActions();
                              Q_EMIT changed();
                            },
                            [this] {
                              makeActions();
                              Q_EMIT changed();
                            }};
};

}  // namespace quorvel
