#pragma once

// The owner's Delete Menu and Restore Deleted Menu: the page calls `deleteWholeMenu` and
// `restoreDeletedMenu` (with the copies its menu actions button saw); the models behind the
// second delete question, the restore picker and the restore questions live here.

#include "core/data/business/business_scope.h"
#include "core/providers/provider_container.h"
#include "features/menu/models/menu_copy.h"
#include "shared/widgets/row_list.h"
#include "shared/widgets/screen_model.h"
#include "shared/widgets/watched.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// "Delete the whole menu?" with the restaurant's name to type.
class DeleteMenuConfirmModel : public quorvel::ScreenModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by deleteWholeMenu")
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString message READ message CONSTANT)
  Q_PROPERTY(QString confirmLabel READ confirmLabel CONSTANT)
  Q_PROPERTY(QString fieldLabel READ fieldLabel CONSTANT)
  Q_PROPERTY(QString typed READ typed WRITE setTyped NOTIFY changed)
  Q_PROPERTY(QString liveError READ liveError NOTIFY changed)
  Q_PROPERTY(QString error READ error NOTIFY changed)

 public:
  DeleteMenuConfirmModel(ProviderContainer* container, std::int64_t dishes, QObject* parent = nullptr);
  ~DeleteMenuConfirmModel() override;

  static QString title() { return QStringLiteral("Delete the whole menu?"); }
  QString message() const { return message_; }
  static QString confirmLabel() { return QStringLiteral("Delete Everything"); }
  static QString fieldLabel() { return QStringLiteral("Restaurant's name"); }
  QString typed() const { return typed_; }
  void setTyped(const QString& typed);
  QString liveError() const;
  QString error() const;

 Q_SIGNALS:
  void changed();

 private:
  std::pair<QString, QString> errors() const;

  QString message_;
  QString typed_;
  WatchedOf<decltype(currentBusinessNameProvider)> name_{*this, currentBusinessNameProvider,
                                                        [this] { Q_EMIT changed(); }};
};

// A deleted-menu copy as a line of the restore picker.
struct RestoreCopyRow {
  QString id;
  QString title;
  QString subtitle;
  bool operator==(const RestoreCopyRow&) const = default;
};

// "Restore deleted menu?": one line per copy; nothing chosen at first.
class RestorePickerModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by restoreDeletedMenu")
  // Roles key, title and subtitle per copy, in the order given.
  Q_PROPERTY(quorvel::RowListModel* rows READ rowModel CONSTANT)
  Q_PROPERTY(int selected READ selected WRITE setSelected NOTIFY changed)
  Q_PROPERTY(QString error READ error NOTIFY changed)

 public:
  explicit RestorePickerModel(std::vector<MenuCopySummary> copies, QObject* parent = nullptr);

  RowListModel* rowModel() const { return rows_; }
  const std::vector<RestoreCopyRow>& rows() const { return rows_->rows(); }
  int selected() const { return selected_; }
  void setSelected(int index);
  QString error() const { return selected_ < 0 ? QStringLiteral("Choose a deleted menu.") : QString(); }
  std::optional<MenuCopySummary> chosen() const;

 Q_SIGNALS:
  void changed();

 private:
  std::vector<MenuCopySummary> copies_;
  // Children of this object: the screen's bindings may still read them while it is being destroyed.
  RowList<RestoreCopyRow>* rows_;
  int selected_ = -1;
};

// "Before restoring": the category for the copy's dishes without one, or a new one.
class RestoreQuestionsModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by restoreDeletedMenu")
  Q_PROPERTY(QString message READ message CONSTANT)
  // The names offered, then "New Category".
  Q_PROPERTY(QStringList options READ options CONSTANT)
  Q_PROPERTY(int chosen READ chosen WRITE setChosen NOTIFY changed)
  Q_PROPERTY(QString chosenError READ chosenError NOTIFY changed)
  Q_PROPERTY(bool asksNewName READ asksNewName NOTIFY changed)
  Q_PROPERTY(QString newName READ newName WRITE setNewName NOTIFY changed)
  Q_PROPERTY(QString newNameError READ newNameError NOTIFY changed)

 public:
  RestoreQuestionsModel(std::int64_t dishes, QStringList names, QObject* parent = nullptr);

  QString message() const { return message_; }
  QStringList options() const;
  int chosen() const { return chosen_; }
  void setChosen(int index);
  QString chosenError() const { return chosen_ < 0 ? QStringLiteral("Choose a category.") : QString(); }
  bool asksNewName() const { return chosen_ == int(names_.size()); }
  QString newName() const { return newName_; }
  void setNewName(const QString& name);
  QString newNameError() const;
  // The chosen name, or the cleaned new one; "" while the form doesn't hold one.
  Q_INVOKABLE QString answer() const;

 Q_SIGNALS:
  void changed();

 private:
  QString message_;
  QStringList names_;
  int chosen_ = -1;
  QString newName_;
};

// Reads a deleted-menu copy by id (from the server).
using ReadMenuCopy = std::function<QCoro::Task<MenuCopy>(std::string copyId)>;

// "Delete Menu": two questions, then the copy is saved and everything deleted.
QCoro::Task<void> deleteWholeMenu(QPointer<QQuickItem> context);
// "Restore Deleted Menu" over the copies the page saw. `read` stands in for the copy store.
QCoro::Task<void> restoreDeletedMenu(QPointer<QQuickItem> context, std::vector<MenuCopySummary> copies,
                                     ReadMenuCopy read = {});

}  // namespace quorvel
