#pragma once

// The decisions behind the role editor: the title and buttons for a new, custom or built-in
// role, the name and discount checks, the five switches, and the save and delete through the
// staff repository. Also the role card's summary line.

#include "features/settings/presentation/settings_texts.h"
#include "core/providers/provider_container.h"
#include "features/auth/models/role_model.h"
#include "shared/widgets/row_list.h"
#include "shared/widgets/screen_model.h"

#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quorvel {

class StaffRepository;

// "<n> of 5 · up to <limit> off", e.g. "3 of 5 · up to 12.5% off".
QString roleCardSummary(const RoleModel& role);

// One of the five switches, keyed by its permission.
struct RoleSwitchRow {
  QString key;
  QString label;
  QString detail;
  bool on = false;
  bool operator==(const RoleSwitchRow&) const = default;
};

class RoleEditorModel : public quorvel::ScreenModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(quorvel::SettingsTexts* texts READ texts CONSTANT)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString submitLabel READ submitLabel NOTIFY changed)
  Q_PROPERTY(bool nameReadOnly READ nameReadOnly NOTIFY changed)
  Q_PROPERTY(QString nameNote READ nameNote NOTIFY changed)
  Q_PROPERTY(bool canDelete READ canDelete NOTIFY changed)
  Q_PROPERTY(QString deleteMessage READ deleteMessage NOTIFY changed)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
  Q_PROPERTY(QString discountText READ discountText WRITE setDiscountText NOTIFY changed)
  Q_PROPERTY(QString nameError READ nameError NOTIFY changed)
  Q_PROPERTY(QString discountError READ discountError NOTIFY changed)
  Q_PROPERTY(quorvel::RowListModel* switches READ switches CONSTANT)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)

 public:
  SettingsTexts* texts() const { return texts_; }
  explicit RoleEditorModel(QObject* parent = nullptr);
  ~RoleEditorModel() override;

  // None for a new role.
  void start(std::optional<RoleModel> role);
  // The known role with this id; a new role for an empty or unknown id.
  Q_INVOKABLE void startWith(const QString& roleId);

  QString title() const;
  QString submitLabel() const;
  bool nameReadOnly() const;
  QString nameNote() const;
  bool canDelete() const;
  QString deleteMessage() const;
  QString name() const { return name_; }
  void setName(const QString& name);
  QString discountText() const { return discountText_; }
  void setDiscountText(const QString& text);
  // Shown at once, but a blank name only after a submit; nothing while the roles are unknown.
  QString nameError() const;
  QString discountError() const;
  // Each switch in order (roles key, label, detail, on).
  RowList<RoleSwitchRow>* switches() const { return switches_.get(); }
  bool busy() const { return busy_; }

  Q_INVOKABLE void toggle(const QString& key);
  // Checks, then saves; closeRequested after a save.
  Q_INVOKABLE void save();
  // After the risk question was confirmed; closeRequested after the delete.
  Q_INVOKABLE void deleteRole();

 Q_SIGNALS:
  void changed();
  void closeRequested();

 private:
  std::optional<std::vector<RoleModel>> knownRoles() const;
  std::optional<double> discount() const;
  static QCoro::Task<void> runSave(QPointer<RoleEditorModel> self, std::shared_ptr<StaffRepository> repository,
                                   RoleModel role, std::vector<RoleModel> known);
  static QCoro::Task<void> runDelete(QPointer<RoleEditorModel> self, std::shared_ptr<StaffRepository> repository,
                                     RoleModel role);

  std::optional<RoleModel> role_;
  QString name_;
  QString discountText_ = QStringLiteral("0");
  cloud::ValueMap permissions_;
  std::unique_ptr<RowList<RoleSwitchRow>> switches_;
  bool submitted_ = false;
  bool busy_ = false;
  SettingsTexts* texts_ = new SettingsTexts(this);
};

}  // namespace quorvel
