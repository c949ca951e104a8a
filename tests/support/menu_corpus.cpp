/*
 * Makes up restaurant menus from a CorpusLayout, prints them as a PDF, a scan or a phone photo,
 * and scores how well a MenuImportDraft matches what was printed. sectionsOf turns a layout into
 * sections of dishes, and both the drawing and the expected answers come from it, so the printed
 * page and the truth list agree. placesOf shares the sections out over the columns of the pages
 * using sectionHeight, and drawPage paints one page in points for pdfOf and corpusScan alike.
 * Photos start from a scan and are degraded from there. Apart from two constant lists built once,
 * nothing is kept between calls, so the same layout gives the same dishes each time.
 */
#include "menu_corpus.h"

#include "features/menu/models/imported_price.h"
#include "features/menu_import/models/menu_import_draft.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <functional>

namespace quorvel::testing {

namespace {

// In points, as all page geometry here is: 72 to the inch, so half an inch on each side.
constexpr double kMargin = 36;

// The heading is repeated in each dish, because corpusDishes later flattens the sections and the
// scorer still needs to know where a dish was printed.
struct Section {
  std::string heading;
  std::vector<CorpusDish> dishes;
  bool sized = false;  // two sizes a dish
};

// Descriptions are matched to dishes by position, and a list shorter than the dishes leaves the
// rest without one. Prices are in hundredths, and the 0 for largePence means the dish has a single
// size.
Section section(std::string heading, std::vector<std::pair<std::string, std::int64_t>> dishes,
                std::vector<std::string> descriptions = {}) {
  Section out{heading, {}, false};
  for (std::size_t at = 0; at < dishes.size(); ++at)
    out.dishes.push_back({heading, dishes[at].first, dishes[at].second, 0,
                          at < descriptions.size() ? descriptions[at] : std::string()});
  return out;
}

// Each tuple is name, small price, large price. The small price goes into pence, which is the one
// the scorer compares with an item's base price.
Section sizedSection(std::string heading, std::vector<std::tuple<std::string, std::int64_t, std::int64_t>> dishes) {
  Section out{heading, {}, true};
  for (const auto& [name, small, large] : dishes) out.dishes.push_back({heading, name, small, large, {}});
  return out;
}

std::vector<Section> sectionsOf(const CorpusLayout& layout) {
  std::vector<Section> all{
      section("Starters",
              {{"Tomato Soup", 450}, {"Prawn Cocktail", 725}, {"Garlic Mushrooms", 595}, {"Chicken Wings", 600},
               {"Smoked Salmon", 850}},
              {"Basil oil and crusty bread", "Marie rose sauce, little gem", "On toasted sourdough", "",
               "Capers, lemon and rye"}),
      section("Mains",
              {{"Fish and Chips", 1600}, {"Steak and Ale Pie", 1650}, {"Lamb Shank", 1900}, {"Chicken Curry", 1300},
               {"Mushroom Risotto", 1225}},
              {"Beer batter, mushy peas", "Mash and greens", "Rosemary jus and mash", "Basmati rice and naan",
               "Parmesan and truffle oil"}),
      section("Burgers",
              {{"Classic Burger", 1195}, {"Cheese Burger", 1295}, {"Bacon Burger", 1395}, {"Veggie Burger", 1100},
               {"Fish Burger", 1225}},
              {"Lettuce, tomato and pickles", "Aged cheddar", "Smoked streaky bacon", "Spiced bean patty", ""}),
      section("Sides", {{"Chips", 350}, {"Onion Rings", 395}, {"Side Salad", 375}, {"Garlic Bread", 400}, {"Coleslaw", 250}}),
      section("Desserts",
              {{"Sticky Toffee Pudding", 695}, {"Chocolate Brownie", 650}, {"Apple Crumble", 675}, {"Cheesecake", 625},
               {"Lemon Tart", 700}},
              {"Toffee sauce and cream", "Vanilla ice cream", "Custard", "Berry compote", ""}),
      section("Drinks", {{"Orange Juice", 320}, {"Sparkling Water", 250}, {"Lemonade", 295}, {"Iced Tea", 325}, {"Ginger Beer", 300}}),
  };
  if (layout.accents)
    all[4] = section("Spécialités",
                     {{"Pâté de campagne", 795}, {"Crème brûlée", 650}, {"Salade niçoise", 1150}, {"Crêpe Suzette", 725},
                      {"Soupe à l'oignon", 600}},
                     {"Cornichons et pain grillé", "Vanille de Madagascar", "Thon, olives et œuf", "Beurre à l'orange", ""});
  // Whether the sizes are printed as columns or with a slash makes no difference to the dishes, so
  // both get the same two sized sections.
  if (layout.sizes != CorpusSizes::none) {
    all[2] = sizedSection("Pizzas", {{"Margherita", 900, 1300}, {"Pepperoni", 1100, 1500}, {"Four Cheese", 1150, 1550},
                                     {"Vegetarian", 1050, 1450}, {"Hawaiian", 1100, 1500}});
    all[5] = sizedSection("Coffee", {{"Latte", 320, 390}, {"Cappuccino", 320, 390}, {"Flat White", 330, 400},
                                     {"Mocha", 350, 420}, {"Hot Chocolate", 340, 410}});
  }
  // Runs after the sizes step and writes the same position, so a layout with both set gets these
  // drinks and not the coffees. The measure is part of the dish's name ("Orange Juice 250ml") and
  // is also kept on its own, so that drawPage can cut it off the name and print it further along
  // the line.
  if (layout.measures) {
    Section drinks{"Drinks", {}, false};
    for (const auto& [name, measure, pence] : std::vector<std::tuple<std::string, std::string, std::int64_t>>{
             {"Orange Juice", "250ml", 320}, {"Sparkling Water", "0.5l", 250}, {"Lemonade", "330ml", 295},
             {"Stout", "1 pint", 575}, {"Amaretto", "4 cl", 450}})
      drinks.dishes.push_back({"Drinks", name + " " + measure, pence, 0, {}, measure});
    all[5] = drinks;
  }
  // One name for each of the five Mains. The loop is bounded by the dishes, so adding a main
  // without adding a name here would read past the end of the array.
  if (layout.longNames) {
    const char* names[] = {"Slow Roasted Pork Belly with Apple Sauce", "Pan Fried Sea Bass with Crushed Potatoes",
                           "Braised Ox Cheek with Horseradish Mash", "Wild Mushroom and Spinach Wellington",
                           "Chargrilled Chicken with Peppercorn Sauce"};
    for (std::size_t at = 0; at < all[1].dishes.size(); ++at) all[1].dishes[at].name = names[at];
  }
  // Calzone comes in the large size only: its one price sits in pence with largePence 0, and the
  // flag tells drawPage to print it in the large column. The check on sized keeps it out of the
  // Burgers when the layout has no sizes.
  if (layout.sharedSizeHeading && all[2].sized) all[2].dishes.push_back({"Pizzas", "Calzone", 1400, 0, {}, {}, true});
  if (layout.pages > 1) {
    all.push_back(section("Wines", {{"House Red", 2200}, {"House White", 2200}, {"Prosecco", 2900}, {"Rioja", 2700},
                                    {"Sauvignon Blanc", 2600}}));
    all.push_back(section("Beers", {{"Pale Ale", 550}, {"Lager", 500}, {"Stout", 575}, {"Cider", 525}, {"Alcohol Free Beer", 450}}));
  }
  if (!layout.descriptions)
    for (auto& s : all)
      for (auto& dish : s.dishes) dish.description.clear();
  // Currencies without pennies price the same dishes in their own amounts.
  const std::int64_t times = layout.form == CorpusPriceForm::forint || layout.form == CorpusPriceForm::kronor ? 300
                             : layout.form == CorpusPriceForm::yen                                            ? 200
                                                                                                              : 1;
  // Done last so that replaced and appended sections are scaled too. Tomato Soup at 450 becomes
  // 135000 for forint, printed as "1 350 Ft", and 90000 for yen, printed as "¥900". Both factors
  // are multiples of 100, so no amount has hundredths left for grouped to drop.
  for (auto& s : all)
    for (auto& dish : s.dishes) {
      dish.pence *= times;
      dish.largePence *= times;
    }
  return all;
}

// "1 350", "1,350", "1.350": whole amounts with their thousands grouped.
QString grouped(std::int64_t pence, const QString& mark) {
  // The division drops any hundredths, so this suits only amounts that are whole units.
  const std::int64_t units = pence / 100;
  if (units < 1000) return QString::number(units);
  // The last three digits are padded with zeros, so 2005 gives "2 005" and not "2 5". Only one
  // mark is placed, which is enough below a million.
  return QString::number(units / 1000) + mark + QStringLiteral("%1").arg(units % 1000, 3, 10, QLatin1Char('0'));
}

// The hundredths are padded to two digits: 1205 gives "12.05".
QString money(std::int64_t pence) {
  return QString::number(pence / 100) + "." + QStringLiteral("%1").arg(pence % 100, 2, 10, QLatin1Char('0'));
}

// "6" for whole pounds, else "6.50".
QString shortMoney(std::int64_t pence) { return pence % 100 == 0 ? QString::number(pence / 100) : money(pence); }

// The index is the dish's running number on its page. The forms that imitate an inconsistent menu
// use it to decide which prices carry a currency sign, so the choice is the same on each run.
QString priceText(const CorpusLayout& layout, std::int64_t pence, int index) {
  switch (layout.form) {
    case CorpusPriceForm::comma:
      return money(pence).replace('.', ',');
    case CorpusPriceForm::pound:
      return QStringLiteral("\u00A3") + money(pence);
    case CorpusPriceForm::euroAfter:
      return money(pence) + QStringLiteral(" \u20AC");
    // 1600 prints as "16". 725 at index 1 prints as "7.25", while 595 at index 2 prints as
    // "£5.95".
    case CorpusPriceForm::mixed:
      if (pence % 100 == 0) return QString::number(pence / 100);
      return index % 3 == 2 ? QStringLiteral("\u00A3") + money(pence) : money(pence);
    // 1600 prints as "16.-", and 725 at index 1 as "CHF 7.25".
    case CorpusPriceForm::roundDash:
      if (pence % 100 == 0) return QString::number(pence / 100) + ".-";
      return index % 3 == 1 ? QStringLiteral("CHF ") + money(pence) : money(pence);
    case CorpusPriceForm::forint:
      return grouped(pence, " ") + " Ft";
    case CorpusPriceForm::yen:
      return QStringLiteral("\u00A5") + grouped(pence, ",");
    case CorpusPriceForm::kronor:
      return grouped(pence, ".") + " kr";
    // Leaves the switch for the plain amount below it.
    case CorpusPriceForm::dot:
      break;
  }
  return money(pence);
}

// Sized in pixels, not points, because callers set up the painter so that one unit is one point. A
// point size would be scaled again by the device's own resolution. The size is rounded to a whole
// number, so 7.65 becomes 8.
QFont font(double size, bool bold = false, bool italic = false) {
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(int(std::lround(size)));
  f.setBold(bold);
  f.setItalic(italic);
  return f;
}

// A4 to the fraction of a point (210 x 297 mm), so a scan has the pixels a scanner gives for A4
// (1240 wide at 150 dpi, 2480 at 300), not one fewer from a page rounded down to whole points.
constexpr double kA4Short = 210 / 25.4 * 72, kA4Long = 297 / 25.4 * 72;
double pageWidth(const CorpusLayout& layout) { return layout.landscape ? kA4Long : kA4Short; }
double pageHeight(const CorpusLayout& layout) { return layout.landscape ? kA4Short : kA4Long; }

constexpr const char* kTitle = "The Harbour Kitchen";
constexpr const char* kSubtitle = "Seasonal cooking by the sea, open every day from noon until late";
constexpr const char* kFooter =
    "Please tell a member of staff about any allergies before you order. A discretionary service charge of 12.5% is "
    "added to tables of six or more.";

// Heights in points of what a section prints, so sections can be shared out over columns.
struct Metrics {
  // dish and description are line heights, afterDish and afterSection the blank space that
  // follows. sectionHeight adds these up and drawPage steps down the page by them.
  double heading, sizeHeader, dish, description, afterDish, afterSection;
};

Metrics metricsOf(const CorpusLayout& layout) {
  const double body = layout.bodySize;
  return {body * 2.2, body * 1.3, body * 1.45, body * 1.15, body * 0.35, body * 1.0};
}

double pageWidth(const CorpusLayout& layout);

// The gutters lie only between columns, so there is one fewer than there are columns. On upright
// A4 with two columns and a gutter of 36 this gives (595.28 - 72 - 36) / 2, about 243.6 points.
double columnWidthOf(const CorpusLayout& layout) {
  return (pageWidth(layout) - 2 * kMargin - (layout.columns - 1) * layout.gutter) / layout.columns;
}

// Where a name too long for its column breaks: the words of its first line, or all of them.
QString firstLineOf(const CorpusLayout& layout, const QString& name) {
  const QFontMetricsF metrics(font(layout.bodySize));
  // Six body sizes are held back at the right for the price.
  const double room = columnWidthOf(layout) - layout.bodySize * 6;
  if (metrics.horizontalAdvance(name) <= room) return name;
  QString line;
  for (const QString& word : name.split(' ')) {
    const QString longer = line.isEmpty() ? word : line + " " + word;
    // The first word is taken even when it is too wide by itself, so the line is never empty for a
    // name that has words. Words are joined with single spaces, which makes the result a prefix of
    // the name. drawPage depends on that when it cuts the rest off.
    if (!line.isEmpty() && metrics.horizontalAdvance(longer) > room) break;
    line = longer;
  }
  return line;
}

// Has to add up the same steps that drawPage takes down the page. A change to the spacing in one
// needs the same change in the other, or columns fill unevenly and corpusFitsItsPages answers for
// a page that isn't the one drawn.
double sectionHeight(const CorpusLayout& layout, const Section& s) {
  const Metrics m = metricsOf(layout);
  // Size labels take a row of their own only in column form, and not when they share the heading's
  // line.
  const bool sizeRow = s.sized && layout.sizes == CorpusSizes::columns && !layout.sharedSizeHeading;
  double height = m.heading + (sizeRow ? m.sizeHeader : 0) + m.afterSection;
  for (const auto& dish : s.dishes) {
    height += m.dish + m.afterDish + (dish.description.empty() ? 0 : m.description);
    const QString name = QString::fromStdString(dish.name);
    // A name that breaks costs one extra line, the same 1.2 body sizes that drawPage moves down
    // for it.
    if (firstLineOf(layout, name) != name) height += layout.bodySize * 1.2;
  }
  return height;
}

// Sections in order over the pages' columns, a column closed once it holds its share.
std::vector<std::vector<int>> placesOf(const CorpusLayout& layout, const std::vector<Section>& all) {
  // Slots run through the columns of page 0, then those of page 1 and so on; each holds indexes
  // into all.
  const int places = layout.pages * layout.columns;
  double total = 0;
  for (const auto& s : all) total += sectionHeight(layout, s);
  std::vector<std::vector<int>> out(static_cast<std::size_t>(places));
  std::size_t slot = 0;
  double filled = 0;
  for (std::size_t at = 0; at < all.size(); ++at) {
    const double height = sectionHeight(layout, all[at]);
    const std::size_t left = all.size() - at;
    // Moves on when more than half of the next section would lie past the slot's share of the
    // total, counted from the start. With a total of 600 over two slots the first share is 300: at
    // 250 filled, a section of 120 moves on (250 + 60 > 300), while one of 80 stays (290). It also
    // moves on when the sections left are no more than the slots after this one, so that those
    // slots get one each. An empty slot is never skipped and the last takes whatever remains.
    if (!out[slot].empty() && slot + 1 < out.size() &&
        (filled + height / 2 > total * double(slot + 1) / places || left <= out.size() - slot - 1)) {
      ++slot;
    }
    out[slot].push_back(int(at));
    filled += height;
  }
  return out;
}

// Only the first page carries the title. Its body starts at 82 points, or at 100 with a subtitle;
// later pages start at the margin.
double bodyTop(const CorpusLayout& layout, int page) {
  if (page > 0) return kMargin;
  return kMargin + 34 + (layout.subtitle ? 18 : 0) + 12;
}

double bodyBottom(const CorpusLayout& layout) { return pageHeight(layout) - kMargin - (layout.footer ? 16 : 0); }

// Paints one page, counted from 0, in points; the caller sets the scale. Sections and places are
// worked out afresh on each call and depend only on the layout, so pages can be drawn separately
// and still divide the menu in the same way.
void drawPage(QPainter& painter, const CorpusLayout& layout, int page) {
  const double width = pageWidth(layout), height = pageHeight(layout);
  painter.fillRect(QRectF(0, 0, width, height), Qt::white);
  painter.setPen(Qt::black);
  const auto all = sectionsOf(layout);
  const auto places = placesOf(layout, all);
  const Metrics m = metricsOf(layout);
  const double body = layout.bodySize;

  if (page == 0) {
    painter.setFont(font(24, true));
    painter.drawText(QRectF(0, kMargin, width, 30), Qt::AlignHCenter | Qt::AlignTop, kTitle);
    if (layout.subtitle) {
      painter.setFont(font(11, false, true));
      painter.drawText(QRectF(0, kMargin + 34, width, 16), Qt::AlignHCenter | Qt::AlignTop, kSubtitle);
    }
  }
  const double top = bodyTop(layout, page);
  if (layout.footer) {
    painter.setFont(font(8));
    painter.drawText(QRectF(kMargin, height - kMargin - 10, width - 2 * kMargin, 12), Qt::AlignHCenter | Qt::AlignTop, kFooter);
  }

  const double columnWidth = columnWidthOf(layout);
  // Counts dishes across all columns of this page and starts again at 0 on the next.
  int index = 0;
  for (int column = 0; column < layout.columns; ++column) {
    const double x = kMargin + column * (columnWidth + layout.gutter);
    double y = top;
    // With two columns, page 1 begins at slot 2.
    for (int at : places[std::size_t(page * layout.columns + column)]) {
      const Section& s = all[std::size_t(at)];
      const QFont headingFont = font(body * 1.3, true);
      painter.setFont(headingFont);
      const QString heading = layout.upperHeadings ? QString::fromStdString(s.heading).toUpper() : QString::fromStdString(s.heading);
      // The white pen set for the dark band holds only for the heading. It goes back to black
      // straight after, or the dishes would be white on white.
      if (layout.darkBands) {
        painter.fillRect(QRectF(x, y - body * 0.3, columnWidth, m.heading * 0.85), QColor(38, 38, 38));
        painter.setPen(Qt::white);
      }
      if (layout.centredHeadings)
        painter.drawText(QRectF(x, y, columnWidth, m.heading), Qt::AlignHCenter | Qt::AlignTop, heading);
      else
        painter.drawText(QRectF(x + (layout.darkBands ? body * 0.5 : 0), y, columnWidth, m.heading), Qt::AlignLeft | Qt::AlignTop,
                         heading);
      painter.setPen(Qt::black);
      const double priceColumn = body * 4.2;  // from the edge, the small size's right edge
      const bool sizeTable = s.sized && layout.sizes == CorpusSizes::columns;
      // Nothing is added to y here, since the labels share the heading's line; sectionHeight
      // leaves the row out in the same case.
      if (sizeTable && layout.sharedSizeHeading) {
        // The labels on the heading's own line, level with its foot.
        const double labels = y + m.heading - m.sizeHeader * 1.6;
        painter.setFont(font(body * 0.85, false, true));
        painter.drawText(QRectF(x, labels, columnWidth - priceColumn, m.sizeHeader), Qt::AlignRight | Qt::AlignTop, "Small");
        painter.drawText(QRectF(x, labels, columnWidth, m.sizeHeader), Qt::AlignRight | Qt::AlignTop, "Large");
      }
      y += m.heading;
      if (sizeTable && !layout.sharedSizeHeading) {
        painter.setFont(font(body * 0.85, false, true));
        painter.drawText(QRectF(x, y, columnWidth - priceColumn, m.sizeHeader), Qt::AlignRight | Qt::AlignTop, "Small");
        painter.drawText(QRectF(x, y, columnWidth, m.sizeHeader), Qt::AlignRight | Qt::AlignTop, "Large");
        y += m.sizeHeader;
      }
      for (const auto& dish : s.dishes) {
        const QFont bodyFont = font(body);
        const QFontMetricsF metrics(bodyFont);
        painter.setFont(bodyFont);
        QString name = QString::fromStdString(dish.name);
        // Takes the measure and the space before it off the end: "Orange Juice 250ml" loses six
        // characters. The length is that of the QString, not of the UTF-8 bytes, because chop
        // counts in QString units. The measure is then printed at a fixed place across the column
        // so that measures line up.
        if (!dish.measure.empty()) {
          name.chop(int(QString::fromStdString(dish.measure).size()) + 1);
          painter.drawText(QPointF(x + columnWidth * 0.58, y + body), QString::fromStdString(dish.measure));
        }
        const QString firstLine = firstLineOf(layout, name);
        if (firstLine != name) {
          // The name's first line alone; the rest and the price on the line under it.
          painter.drawText(QPointF(x, y + body), firstLine);
          // The extra 1 skips the space at which the name was broken. What remains is printed as
          // one line and not broken again.
          name = name.mid(firstLine.size() + 1);
          y += body * 1.2;
        }
        // The index moves on here, before the large price is formatted. In a form that varies by
        // index, the two sizes of one dish can therefore be written differently.
        QString price = priceText(layout, dish.pence, index++);
        const double baseline = y + body;
        double nameLeft = x;
        // Replaces the price made above: Margherita prints as "9/13", Four Cheese as
        // "11.50/15.50".
        if (s.sized && layout.sizes == CorpusSizes::slash) price = shortMoney(dish.pence) + "/" + shortMoney(dish.largePence);
        // Both prices are right-aligned, each to its own edge. Calzone gets a dash under Small and
        // its price under Large. This case is tested first, so a size table ignores the layout's
        // price place.
        if (sizeTable) {
          const QString large = priceText(layout, dish.largeOnly ? dish.pence : dish.largePence, index);
          if (dish.largeOnly) price = QStringLiteral("\u2013");
          painter.drawText(QPointF(x + columnWidth - metrics.horizontalAdvance(large), baseline), large);
          painter.drawText(QPointF(x + columnWidth - priceColumn - metrics.horizontalAdvance(price), baseline), price);
          painter.drawText(QPointF(x, baseline), name);
        } else if (layout.place == CorpusPricePlace::beforeName) {
          painter.drawText(QPointF(x, baseline), price);
          nameLeft = x + body * 4.5;
          painter.drawText(QPointF(nameLeft, baseline), name);
        } else if (layout.place == CorpusPricePlace::afterName) {
          painter.drawText(QPointF(x, baseline), name + "  " + price);
        } else {
          const double priceWidth = metrics.horizontalAdvance(price);
          painter.drawText(QPointF(x, baseline), name);
          painter.drawText(QPointF(x + columnWidth - priceWidth, baseline), price);
          // Dots are added while one more still fits between the name and the price, with 4 points
          // clear at either end. If the two nearly meet, no dots are drawn.
          if (layout.leaders) {
            const double from = x + metrics.horizontalAdvance(name) + 4;
            const double to = x + columnWidth - priceWidth - 4;
            QString dots;
            while (metrics.horizontalAdvance(dots + ".") < to - from) dots += ".";
            painter.drawText(QPointF(from, baseline), dots);
          }
        }
        y += m.dish;
        if (!dish.description.empty()) {
          painter.setFont(font(body * 0.85, false, true));
          // Starts under the name, which is indented when the price comes before it.
          painter.drawText(QPointF(nameLeft, y + body * 0.8), QString::fromStdString(dish.description));
          y += m.description;
        }
        y += m.afterDish;
      }
      y += m.afterSection;
    }
    // y already includes the blank space after the last section, so that is taken off again to put
    // the line close under the last dish. With a single column only the kitchen line is printed,
    // as that column is both first and last.
    if (layout.freeLines) {
      // A line of the page's own under a column's last dish: the kitchen's hours under the
      // first column, the page's number in small print under the last.
      const double under = y - m.afterSection + body * 0.2;
      if (column == 0) {
        painter.setFont(font(body));
        painter.drawText(QPointF(x, under + body), "Kitchen open 12 till 22");
      } else if (column == layout.columns - 1) {
        painter.setFont(font(body * 0.8));
        // The total is at least 2, so a menu of one page still prints "Page 1 of 2".
        painter.drawText(QPointF(x, under + body),
                         QStringLiteral("Page %1 of %2").arg(page + 1).arg(std::max(layout.pages, 2)));
      }
    }
  }
}

// The inner block ends the painter and then the writer before the bytes are returned, because the
// PDF is completed only when painting ends.
QByteArray pdfOf(const CorpusLayout& layout) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QSizeF(pageWidth(layout), pageHeight(layout)), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // At 72 dots to the inch one painter unit is one point, which is what drawPage expects.
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int page = 0; page < layout.pages; ++page) {
      // The writer starts with a page already open, so a new one is asked for only between pages.
      if (page > 0) writer.newPage();
      drawPage(painter, layout, page);
    }
  }
  return bytes;
}

