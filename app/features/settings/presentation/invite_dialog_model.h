#pragma once

// The invite dialog's state: the roles to choose from (the one with the id "staff" first
// selected, else the first), the field checks and the busy flag around creating the invite.

#include "features/settings/presentation/settings_texts.h"
#include "features/auth/models/invite_model.h"
#include "features/auth/models/role_model.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace quorvel {

class DialogResult;

class InviteDialogModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the Staff tab")
  Q_PROPERTY(quorvel::SettingsTexts* texts READ texts CONSTANT)
  Q_PROPERTY(QStringList roleNames READ roleNames CONSTANT)
  Q_PROPERTY(int selected READ selected WRITE setSelected NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)

 public:
  SettingsTexts* texts() const { return texts_; }
  // Creates the invite from the e-mail, the name (both trimmed) and the role.
  using Create = std::function<QCoro::Task<InviteModel>(std::string email, std::string name, RoleModel role)>;

  InviteDialogModel(std::vector<RoleModel> roles, Create create, QPointer<QQuickItem> context,
                    QObject* parent = nullptr);

  QStringList roleNames() const;
  int selected() const { return selected_; }
  void setSelected(int index);
  bool busy() const { return busy_; }
  const std::optional<InviteModel>& created() const { return created_; }

  Q_INVOKABLE static QString nameError(const QString& text);
  Q_INVOKABLE static QString emailError(const QString& text);
  // After the form validated: creates the invite and closes the dialog with its code.
  Q_INVOKABLE void submit(QObject* dialog, const QString& name, const QString& email);
  QCoro::Task<void> submitNow(QPointer<DialogResult> dialog, QString name, QString email);

 Q_SIGNALS:
  void changed();

 private:
  std::vector<RoleModel> roles_;
  Create create_;
  QPointer<QQuickItem> context_;
  std::optional<InviteModel> created_;
  int selected_ = 0;
  bool busy_ = false;
  SettingsTexts* texts_ = new SettingsTexts(this);
};

}  // namespace quorvel
