#pragma once

#include "core/config/startup_steps.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace quorvel {

class AppWrapper;

// The start-up operation: licences, cloud initialisation, then the account re-check of a user
// still signed in. A failure anywhere is reported as fatal with the context "start-up" and
// fails the operation with the same error.
QCoro::Task<> runStartup(StartupSteps steps);

// The start-up view's state: what the start-up screen shows until the app takes over.
class AppStartup : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("AppStartup is made by the start sequence")
  Q_MOC_INCLUDE("core/config/app_wrapper.h")
  Q_PROPERTY(bool done READ isDone NOTIFY phaseChanged)
  Q_PROPERTY(bool failed READ isFailed NOTIFY phaseChanged)
  Q_PROPERTY(QString message READ message NOTIFY phaseChanged)
  // The app wrapper with its provider container, once start-up is done; null before.
  Q_PROPERTY(quorvel::AppWrapper* wrapper READ wrapper NOTIFY phaseChanged)
 public:
  enum class Phase { running, failed, done };

  static inline const QString startingText = QStringLiteral("Starting Quorvel...");
  static inline const QString failedText = QStringLiteral("Quorvel couldn't start. Restart the app.");

  // Starts the operation once, at construction.
  explicit AppStartup(StartupSteps steps, QObject* parent = nullptr);
  ~AppStartup() override;

  Phase phase() const { return phase_; }
  bool isDone() const { return phase_ == Phase::done; }
  bool isFailed() const { return phase_ == Phase::failed; }
  AppWrapper* wrapper() const { return wrapper_; }
  QString message() const { return phase_ == Phase::failed ? failedText : phase_ == Phase::running ? startingText : QString(); }

 Q_SIGNALS:
  void phaseChanged();

 private:
  static QCoro::Task<> run(std::weak_ptr<AppStartup*> self, StartupSteps steps);
  void setPhase(Phase phase);

  Phase phase_ = Phase::running;
  std::vector<ProviderOverride> appOverrides_;
  std::shared_ptr<ProcessState> processState_;
  AppWrapper* wrapper_ = nullptr;
  std::shared_ptr<AppStartup*> alive_;
};

}  // namespace quorvel