// Ignores case and spacing, so that a heading printed in capitals still matches: "  LAMB  Shank "
// becomes "lamb shank".
std::string folded(std::string text) {
  text = QString::fromStdString(text).toCaseFolded().simplified().toStdString();
  return text;
}

// Levenshtein distance: the fewest insertions, deletions and replacements that turn one string
// into the other. "prawn cocktai" and "prawn cocktail" are 1 apart. It compares UTF-8 bytes, so
// "é" read as "e" counts as 2.
std::size_t editDistance(const std::string& a, const std::string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // One row serves for the whole table. diagonal keeps the previous row's value one place to the
    // left, which has just been overwritten, and above saves the next one before it goes the same
    // way.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// A dish with one size passes at once. Otherwise some answer added to the base price must give the
// large price: Margherita at 9.00 with an answer of +4.00 gives 1300. An item without such an
// answer still passes if it carries any warning, since the reader of the draft is then told to
// look.
bool bothSizesRead(const CorpusDish& dish, const MenuImportItemDraft& item) {
  if (dish.largePence == 0) return true;
  for (const auto& choice : item.choices)
    for (const auto& answer : choice.answers)
      if (std::llround((item.basePrice + answer.priceDelta) * 100) == dish.largePence) return true;
  return !item.warnings.empty();
}

}  // namespace

