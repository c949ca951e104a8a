#pragma once

// The dish editor's state and decisions (DishEditorDialog.qml): name, category, base price,
// description and availability, the choices the dish asks and its own answer prices, the save
// and the delete. Open it with `openDishEditor`.

#include "core/providers/provider_container.h"
#include "features/menu/models/menu_choice.h"
#include "features/menu/models/menu_item_model.h"
#include "features/menu/providers/menu_derived_providers.h"
#include "features/menu/providers/menu_providers.h"
#include "shared/widgets/row_list.h"
#include "shared/widgets/screen_model.h"
#include "shared/widgets/watched.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorvel {

// What the editor closes with: the saved dish, or for a delete the dish as it was opened.
struct DishEditorResult {
  bool deleted = false;
  MenuItemModel dish;
};

QString fromCategoryLabel(const QString& categoryName);
QString choiceCountText(std::int64_t n);

// An own price set on the dish: none, or equal to the answer's default to the penny, removes it;
// else it is kept rounded to whole pence. A choice left without prices loses its entry.
ChoicePrices withOwnPrice(const ChoicePrices& prices, const std::string& choiceId, const std::string& answerId,
                          std::optional<double> price, double defaultPrice);

// A category the dish may be put in.
struct DishCategoryOption {
  QString id;
  QString name;
  bool operator==(const DishCategoryOption&) const = default;
};

// An answer of a choice the dish asks, with the dish's own price for it if it sets one.
struct DishAnswerLine {
  QString answerId;
  QString name;
  bool hasOwn = false;
  double ownPrice = 0;
  double defaultPrice = 0;
  bool operator==(const DishAnswerLine&) const = default;
};

// A choice the dish asks, from its category or its own; a missing one blocks Save.
struct DishChoiceLine {
  bool own = false;
  QString choiceId;
  QString title;
  QString summary;
  // Where the dish has it from ("From Mains"), or that it has it both ways.
  QString usage;
  bool missing = false;
  // Why a missing choice blocks Save.
  QString error;
  std::vector<DishAnswerLine> answers;
  QString key() const { return (own ? QStringLiteral("own-") : QStringLiteral("category-")) + choiceId; }
  bool operator==(const DishChoiceLine&) const = default;
};

