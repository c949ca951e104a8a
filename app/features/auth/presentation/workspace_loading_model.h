#pragma once

#include "core/platform/clock.h"
#include "shared/widgets/app_action.h"
#include "shared/widgets/model_field.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace quorvel {

class ProviderContainer;

// The brain of the workspace loading view: a quiet spinner that turns into a panel when a
// problem is known or loading has taken 15 seconds; "Try Again" goes back to the spinner and
// starts the 15 seconds again. Only set-up and a retry start the stall timer.
class WorkspaceLoadingModel : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY changed)
  // 0 none, 1 no restaurant on this account, 2 a read failed.
  Q_PROPERTY(int problem READ problem WRITE setProblem NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText WRITE setErrorText NOTIFY changed)
  Q_PROPERTY(QString problemTitle READ problemTitle WRITE setProblemTitle NOTIFY changed)
  Q_PROPERTY(QString stallMessage READ stallMessage WRITE setStallMessage NOTIFY changed)
  // A retry of the owner's: "Try Again" emits retryRequested. Without one, it reads the user's
  // document and the member again.
  Q_PROPERTY(bool ownerRetries READ ownerRetries WRITE setOwnerRetries NOTIFY changed)
  Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY changed)
  Q_PROPERTY(bool stalled READ stalled NOTIFY changed)
  Q_PROPERTY(bool panel READ panel NOTIFY changed)
  Q_PROPERTY(QString icon READ icon NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString explanation READ explanation NOTIFY changed)
  Q_PROPERTY(bool offersTryAgain READ offersTryAgain NOTIFY changed)
  // The risky "Sign Out" of the accounts, once the container is known.
  Q_PROPERTY(quorvel::AppAction* signOut READ signOut NOTIFY changed)
 public:
  static constexpr std::chrono::seconds stallTime{15};

  explicit WorkspaceLoadingModel(QObject* parent = nullptr);
  ~WorkspaceLoadingModel() override;

  QString message() const { return message_; }
  void setMessage(const QString& v) { if (assignIfNew(message_, v)) Q_EMIT changed(); }
  int problem() const { return problem_; }
  void setProblem(int v) { if (assignIfNew(problem_, v)) Q_EMIT changed(); }
  QString errorText() const { return errorText_; }
  void setErrorText(const QString& v) { if (assignIfNew(errorText_, v)) Q_EMIT changed(); }
  QString problemTitle() const { return problemTitle_; }
  void setProblemTitle(const QString& v) { if (assignIfNew(problemTitle_, v)) Q_EMIT changed(); }
  QString stallMessage() const { return stallMessage_; }
  void setStallMessage(const QString& v) { if (assignIfNew(stallMessage_, v)) Q_EMIT changed(); }
  bool ownerRetries() const { return ownerRetries_; }
  void setOwnerRetries(bool v) { if (assignIfNew(ownerRetries_, v)) Q_EMIT changed(); }
  QQuickItem* view() const { return view_; }
  void setView(QQuickItem* v);
  // Tests give the container directly; screens find it through their view.
  void setContainer(ProviderContainer* container) { container_ = container; }

  bool stalled() const { return stalled_; }
  bool panel() const { return problem_ != 0 || stalled_; }
  QString icon() const;
  QString title() const;
  QString explanation() const;
  bool offersTryAgain() const { return panel() && problem_ != 1; }
  AppAction* signOut() const { return signOut_; }

  // Starts the stall timer; the QML element does this once it is complete.
  void start();
  Q_INVOKABLE void tryAgain();

  void classBegin() override {}
  void componentComplete() override { start(); }

 Q_SIGNALS:
  void changed();
  void retryRequested();

 private:
  void startStallTimer();
  ProviderContainer* container() const;

  QString message_;
  int problem_ = 0;
  QString errorText_;
  QString problemTitle_;
  QString stallMessage_;
  bool ownerRetries_ = false;
  QPointer<QQuickItem> view_;
  ProviderContainer* container_ = nullptr;
  bool stalled_ = false;
  std::unique_ptr<ClockTimer> stallTimer_;
  QPointer<AppAction> signOut_;
};

}  // namespace quorvel