const std::vector<CorpusLayout>& menuCorpusLayouts() {
  using P = CorpusPricePlace;
  using F = CorpusPriceForm;
  // Built on first use and kept for the rest of the program, so the returned reference stays
  // valid. Designated initializers must follow the order in which CorpusLayout declares its
  // fields. Fields not named keep their defaults.
  static const std::vector<CorpusLayout> all{
      {.name = "one_column", .columns = 1, .bodySize = 9},
      {.name = "two_columns_leaders", .columns = 2, .gutter = 36, .upperHeadings = true, .leaders = true, .form = F::mixed},
      {.name = "three_columns_48", .landscape = true, .columns = 3, .gutter = 48, .centredHeadings = true,
       .upperHeadings = true, .form = F::mixed, .descriptions = true},
      {.name = "three_columns_footer", .landscape = true, .columns = 3, .gutter = 48, .footer = true,
       .centredHeadings = true, .upperHeadings = true, .form = F::mixed, .descriptions = true},
      {.name = "three_columns_20", .landscape = true, .columns = 3, .gutter = 20, .centredHeadings = true,
       .upperHeadings = true, .form = F::mixed, .descriptions = true},
      {.name = "three_columns_20_footer", .landscape = true, .columns = 3, .gutter = 20, .subtitle = true, .footer = true,
       .centredHeadings = true, .upperHeadings = true, .form = F::mixed, .descriptions = true},
      {.name = "four_columns_12", .landscape = true, .columns = 4, .gutter = 12, .footer = true, .form = F::pound},
      {.name = "two_columns_after_name", .columns = 2, .gutter = 24, .subtitle = true, .place = P::afterName,
       .form = F::comma, .descriptions = true},
      {.name = "two_columns_before_name", .columns = 2, .gutter = 30, .centredHeadings = true, .place = P::beforeName,
       .descriptions = true},
      {.name = "two_sizes", .columns = 2, .gutter = 40, .footer = true, .upperHeadings = true, .sizes = CorpusSizes::columns},
      {.name = "slash_sizes", .columns = 1, .subtitle = true, .leaders = true, .form = F::mixed, .sizes = CorpusSizes::slash,
       .bodySize = 9},
      {.name = "euro_accents", .columns = 2, .gutter = 32, .form = F::euroAfter, .descriptions = true, .accents = true},
      {.name = "two_pages", .columns = 2, .gutter = 28, .footer = true, .centredHeadings = true, .form = F::pound,
       .descriptions = true, .pages = 2},
      {.name = "three_columns_60", .landscape = true, .columns = 3, .gutter = 60, .subtitle = true, .leaders = true,
       .form = F::pound},
      {.name = "round_dash_francs", .columns = 2, .gutter = 30, .form = F::roundDash, .descriptions = true},
      {.name = "forint_measures", .columns = 2, .gutter = 36, .upperHeadings = true, .form = F::forint, .measures = true},
      {.name = "yen_long_names", .landscape = true, .columns = 3, .gutter = 28, .form = F::yen, .longNames = true},
      {.name = "kronor_free_lines", .columns = 2, .gutter = 36, .form = F::kronor, .descriptions = true,
       .freeLines = true},
      {.name = "dark_bands", .columns = 2, .gutter = 36, .upperHeadings = true, .form = F::pound, .descriptions = true,
       .darkBands = true},
      {.name = "shared_size_heading", .columns = 2, .gutter = 40, .upperHeadings = true, .sizes = CorpusSizes::columns,
       .freeLines = true, .sharedSizeHeading = true},
  };
  return all;
}

