#pragma once

// The decisions behind OrderingScreen.qml ("/order"): the tables and the draft's table, the menu
// with its chips, search and dish grid, the table selector, and the order summary with its line
// controls and the send step. QML lays out and binds; every text comes from here.

#include "core/providers/async_value.h"
#include "features/menu/models/menu_category_model.h"
#include "features/menu/models/menu_item_model.h"
#include "core/sales_domain/order_model.h"
#include "core/sales_domain/selected_option_model.h"
#include "features/menu/models/dish_choice_picks.h"
#include "features/orders/presentation/ordering_menu.h"
#include "features/orders/providers/order_flow_notifier.h"
#include "shared/widgets/async_data_view.h"
#include "shared/widgets/row_list.h"
#include "shared/widgets/screen_model.h"
#include "shared/widgets/watched.h"
#include "features/menu/providers/menu_derived_providers.h"
#include "features/menu/providers/menu_providers.h"
#include "features/orders/providers/item_sales_provider.h"
#include "features/orders/providers/order_providers.h"
#include "features/tables/providers/floor_providers.h"
#include "features/tables/providers/table_session_provider.h"

#include <QPointer>
#include <QColor>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorvel {

class DishTileList;
struct BusinessSettings;
struct FavouriteToggle;
struct RiskQuestion;
struct TakeoutResult;
struct DraftMoveQuestion;

// A line of the draft in the summary, kept by the line's id (equal dishes with other choices or
// notes are separate lines, so the name never tells them apart).
struct OrderLineRow {
  QString id;
  QString name;
  QString quantity;
  double price = 0;
  QStringList options;
  QString note;
  QColor color;
  bool stripe = false;
  bool operator==(const OrderLineRow&) const = default;
};

// An order already sent on the table's open visit, kept by its id.
struct VisitOrderRow {
  QString id;
  QString header;
  double total = 0;
  QString lines;
  QString note;
  QString voidSummary;
  bool voided = false;
  OrderModel order;
  bool operator==(const VisitOrderRow&) const = default;
};

// Takeout or a table in the selector, kept by the table's id.
struct TableChoiceRow {
  QString id;
  QString name;
  QString status;
  QColor color;
  bool takeout = false;
  bool current = false;
  bool operator==(const TableChoiceRow&) const = default;
};

// The ordering screen's fixed words.
struct OrderingScreenTexts {
  Q_GADGET
  QML_VALUE_TYPE(orderingScreenTexts)
  Q_PROPERTY(QString choices MEMBER choices)
  Q_PROPERTY(QString currentOrder MEMBER currentOrder)
  Q_PROPERTY(QString clear MEMBER clear)
  Q_PROPERTY(QString clearTitle MEMBER clearTitle)
  Q_PROPERTY(QString clearConfirm MEMBER clearConfirm)
  Q_PROPERTY(QString removeItem MEMBER removeItem)
  Q_PROPERTY(QString noteLabel MEMBER noteLabel)
  Q_PROPERTY(QString noteHint MEMBER noteHint)
  Q_PROPERTY(QString visitHeading MEMBER visitHeading)
  Q_PROPERTY(QString visitError MEMBER visitError)
  Q_PROPERTY(QString subtotal MEMBER subtotal)
  Q_PROPERTY(QString taxLater MEMBER taxLater)
  Q_PROPERTY(QString confirm MEMBER confirm)
  Q_PROPERTY(QString minus MEMBER minus)
  Q_PROPERTY(QString plus MEMBER plus)

 public:
  QString choices = QStringLiteral("Choices");
  QString currentOrder = QStringLiteral("Current Order");
  QString clear = QStringLiteral("Clear");
  QString clearTitle = QStringLiteral("Clear the order?");
  QString clearConfirm = QStringLiteral("Clear Order");
  QString removeItem = QStringLiteral("Remove item");
  QString noteLabel = QStringLiteral("Note for the whole order");
  QString noteHint = QStringLiteral("e.g. no onions for the whole table");
  QString visitHeading = QStringLiteral("Orders on this table");
  QString visitError = QStringLiteral("Couldn't load this table's orders");
  QString subtotal = QStringLiteral("Subtotal");
  QString taxLater = QStringLiteral("Tax added at checkout");
  QString confirm = QStringLiteral("Confirm Order");
  QString minus = QStringLiteral("\u2212");
  QString plus = QStringLiteral("+");
};

