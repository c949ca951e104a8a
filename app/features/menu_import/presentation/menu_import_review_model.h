#pragma once

// The review screen's view model: every text and decision of "Review Menu Import". The shared
// choices and the dish rows are one list model the screen's lazy ListView draws (a draft's
// choices grow with it as its dishes do); the check before "Import Menu" runs here over every
// dish, then names the row and field the screen scrolls to and focuses.

#include "features/menu_import/presentation/menu_import_review.h"
#include "shared/widgets/row_list.h"

#include <QAbstractListModel>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace quorvel {

class MenuImportReviewModel;

// A price change as its line in the header shows it; `index` is its place in the review's
// changes, which neither grow nor shrink while the screen is open.
struct MenuImportPriceChangeLine {
  int index = 0;
  QString name;
  QString categoryName;  // empty when its category is missing
  double oldPrice = 0;
  double newPrice = 0;
  bool newPriceRead = false;
  QString newPriceText;  // "Price not read" when the new price didn't read
  bool accepted = false;
  bool canTick = false;
};

// A category of the draft as its chip shows it; `index` is its place in the draft's categories.
struct MenuImportCategoryChip {
  int index = 0;
  QString name;
  bool included = false;
};

class MenuImportReviewRows : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("given by MenuImportReviewModel")

 public:
  enum Role {
    HeadingRole = Qt::UserRole + 1, LabelRole, CountTextRole, DishRole, NameRole, PriceRole, DescriptionRole,
    IncludedRole, ShowPriceFieldRole, PriceFieldTextRole, PriceErrorRole, ShowCategoryFieldRole, StatusRole,
    WarningsRole, ChoicesRole, ChoiceRole, ChoiceDetailRole, PartRole, CheckPriceRole, GroupRole
  };

  explicit MenuImportReviewRows(MenuImportReviewModel* owner);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  void reset();
  void dishChanged(int dish);
  void choiceChanged(int choice);
  // The shared choices' rows, which come first.
  int choiceRowCount() const;

 private:
  MenuImportReviewModel* owner_;
};

class MenuImportReviewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the menu import")

  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(quorvel::MenuImportReviewRows* rows READ rows CONSTANT)
  Q_PROPERTY(QString summaryItems READ summaryItems NOTIFY changed)
  Q_PROPERTY(QString summaryChoices READ summaryChoices NOTIFY changed)
  Q_PROPERTY(QString summaryCategories READ summaryCategories NOTIFY changed)
  Q_PROPERTY(QStringList warnings READ warnings CONSTANT)
  Q_PROPERTY(quorvel::RowListModel* priceChanges READ priceChanges CONSTANT)
  Q_PROPERTY(quorvel::RowListModel* categoryChips READ categoryChips CONSTANT)
  Q_PROPERTY(QStringList categoryChoices READ categoryChoices NOTIFY changed)
  Q_PROPERTY(QString selectedText READ selectedText NOTIFY changed)
  Q_PROPERTY(bool canImport READ canImport NOTIFY changed)
  Q_PROPERTY(bool finishing READ finishing NOTIFY changed)
  Q_PROPERTY(int focusRow READ focusRow NOTIFY focusRequested)
  Q_PROPERTY(QString focusField READ focusField NOTIFY focusRequested)

 public:
  MenuImportReviewModel(MenuImportDraft draft, std::vector<std::string> existingCategoryNames,
                        std::vector<MenuImportPriceChange> priceChanges, QObject* parent = nullptr);

  QString title() const { return QStringLiteral("Review Menu Import"); }
  MenuImportReviewRows* rows() const { return rows_.get(); }
  QString summaryItems() const { return state_.summaryItemsText(); }
  QString summaryChoices() const { return state_.summaryChoicesText(); }
  QString summaryCategories() const { return state_.summaryCategoriesText(); }
  QStringList warnings() const;
  // Roles: name, categoryName, oldPrice, newPrice, newPriceRead, newPriceText, accepted, canTick;
  // a line's row is its change's index.
  RowList<MenuImportPriceChangeLine>* priceChanges() const { return priceChanges_.get(); }
  // Roles: name, included; a chip's row is its category's index.
  RowList<MenuImportCategoryChip>* categoryChips() const { return categoryChips_.get(); }
  QStringList categoryChoices() const;
  QString selectedText() const { return state_.selectedText(); }
  bool canImport() const { return state_.canImport() && !finishing_; }
  bool finishing() const { return finishing_; }
  int focusRow() const { return focusRow_; }
  QString focusField() const { return focusField_; }

  const MenuImportReviewState& state() const { return state_; }
  // What the screen closed with: the review once "Import Menu" passed its check, else none.
  const std::optional<MenuImportReview>& result() const { return result_; }

  Q_INVOKABLE void setDishIncluded(int dish, bool included);
  Q_INVOKABLE void renameDish(int dish, const QString& text);
  Q_INVOKABLE void editDishPrice(int dish, const QString& text);
  Q_INVOKABLE void setUnreadPrice(int dish, const QString& text);
  Q_INVOKABLE void pickCategory(int dish, const QString& name);
  Q_INVOKABLE void toggleCategory(int index);
  Q_INVOKABLE void toggleChoice(int index);
  Q_INVOKABLE void togglePriceChange(int index);
  Q_INVOKABLE QString inlinePriceText(int dish) const;
  // "Import Menu": false (and a focus request) when a required field fails; true once finishing.
  Q_INVOKABLE bool finish();

  // The texts of a dish's choices or of a shared choice, for the rows model.
  QVariantList choiceDetails(const std::vector<MenuImportChoiceDraft>& choices) const;
  QVariantMap choiceDetail(const MenuImportChoiceDraft& choice) const;

 Q_SIGNALS:
  void changed();
  void focusRequested();

 private:
  void dishEdited(int dish);
  // The header's lists made again from the state; only what changed is told.
  void refreshLists();

  MenuImportReviewState state_;
  std::unique_ptr<MenuImportReviewRows> rows_;
  std::unique_ptr<RowList<MenuImportPriceChangeLine>> priceChanges_;
  std::unique_ptr<RowList<MenuImportCategoryChip>> categoryChips_;
  bool finishing_ = false;
  int focusRow_ = -1;
  QString focusField_;
  std::optional<MenuImportReview> result_;
};

}  // namespace quorvel