// Adds up each slot's sections from the top of its page and compares the end with the foot of the
// body. The last section's trailing gap is blank, so that much may run past the foot.
bool corpusFitsItsPages(const CorpusLayout& layout) {
  const auto all = sectionsOf(layout);
  const auto places = placesOf(layout, all);
  for (std::size_t place = 0; place < places.size(); ++place) {
    // Whole-number division turns a slot into its page: slot 3 of a two-column layout is on page
    // 1.
    double y = bodyTop(layout, int(place) / layout.columns);
    for (int at : places[place]) y += sectionHeight(layout, all[std::size_t(at)]);
    if (y > bodyBottom(layout) + metricsOf(layout).afterSection) return false;
  }
  return true;
}

// The dishes in menu order, with prices already scaled for the layout's currency.
std::vector<CorpusDish> corpusDishes(const CorpusLayout& layout) {
  std::vector<CorpusDish> out;
  for (const auto& s : sectionsOf(layout)) out.insert(out.end(), s.dishes.begin(), s.dishes.end());
  return out;
}

// One line for each dish with tabs between heading, name and price, such as Starters, Tomato Soup,
// 4.50. A fourth field appears only when there is a large price. Amounts have a dot and two
// decimals whatever form the menu prints.
std::string corpusTruth(const CorpusLayout& layout) {
  std::string text;
  for (const auto& dish : corpusDishes(layout)) {
    text += dish.heading + "\t" + dish.name + "\t" + money(dish.pence).toStdString();
    if (dish.largePence > 0) text += "\t" + money(dish.largePence).toStdString();
    text += "\n";
  }
  return text;
}

