#pragma once

// Setting up a restaurant through the window, as its owner would after openTheRestaurant: the
// floor plan, a dish with a choice, the tax and an imported menu. Each step starts and ends on
// the dashboard, names what it is doing for failures and saves a screenshot at each point that
// matters.

#include <QString>
#include <QStringList>

#include <vector>

namespace quorvel::e2e {

class TillProcess;

// Through the Tables page's Edit Layout: a room named `room` with one table per name, each with
// `seats` seats and square, placed where the plan has room; saved with Done. `firstRoom`: the
// restaurant has no room yet (the page offers "Add Room" on its empty card).
void addRoomWithTables(TillProcess& till, const QString& room, const QStringList& tables, int seats = 4,
                       bool firstRoom = true);

struct ChoiceAnswer {
  QString name;
  QString charge;  // typed as is ("1.00"); empty for no extra charge
};

struct DishWithChoice {
  // A new restaurant starts with a few categories ("Main", "Side", "Drink", ...).
  QString category = QStringLiteral("Main");
  bool newCategory = false;  // true: made in the dish editor; else picked from its list
  QString name = QStringLiteral("Fish Pie");
  QString price = QStringLiteral("12.50");
  QString choice = QStringLiteral("Side");  // empty: a dish without a choice
  bool mustAsk = true;
  std::vector<ChoiceAnswer> answers{{QStringLiteral("Chips"), {}}, {QStringLiteral("Salad"), QStringLiteral("1.00")}};
};

// Through the Menu page's dish editor: the dish, its category and a new "Just one" choice made
// in it; checks the dish is listed with its price.
void addDishWithChoice(TillProcess& till, const DishWithChoice& dish = {});

// Settings, Business, the Business & Tax editor: the tax rate typed as a percentage ("20");
// checks the account card's summary shows it.
void setTax(TillProcess& till, const QString& percent);

// One dish of an import's review corrected before it is kept: found by the name the reading
// gave it; an empty field is left as read.
struct ImportCorrection {
  QString readName;
  QString readPrice;  // as the review shows it ("\u00A315.00")
  QString name;
  QString price;      // typed ("15.50")
};

// The five-dish printed menu the stories import, written into `tillFolder` (where the till's file
// dialog opens); its path, empty when it could not be written.
QString writeHarbourMenuPdf(const QString& tillFolder);

// The Menu page's Import Menu with the PDF at `pdfPath` chosen in the file dialog, which opens
// in the till's own folder (keep the file there); on the review the dish is corrected and kept,
// then imported; checks the toast says `imported` and the corrected dish is on the menu.
void importMenuPdf(TillProcess& till, const QString& pdfPath, const ImportCorrection& correction,
                   const QString& imported);

}  // namespace quorvel::e2e
