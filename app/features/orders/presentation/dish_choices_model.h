#pragma once

// The decisions behind DishChoicesDialog.qml: the dish's choices as they load, the picks seeded
// and normalised on every rebuild, the options and the final price. Each choice's card is the
// menu's ChoiceCard.

#include "core/data/firestore/connection_status.h"
#include "core/providers/async_value.h"
#include "features/menu/models/menu_category_model.h"
#include "features/menu/models/menu_item_model.h"
#include "features/menu/models/dish_choice_picks.h"
#include "shared/widgets/row_list.h"
#include "shared/widgets/screen_model.h"
#include "shared/widgets/watched.h"
#include "core/data/firebase/connection_status_provider.h"
#include "features/menu/providers/menu_derived_providers.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorvel {

// What the dialog shows of a dish's choices, given what has loaded.
struct DishChoicesView {
  bool loading = false;
  QString choicesError;   // the choices failed, or are still loading while offline
  QString categoryError;  // the categories failed
  QString missingError;   // some choices are gone
  std::vector<MenuChoice> known;
};
DishChoicesView dishChoicesView(const MenuItemModel& dish, const std::optional<MenuCategoryModel>& givenCategory,
                                const AsyncValue<std::map<std::string, MenuChoice>>& choices,
                                const AsyncValue<std::map<std::string, MenuCategoryModel>>& categories,
                                const AsyncValue<ConnectionStatus>& connection);

// A known choice as its card is given it, keyed by the choice's id.
struct DishChoiceCard {
  QString choiceId;
  MenuChoice choice;
  QStringList picked;  // answer ids
  ChoicePrices ownPrices;
  bool operator==(const DishChoiceCard&) const = default;
};

class DishChoicesModel : public quorvel::ScreenModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariant dish READ dish WRITE setDish NOTIFY changed)
  Q_PROPERTY(QVariant category READ category WRITE setCategory NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString addLabel READ addLabel CONSTANT)
  Q_PROPERTY(QString description READ description NOTIFY changed)
  Q_PROPERTY(double basePrice READ basePrice NOTIFY changed)
  Q_PROPERTY(QString basePriceLabel READ basePriceLabel CONSTANT)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(QString loadingText READ loadingText CONSTANT)
  Q_PROPERTY(QString choicesError READ choicesError NOTIFY changed)
  Q_PROPERTY(QString categoryError READ categoryError NOTIFY changed)
  Q_PROPERTY(QString missingError READ missingError NOTIFY changed)
  // Roles key ("dish-choice-<id>"), choiceId, choice, picked, ownPrices per known choice, in order.
  Q_PROPERTY(quorvel::RowListModel* cards READ cards CONSTANT)
  Q_PROPERTY(double unitPrice READ unitPrice NOTIFY changed)
  Q_PROPERTY(QString finalPriceLabel READ finalPriceLabel CONSTANT)
  Q_PROPERTY(QString noteLabel READ noteLabel CONSTANT)
  Q_PROPERTY(QString noteHint READ noteHint CONSTANT)

 public:
  static constexpr int kWidth = 720;

  explicit DishChoicesModel(QObject* parent = nullptr);
  ~DishChoicesModel() override;

  QVariant dish() const;
  void setDish(const QVariant& dish);
  QVariant category() const;
  void setCategory(const QVariant& category);
  QString title() const { return QString::fromStdString(dish_.name); }
  static QString addLabel() { return QStringLiteral("Add to Order"); }
  QString description() const { return QString::fromStdString(dish_.description); }
  double basePrice() const { return dish_.basePrice; }
  static QString basePriceLabel() { return QStringLiteral("Base Price: "); }
  bool loading() const { return view_.loading; }
  static QString loadingText() { return QStringLiteral("Loading this dish's choices..."); }
  QString choicesError() const { return view_.choicesError; }
  QString categoryError() const { return view_.categoryError; }
  QString missingError() const { return view_.missingError; }
  RowList<DishChoiceCard>* cards() const { return cards_.get(); }
  double unitPrice() const;
  static QString finalPriceLabel() { return QStringLiteral("Final Item Price"); }
  static QString noteLabel() { return QStringLiteral("Special Note"); }
  static QString noteHint() { return QStringLiteral("Optional note for kitchen"); }
  const std::vector<SelectedOptionModel>& options() const { return options_; }
  const ChoicePicksMap& picks() const { return picks_; }

  // A card's new picks.
  Q_INVOKABLE void setPicks(const QString& choiceId, const QStringList& picked);
  // The note field's error: "A note can be at most 300 characters." while it is longer.
  Q_INVOKABLE QString noteError(const QString& note) const;
  // The answer of "Add to Order": the options of the last build and the trimmed note; null while
  // loading, while a card has a problem or while the note is too long.
  Q_INVOKABLE QVariant result(const QString& note) const;

 Q_SIGNALS:
  void changed();

 private:
  void rebuild();
  // A change decides again; a container's first states are taken together by `started_`.
  void changed(const void* previous) {
    if (previous) rebuild();
  }

  MenuItemModel dish_;
  std::optional<MenuCategoryModel> category_;
  DishChoicesView view_;
  ChoicePicksMap picks_;
  std::vector<SelectedOptionModel> options_;
  std::unique_ptr<RowList<DishChoiceCard>> cards_;
  WatchedOf<decltype(menuChoicesByIdProvider)> choicesIn_{*this, menuChoicesByIdProvider, [this](const void* p) { changed(p); }};
  WatchedOf<decltype(menuCategoriesByIdProvider)> categoriesIn_{*this, menuCategoriesByIdProvider,
                                                                [this](const void* p) { changed(p); }};
  WatchedOf<decltype(connectionStatusProvider)> connectionIn_{*this, connectionStatusProvider,
                                                              [this](const void* p) { changed(p); }};
  ContainerBound started_{*this, [this](ProviderContainer&) { rebuild(); }};
};

}  // namespace quorvel