QByteArray corpusPdf(const CorpusLayout& layout) { return pdfOf(layout); }

// Draws the page enlarged by dpi / 72, turns it if asked and returns it in grey. The image keeps
// its size when turned, so the corners of the page are cut off and the bare corners are filled
// with white.
QImage corpusScan(const CorpusLayout& layout, int page, int dpi, double degrees) {
  const double scale = dpi / 72.0;
  QImage image(int(std::lround(pageWidth(layout) * scale)), int(std::lround(pageHeight(layout) * scale)),
               QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    drawPage(painter, layout, page);
  }
  if (degrees != 0) {
    QImage turned(image.size(), QImage::Format_RGB32);
    turned.fill(Qt::white);
    QPainter painter(&turned);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Moves the centre to the origin, turns and moves it back. Painter transforms apply to the
    // drawing in reverse order, so the last translate acts first.
    painter.translate(image.width() / 2.0, image.height() / 2.0);
    painter.rotate(degrees);
    painter.translate(-image.width() / 2.0, -image.height() / 2.0);
    painter.drawImage(0, 0, image);
    // Painting on the turned image has to end before it is assigned to the result.
    painter.end();
    image = turned;
  }
  return image.convertToFormat(QImage::Format_Grayscale8);
}

QByteArray corpusScanPng(const CorpusLayout& layout, int page, int dpi, double degrees) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  corpusScan(layout, page, dpi, degrees).save(&buffer, "PNG");
  return bytes;
}