class DishEditorModel : public quorvel::ScreenModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by openDishEditor")
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString submitLabel READ submitLabel CONSTANT)
  Q_PROPERTY(bool isNew READ isNew CONSTANT)
  Q_PROPERTY(QString name READ name NOTIFY changed)
  Q_PROPERTY(QString nameError READ nameError NOTIFY changed)
  // Roles id and name of each listed category, in the owner's order.
  Q_PROPERTY(quorvel::RowListModel* categoryOptions READ categoryOptionModel CONSTANT)
  Q_PROPERTY(int categoryIndex READ categoryIndex NOTIFY rowsChanged)
  Q_PROPERTY(QString categoryError READ categoryError NOTIFY rowsChanged)
  Q_PROPERTY(QString categoryNote READ categoryNote NOTIFY rowsChanged)
  Q_PROPERTY(QString priceText READ priceText NOTIFY changed)
  Q_PROPERTY(QString priceError READ priceError NOTIFY changed)
  // What a price that reads was taken as, when that is not plain ("1,50" is 1.50).
  Q_PROPERTY(QString priceReading READ priceReading NOTIFY changed)
  Q_PROPERTY(QString descriptionError READ descriptionError NOTIFY changed)
  Q_PROPERTY(QString description READ description NOTIFY changed)
  Q_PROPERTY(bool isAvailable READ isAvailable NOTIFY changed)
  // Roles key, kind ("category" | "own"), choiceId, title, summary, usage, missing, missingError
  // and answers ([{answerId, name, hasOwn, ownPrice, defaultPrice}]); the category's rows first.
  Q_PROPERTY(quorvel::RowListModel* choiceRows READ choiceRowModel CONSTANT)
  Q_PROPERTY(int categoryRowCount READ categoryRowCount NOTIFY rowsChanged)
  Q_PROPERTY(bool noChoices READ noChoices NOTIFY rowsChanged)
  // A row shows a missing choice: the form can't be submitted.
  Q_PROPERTY(QString missingChoiceError READ missingChoiceError NOTIFY rowsChanged)
  Q_PROPERTY(bool saving READ saving NOTIFY changed)

 public:
  DishEditorModel(ProviderContainer* container, std::optional<MenuItemModel> existing, QObject* parent = nullptr);
  ~DishEditorModel() override;

  bool isNew() const { return !existing_; }
  QString title() const { return isNew() ? QStringLiteral("Add Menu Item") : QStringLiteral("Edit Menu Item"); }
  QString submitLabel() const { return isNew() ? QStringLiteral("Add Item") : QStringLiteral("Save Changes"); }
  QString name() const { return name_; }
  QString nameError() const;
  RowListModel* categoryOptionModel() const { return categoryOptions_; }
  const std::vector<DishCategoryOption>& categoryOptions() const { return categoryOptions_->rows(); }
  int categoryIndex() const;
  QString categoryError() const;
  QString categoryNote() const;
  QString priceText() const { return priceText_; }
  QString priceError() const;
  QString priceReading() const;
  QString descriptionError() const;
  QString description() const { return description_; }
  bool isAvailable() const { return isAvailable_; }
  RowListModel* choiceRowModel() const { return rows_; }
  const std::vector<DishChoiceLine>& choiceRows() const { return rows_->rows(); }
  int categoryRowCount() const;
  bool noChoices() const { return noChoices_; }
  QString missingChoiceError() const;
  bool saving() const { return saving_; }

  const std::vector<std::string>& choiceIds() const { return choiceIds_; }
  const ChoicePrices& choicePrices() const { return choicePrices_; }
  const std::string& categoryId() const { return categoryId_; }
  // The first problem of Save, or none; `id` is the dish id it would save under.
  std::optional<QString> saveProblem() const;
  // The dish Save writes (a new dish takes the next clock id).
  MenuItemModel dishToSave(std::string id) const;

  Q_INVOKABLE void setName(const QString& name);
  Q_INVOKABLE void setCategory(const QString& id);
  Q_INVOKABLE void setPriceText(const QString& text);
  Q_INVOKABLE void setDescription(const QString& text);
  Q_INVOKABLE void setAvailable(bool available);
  // Moves an own choice from one place to another (counted in the list without it).
  Q_INVOKABLE void moveChoice(int from, int to);
  Q_INVOKABLE void setOwnPrice(const QString& choiceId, const QString& answerId, const QVariant& price);
  // Appends the ids not on the dish yet, in order.
  void addChoices(const std::vector<std::string>& ids);
  void removeChoice(const std::string& id);

  // The flows of the editor's buttons; `context` is the dialog's item.
  Q_INVOKABLE void addNewCategory(QQuickItem* context);
  Q_INVOKABLE void addChoice(QQuickItem* context);
  Q_INVOKABLE void askRemoveChoice(QQuickItem* context, const QString& choiceId);
  Q_INVOKABLE void askOwnPrice(QQuickItem* context, const QString& choiceId, const QString& answerId);
  Q_INVOKABLE void askUseDefaultPrice(QQuickItem* context, const QString& choiceId, const QString& answerId);
  Q_INVOKABLE void save(QQuickItem* context);
  Q_INVOKABLE void askDelete(QQuickItem* context);
  QCoro::Task<void> saveNow(QPointer<QQuickItem> context);

 Q_SIGNALS:
  void changed();
  // The choice rows or the category lists changed.
  void rowsChanged();
  // The editor closes with a DishEditorResult.
  void finished(const QVariant& result);

 private:
  void rebuild();
  std::optional<MenuChoice> knownChoice(const std::string& id) const;

  QCoro::Task<void> addNewCategoryNow(QPointer<QQuickItem> context);
  QCoro::Task<void> addChoiceNow(QPointer<QQuickItem> context);
  QCoro::Task<void> removeChoiceNow(QPointer<QQuickItem> context, std::string choiceId);
  QCoro::Task<void> ownPriceNow(QPointer<QQuickItem> context, std::string choiceId, std::string answerId);
  QCoro::Task<void> useDefaultNow(QPointer<QQuickItem> context, std::string choiceId, std::string answerId);
  QCoro::Task<void> deleteNow(QPointer<QQuickItem> context);

  std::optional<MenuItemModel> existing_;
  QString name_;
  QString priceText_;
  QString description_;
  bool isAvailable_ = true;
  std::vector<std::string> choiceIds_;
  std::string categoryId_;
  ChoicePrices choicePrices_;
  bool saving_ = false;
  // Children of this object: the screen's bindings may still read them while it is being destroyed.
  RowList<DishCategoryOption>* categoryOptions_;
  RowList<DishChoiceLine>* rows_;
  bool noChoices_ = true;
  bool anyMissing_ = false;
  // The rows are built once all three are given, rather than once per list.
  bool listsKnown() const { return categoryList_.known() && categoriesById_.known() && choicesById_.known(); }
  void listsChanged() {
    if (listsKnown()) rebuild();
  }
  WatchedOf<decltype(menuCategoriesProvider)> categoryList_{*this, menuCategoriesProvider, [this] { listsChanged(); }};
  WatchedOf<decltype(menuCategoriesByIdProvider)> categoriesById_{*this, menuCategoriesByIdProvider, [this] { listsChanged(); }};
  WatchedOf<decltype(menuChoicesByIdProvider)> choicesById_{*this, menuChoicesByIdProvider, [this] { listsChanged(); }};
};

// Opens the dish editor for `dish` (none: a new dish) when the menu may be edited now, then
// says what came of it: "Menu item added." / "Menu item updated.", or for a delete an undo toast
// that saves the dish again.
QCoro::Task<void> openDishEditor(QPointer<QQuickItem> context, std::optional<MenuItemModel> dish = std::nullopt);

}  // namespace quorvel

Q_DECLARE_METATYPE(quorvel::DishEditorResult)
