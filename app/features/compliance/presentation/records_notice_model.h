#pragma once

#include "features/compliance/presentation/compliance_texts.h"
#include "features/auth/providers/sign_out.h"
#include "shared/widgets/app_action.h"
#include "shared/widgets/screen_model.h"
#include "shared/widgets/watched.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// The four paragraphs of the records notice, in order.
QStringList recordsNoticeParagraphs();

// The records notice the shell stops at until the owner accepts it on this device. The owner
// accepts; anyone else is told to wait for the owner and may sign out.
class RecordsNoticeModel : public quorvel::ScreenModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(quorvel::ComplianceTexts* texts READ texts CONSTANT)
  Q_PROPERTY(bool owner READ owner WRITE setOwner NOTIFY changed)
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QStringList paragraphs READ paragraphs CONSTANT)
  // Empty for the owner.
  Q_PROPERTY(QString waitingLine READ waitingLine NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(quorvel::AppAction* signOut READ signOut NOTIFY changed)

 public:
  ComplianceTexts* texts() const { return texts_; }
  explicit RecordsNoticeModel(QObject* parent = nullptr);

  bool owner() const { return owner_; }
  void setOwner(bool owner);
  QString title() const { return QStringLiteral("Your sales records"); }
  QStringList paragraphs() const { return recordsNoticeParagraphs(); }
  QString waitingLine() const;
  bool busy() const { return busy_; }
  AppAction* signOut() const { return signOut_; }

  // "I Understand and Accept": nothing without a signed-in uid; the acceptance itself refuses
  // anyone but the owner. Gives the work so tests can wait for it.
  Q_INVOKABLE void accept();
  QCoro::Task<void> acceptNow();

 Q_SIGNALS:
  void changed();

 private:
  void useSignOut(AppAction* action);

  bool owner_ = false;
  bool busy_ = false;
  QPointer<AppAction> signOut_;
  ComplianceTexts* texts_ = new ComplianceTexts(this);
  // Signing out acts on the container followed.
  ContainerBound signOutIn_{*this, [this](ProviderContainer& container) { useSignOut(signOutAction(container, true, this)); },
                            [this] { useSignOut(nullptr); }};
};

}  // namespace quorvel