const std::vector<CorpusPhoto>& corpusPhotos() {
  // The keystone and turn values are in degrees; quarterTurns counts steps of 90.
  static const std::vector<CorpusPhoto> all{
      {.name = "photo_mild", .keystone = 3, .turn = 1, .quality = 85},
      {.name = "photo_phone", .keystone = 6, .turn = 2, .unevenLight = true, .blur = true, .quality = 60},
      {.name = "photo_steep", .keystone = 10, .turn = -3, .unevenLight = true, .blur = true, .quality = 70},
      {.name = "photo_sideways", .keystone = 4, .turn = 1, .quality = 80, .quarterTurns = 1},
  };
  return all;
}

// Lays a scan on a darker frame, then applies shade, blur and quarter turns in that order and
// saves the result as JPEG. An upright A4 page is about 1654 by 2339 pixels here.
QByteArray corpusPhotoJpeg(const CorpusLayout& layout, int page, const CorpusPhoto& photo) {
  // A 12 MP phone photo of an A4 page filling most of its frame shows it at about 200 dpi.
  const QImage scan = corpusScan(layout, page, 200, 0);
  const double w = scan.width(), h = scan.height();
  // The frame is larger than the page, so some of the table colour shows in the picture.
  QImage frame(int(w * 1.22), int(h * 1.12), QImage::Format_RGB32);
  frame.fill(QColor(92, 84, 76));  // the table
  const double left = (frame.width() - w) / 2, top = (frame.height() - h) / 2;
  const double lean = std::tan(photo.keystone * M_PI / 180);
  // Seen from below and to the left: the far (top) edge shorter, the left side leaning more.
  const QPolygonF quad{{QPointF(left + h * lean, top), QPointF(left + w - h * lean * 0.5, top + w * lean * 0.2),
                        QPointF(left + w, top + h), QPointF(left, top + h - w * lean * 0.05)}};
  QTransform mapping;
  QTransform::quadToQuad(QPolygonF(QRectF(0, 0, w, h)), quad, mapping);
  QTransform turn;
  // The same three steps as in corpusScan, here about the centre of the frame.
  turn.translate(frame.width() / 2.0, frame.height() / 2.0);
  turn.rotate(photo.turn);
  turn.translate(-frame.width() / 2.0, -frame.height() / 2.0);
  {
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(mapping * turn);
    painter.drawImage(QPointF(0, 0), scan);
  }
  QImage gray = frame.convertToFormat(QImage::Format_Grayscale8);
  if (photo.unevenLight) {
    // Light from the top left, the far corner in shade.
    for (int y = 0; y < gray.height(); ++y) {
      // The image is already Grayscale8, one byte to a pixel, so x indexes the row directly.
      uchar* row = gray.scanLine(y);
      for (int x = 0; x < gray.width(); ++x) {
        // Full brightness at the top left, falling to 1 - 0.38 = 0.62 at the bottom right, where
        // white 255 ends up near 158. The fall is steeper across than down.
        const double shade = 1 - 0.38 * (0.65 * x / gray.width() + 0.35 * y / gray.height());
        row[x] = uchar(std::clamp(row[x] * shade, 0.0, 255.0));
      }
    }
  }
  // Shrinking to 70% and enlarging again loses fine detail while the picture keeps its size.
  if (photo.blur) {
    const QSize size = gray.size();
    gray = gray.scaled(size * 0.7, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
               .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  // Comes after the shading, so the light turns with the page as it would in a picture taken
  // sideways. An odd number of turns swaps width and height.
  if (photo.quarterTurns != 0) gray = gray.transformed(QTransform().rotate(90.0 * photo.quarterTurns));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  gray.save(&buffer, "JPEG", photo.quality);
  return bytes;
}

// One JPEG for each page, in page order.
std::vector<MenuPageFile> corpusPhotoFiles(const CorpusLayout& layout, const CorpusPhoto& photo) {
  std::vector<MenuPageFile> files;
  for (int page = 0; page < layout.pages; ++page) files.push_back({corpusPhotoJpeg(layout, page, photo), "image/jpeg"});
  return files;
}

const char* corpusFormName(CorpusForm form) {
  switch (form) {
    case CorpusForm::scan300:
      return "scan300";
    case CorpusForm::scan150:
      return "scan150";
    case CorpusForm::pdf:
      break;
  }
  return "pdf";
}

// A PDF is one file holding all the pages, while scans give one PNG a page. The 300 dpi scans are
// also turned by 1.5 degrees; the 150 dpi ones are straight.
std::vector<MenuPageFile> corpusFiles(const CorpusLayout& layout, CorpusForm form) {
  if (form == CorpusForm::pdf) return {MenuPageFile{corpusPdf(layout), "application/pdf"}};
  std::vector<MenuPageFile> files;
  for (int page = 0; page < layout.pages; ++page)
    files.push_back({form == CorpusForm::scan300 ? corpusScanPng(layout, page, 300, 1.5) : corpusScanPng(layout, page, 150, 0),
                     "image/png"});
  return files;
}

std::string CorpusScore::line() const {
  return std::to_string(right) + "/" + std::to_string(dishes) + " right (" + std::to_string(percent()) + "%), " +
         std::to_string(wrongUnmarked) + " wrong prices unmarked";
}

// Scores in two passes. The first goes through the printed dishes and asks whether each was read
// correctly; the second goes through the items read and counts wrong prices that nobody is warned
// about. One item can therefore add a line to misses in both.
CorpusScore scoreCorpusDraft(const std::vector<CorpusDish>& truth, const MenuImportDraft& draft) {
  CorpusScore score;
  score.dishes = int(truth.size());
  // An item counts as marked when its price wasn't read at all or when its warnings cast doubt on
  // the price.
  const auto marked = [](const MenuImportItemDraft& item) {
    return !importedPriceRead(item.basePrice) || importedPriceDoubted(item.warnings);
  };
  for (const auto& dish : truth) {
    const MenuImportItemDraft* found = nullptr;
    for (const auto& item : draft.items)
      if (folded(item.name) == folded(dish.name)) {
        // The first item with the name is the one judged; later items of the same name matter only
        // in the second pass.
        found = &item;
        break;
      }
    if (!found) {
      score.misses.push_back("not read: " + dish.name);
      continue;
    }
    // Rounded before comparing, since a price held as a double may come out slightly off a whole
    // number of hundredths when multiplied.
    const bool price = std::llround(found->basePrice * 100) == dish.pence;
    const bool heading = folded(found->category) == folded(dish.heading);
    // Price, heading and large size must all be right; there is no partial credit.
    if (price && heading && bothSizesRead(dish, *found)) {
      ++score.right;
      continue;
    }
    score.misses.push_back(dish.name + ": read " + money(std::llround(found->basePrice * 100)).toStdString() + " under \"" +
                           found->category + "\"" + (marked(*found) ? " (marked)" : ""));
  }
  for (const auto& item : draft.items) {
    // A marked price is already pointed out, so it can't count as a silent mistake.
    if (marked(item)) continue;
    // The printed dish a read one stands for: by its name, or by the name it was misread from
    // ("Prawn Cocktai"): a letter lost is a name wrong, not a price.
    const CorpusDish* printed = nullptr;
    std::size_t closest = 0;
    for (const auto& dish : truth) {
      const std::size_t apart = editDistance(folded(dish.name), folded(item.name));
      // At most a quarter of the printed name's bytes may differ: "Prawn Cocktail" has 14, so up
      // to 3 edits pass, while "Chips" allows 1. The closest dish wins, and on a tie the earlier
      // one stays.
      if (apart * 4 <= dish.name.size() && (!printed || apart < closest)) {
        printed = &dish;
        closest = apart;
      }
    }
    // An item that resembles no printed dish falls through and is counted as well, because its
    // price stands for nothing on the menu. Only the base price is checked here, not the large
    // size.
    if (printed && std::llround(item.basePrice * 100) == printed->pence) continue;
    ++score.wrongUnmarked;
    score.misses.push_back("wrong price unmarked: " + item.name + " " + money(std::llround(item.basePrice * 100)).toStdString());
  }
  return score;
}

}  // namespace quorvel::testing