class OrderingScreenModel : public quorvel::ScreenModel {
  Q_OBJECT
  QML_ELEMENT
  // The whole screen: the tables and the open visits.
  Q_PROPERTY(quorvel::AsyncFact* tablesFact READ tablesFact CONSTANT)
  Q_PROPERTY(QString tablesErrorTitle READ tablesErrorTitle CONSTANT)
  Q_PROPERTY(quorvel::AsyncFact* menuFact READ menuFact CONSTANT)
  Q_PROPERTY(QString menuErrorTitle READ menuErrorTitle CONSTANT)
  Q_PROPERTY(QString searchHint READ searchHint CONSTANT)
  Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY menuChanged)
  Q_PROPERTY(int body READ body NOTIFY menuChanged)
  Q_PROPERTY(QString promptTitle READ promptTitle NOTIFY menuChanged)
  Q_PROPERTY(QString promptMessage READ promptMessage NOTIFY menuChanged)
  Q_PROPERTY(QString promptAction READ promptAction NOTIFY menuChanged)
  Q_PROPERTY(QString categoriesWarning READ categoriesWarning NOTIFY menuChanged)
  // Roles: key, label, kind, color, fill, textColor, selected.
  Q_PROPERTY(quorvel::RowListModel* chips READ chips CONSTANT)
  Q_PROPERTY(quorvel::DishTileList* dishes READ dishes CONSTANT)
  // The table selector.
  Q_PROPERTY(bool selectorOpen READ selectorOpen NOTIFY summaryChanged)
  Q_PROPERTY(int headerKind READ headerKind NOTIFY summaryChanged)
  Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY summaryChanged)
  Q_PROPERTY(QString headerStatus READ headerStatus NOTIFY summaryChanged)
  Q_PROPERTY(QColor headerColor READ headerColor NOTIFY summaryChanged)
  // Roles: tableId, name, status, statusColor, takeout, current.
  Q_PROPERTY(quorvel::RowListModel* tableChoices READ tableChoices CONSTANT)
  // The summary.
  Q_PROPERTY(QString countLine READ countLine NOTIFY summaryChanged)
  Q_PROPERTY(QString visitLine READ visitLine NOTIFY summaryChanged)
  Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY summaryChanged)
  // Roles: lineId, name, quantity, price, options, note, categoryColor, stripe.
  Q_PROPERTY(quorvel::RowListModel* lines READ lines CONSTANT)
  Q_PROPERTY(bool showsNote READ showsNote NOTIFY summaryChanged)
  Q_PROPERTY(QString noteText READ noteText NOTIFY noteReplaced)
  // "An order note can be at most 500 characters." while it is longer; sending waits for it.
  Q_PROPERTY(QString noteError READ noteError NOTIFY noteErrorChanged)
  Q_PROPERTY(quorvel::AsyncFact* visitOrdersFact READ visitOrdersFact CONSTANT)
  // Roles: orderId, header, total, lines, note, voidSummary, voided, order.
  Q_PROPERTY(quorvel::RowListModel* visitOrders READ visitOrders CONSTANT)
  Q_PROPERTY(double subtotal READ subtotal NOTIFY summaryChanged)
  Q_PROPERTY(bool canClear READ canClear NOTIFY summaryChanged)
  Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY summaryChanged)
  Q_PROPERTY(bool sending READ sending NOTIFY summaryChanged)
  Q_PROPERTY(QString clearMessage READ clearMessage NOTIFY summaryChanged)
  // The fixed words of the screen, by role.
  Q_PROPERTY(quorvel::OrderingScreenTexts texts READ texts CONSTANT)
  // The QML file of the dialog asking a takeout order's details: takeout's, so the screen above
  // both hands it in.
  Q_PROPERTY(QUrl takeoutDialog READ takeoutDialog WRITE setTakeoutDialog NOTIFY takeoutDialogChanged)

 public:
  enum Body { AddTableBody, ChooseTableBody, EmptyMenuBody, GridBody, NoFavouritesBody, NoResultsBody };
  Q_ENUM(Body)
  enum HeaderKind { NoTableHeader, TakeoutHeader, TableHeader };
  Q_ENUM(HeaderKind)

  explicit OrderingScreenModel(QObject* parent = nullptr);
  ~OrderingScreenModel() override;

  // Seams: each has the real step unless a test gives its own.
  using AskDishChoices =
      std::function<QCoro::Task<std::optional<DishChoicesResult>>(MenuItemModel, std::optional<MenuCategoryModel>)>;
  using AskTakeout = std::function<QCoro::Task<std::optional<TakeoutResult>>(BusinessSettings)>;
  using AskMove = std::function<QCoro::Task<bool>(DraftMoveQuestion)>;
  using AskRisk = std::function<QCoro::Task<bool>(RiskQuestion)>;
  using PrepareFavourite = std::function<QCoro::Task<std::optional<FavouriteToggle>>(std::string)>;
  using Navigate = std::function<void(QString)>;
  void setAskDishChoices(AskDishChoices ask) { askChoices_ = std::move(ask); }
  void setAskTakeout(AskTakeout ask) { askTakeout_ = std::move(ask); }
  void setAskMove(AskMove ask) { askMove_ = std::move(ask); }
  void setAskRisk(AskRisk ask) { askRisk_ = std::move(ask); }
  void setPrepareFavourite(PrepareFavourite prepare) { prepareFavourite_ = std::move(prepare); }
  void setNavigator(Navigate go) { go_ = std::move(go); }
  QUrl takeoutDialog() const { return takeoutDialog_; }
  void setTakeoutDialog(const QUrl& dialog);

  AsyncFact* tablesFact() { return &tablesFact_; }
  static QString tablesErrorTitle() { return QStringLiteral("Couldn't load the tables"); }
  AsyncFact* menuFact() { return &menuFact_; }
  static QString menuErrorTitle() { return QStringLiteral("Couldn't load the menu"); }
  static QString searchHint() { return QStringLiteral("Search menu items..."); }
  QString searchQuery() const { return query_; }
  void setSearchQuery(const QString& query);
  int body() const { return int(body_); }
  QString promptTitle() const;
  QString promptMessage() const;
  QString promptAction() const;
  QString categoriesWarning() const;
  RowList<MenuChip>* chips() const { return chips_.get(); }
  DishTileList* dishes() const { return dishes_; }
  const std::vector<MenuChip>& chipList() const { return chips_->rows(); }

  bool selectorOpen() const { return selectorOpen_; }
  int headerKind() const;
  QString headerTitle() const;
  QString headerStatus() const;
  QColor headerColor() const;
  RowList<TableChoiceRow>* tableChoices() const { return tableChoices_.get(); }

  QString countLine() const;
  QString visitLine() const;
  QString emptyMessage() const;
  RowList<OrderLineRow>* lines() const { return lines_.get(); }
  bool showsNote() const { return !draft_.items.empty(); }
  QString noteText() const { return noteText_; }
  QString noteError() const;
  AsyncFact* visitOrdersFact() { return &visitOrdersFact_; }
  RowList<VisitOrderRow>* visitOrders() const { return visitOrders_.get(); }
  double subtotal() const { return draft_.total(); }
  bool canClear() const { return !draft_.items.empty() && !sending_; }
  bool canConfirm() const;
  bool sending() const { return sending_; }
  QString clearMessage() const;
  static OrderingScreenTexts texts() { return {}; }

  Q_INVOKABLE static bool wideAt(double width) { return width >= kWideLayoutWidth; }
  // The chip's colour for a category name, the same on chips, tiles and the draft's lines.
  Q_INVOKABLE QColor categoryStyleFor(const QString& name) const;
  Q_INVOKABLE void tapChip(const QString& key);
  Q_INVOKABLE void tapDish(const QString& dishId);
  Q_INVOKABLE void holdDish(const QString& dishId);
  Q_INVOKABLE void toggleSelector();
  Q_INVOKABLE void selectTable(const QString& tableId);
  Q_INVOKABLE void increase(const QString& lineId);
  Q_INVOKABLE void decrease(const QString& lineId);
  Q_INVOKABLE void removeLine(const QString& lineId);
  Q_INVOKABLE void editNote(const QString& text);
  Q_INVOKABLE void clearOrder();
  Q_INVOKABLE void confirmOrder();
  Q_INVOKABLE void promptPressed();
  Q_INVOKABLE void retryTables();
  Q_INVOKABLE void retryMenu();
  Q_INVOKABLE void retryVisitOrders();

 Q_SIGNALS:
  void menuChanged();
  void takeoutDialogChanged();
  void summaryChanged();
  void noteReplaced();
  void noteErrorChanged();

 private:
  struct Menu;
  void rebuild();
  // A change to an input decides again; a container's first states are taken together by `started_`.
  void changed(const void* previous) {
    if (previous) rebuild();
  }
  void start(ProviderContainer& container);
  void refilter();
  void rebuildSummary();
  std::vector<TableChoiceRow> tableChoiceRows() const;
  std::vector<OrderLineRow> lineRows() const;
  const MenuItemModel* dishById(const std::string& id) const;
  std::optional<MenuCategoryModel> categoryOf(const MenuItemModel& dish) const;
  std::string categoryNameOf(const MenuItemModel& dish) const;
  OrderFlowNotifier* flow() const;
  AskDishChoices choicesAsker();
  AskTakeout takeoutAsker();
  AskMove moveAsker();
  AskRisk riskAsker();
  PrepareFavourite favouritePreparer();
  static std::function<QCoro::Task<void>()> prepareWork(PrepareFavourite prepare, std::string dishId,
                                                        std::shared_ptr<std::optional<FavouriteToggle>> out);
  static std::function<QCoro::Task<void>()> sendWorkOf(QPointer<OrderingScreenModel> self, ProviderContainer* container,
                                                       std::shared_ptr<OrderFlowNotifier> orders, TableModel table,
                                                       QPointer<QQuickItem> root);
  static QCoro::Task<void> runDishTap(QPointer<OrderingScreenModel> self, MenuItemModel dish,
                                      std::optional<MenuCategoryModel> category, std::string categoryName);
  static QCoro::Task<void> runFavourite(QPointer<OrderingScreenModel> self, MenuItemModel dish);
  static QCoro::Task<void> runSelect(QPointer<OrderingScreenModel> self, std::string tableId);
  static QCoro::Task<void> runConfirm(QPointer<OrderingScreenModel> self, std::optional<TableModel> table);
  static QCoro::Task<void> sendWork(QPointer<OrderingScreenModel> self, ProviderContainer* container,
                                    std::shared_ptr<OrderFlowNotifier> notifier, TableModel table,
                                    QPointer<QQuickItem> root);

  // View state.
  QString query_;
  std::string chosenKey_ = std::string(chip_keys::all);
  std::string effectiveKey_ = std::string(chip_keys::all);
  std::vector<std::string> popularSnapshot_;
  bool sending_ = false;
  bool selectorOpen_ = false;
  bool opened_ = false;
  QString noteText_;

  // What was read.
  OrderModel draft_;
  std::vector<TableModel> tables_;
  std::optional<TableModel> draftTable_;
  std::optional<TableSessionModel> visit_;
  std::map<std::string, TableSessionModel> openByTable_;
  AsyncValue<std::set<std::string>> reserved_ = AsyncValue<std::set<std::string>>::loading();
  CategoryColours colours_ = CategoryColours::loading();
  std::unique_ptr<Menu> menu_;
  MenuBody body_ = MenuBody::chooseTable;
  std::unique_ptr<RowList<MenuChip>> chips_;
  bool chipsStale_ = true;  // the menu, colours or popular flag were read again since the chips were built
  std::string chipsKey_;    // the chip in effect when they were built
  std::unique_ptr<RowList<TableChoiceRow>> tableChoices_;
  std::unique_ptr<RowList<OrderLineRow>> lines_;
  std::unique_ptr<RowList<VisitOrderRow>> visitOrders_;

  AsyncFact tablesFact_;
  AsyncFact menuFact_;
  AsyncFact visitOrdersFact_;
  DishTileList* dishes_;

  AskDishChoices askChoices_;
  AskTakeout askTakeout_;
  QUrl takeoutDialog_;
  AskMove askMove_;
  AskRisk askRisk_;
  PrepareFavourite prepareFavourite_;
  Navigate go_;

  // The inputs, all read together by rebuild().
  WatchedOf<decltype(currentOrderProvider)> draftIn_{*this, currentOrderProvider, [this](const void* p) { changed(p); }};
  WatchedOf<decltype(tableProvider)> tablesIn_{*this, tableProvider, [this](const void* p) { changed(p); }};
  WatchedOf<decltype(tableSessionProvider)> visitsIn_{*this, tableSessionProvider, [this](const void* p) { changed(p); }};
  WatchedOf<decltype(reservedTablesProvider)> reservedIn_{*this, reservedTablesProvider, [this](const void* p) { changed(p); }};
  WatchedOf<decltype(availableMenuItemsProvider)> availableIn_{*this, availableMenuItemsProvider,
                                                               [this](const void* p) { changed(p); }};
  WatchedOf<decltype(menuProvider)> menuIn_{*this, menuProvider, [this](const void* p) { changed(p); }};
  WatchedOf<decltype(menuCategoriesProvider)> categoriesIn_{*this, menuCategoriesProvider,
                                                            [this](const void* p) { changed(p); }};
  WatchedOf<decltype(categoryColorsProvider)> coloursIn_{*this, categoryColorsProvider, [this](const void* p) { changed(p); }};
  WatchedOf<decltype(staffFavouriteIdsProvider)> favouritesIn_{*this, staffFavouriteIdsProvider,
                                                               [this](const void* p) { changed(p); }};
  WatchedOf<decltype(popularItemIdsProvider)> popularIn_{*this, popularItemIdsProvider, [this](const void* p) { changed(p); }};
  // The visit's orders, while the draft's table has a visit open: picked by rebuildSummary, which
  // reads them at once, so only later states call it again.
  WatchedKeyed<decltype(ordersBySessionProvider(std::string()))> visitOrdersIn_{*this, [this](const void* previous) {
    if (previous) rebuildSummary();
  }};
  ContainerBound started_{*this, [this](ProviderContainer& container) { start(container); }};
};

}  // namespace quorvel
