/*
 * Prints a fixed menu of five sections in two columns and scores how well an import draft read it.
 * sections() is the one source for both sides: drawMenu prints it, and the expected dishes and
 * categories are taken from it, so page and truth change together. All drawing is in points; the
 * PDF gets there through a 72 dpi writer and the image through a scaled painter. shortMenuPdf
 * sends a caller's own dishes through the same drawing.
 */
#include "menu_test_page.h"

#include "features/menu_import/models/menu_import_draft.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace quorvel::testing {

namespace {

constexpr double kPageWidth = 595;   // A4 in points
constexpr double kPageHeight = 842;

// Decides more than the price text: serial also numbers the dish names and leadersWhole fills the
// gap with dots. In priceText serial and plain come out alike.
enum class PriceStyle { serial, leadersWhole, pound, comma, plain };

struct Section {
  std::string name;
  PriceStyle style;
  std::vector<PrintedDish> dishes;
};

std::vector<Section> sections() {
  // Descriptions go to dishes by position, with "" for none and missing ones at the end left
  // empty. In Starters the third, "on toasted sourdough", belongs to Garlic Mushrooms.
  auto dishes = [](const std::string& category, std::vector<std::pair<std::string, std::int64_t>> named,
                   std::vector<std::string> descriptions) {
    std::vector<PrintedDish> out;
    for (std::size_t at = 0; at < named.size(); ++at)
      out.push_back({named[at].first, category, named[at].second, at < descriptions.size() ? descriptions[at] : ""});
    return out;
  };
  return {
      {"Starters", PriceStyle::serial,
       dishes("Starters", {{"Tomato Soup", 450}, {"Prawn Cocktail", 725}, {"Garlic Mushrooms", 595}, {"Chicken Wings", 650},
                           {"Smoked Salmon", 850}, {"Halloumi Fries", 575}, {"Crispy Squid", 795}, {"Chicken Liver Pate", 695}},
              {"with crusty bread and butter", "", "on toasted sourdough"})},
      {"Mains", PriceStyle::leadersWhole,
       dishes("Mains", {{"Fish Pie", 1400}, {"Steak and Ale Pie", 1600}, {"Beer Battered Cod", 1500}, {"Lamb Shank", 1900},
                        {"Chicken Curry", 1300}, {"Mushroom Risotto", 1200}, {"Sirloin Steak", 2400}, {"Sausage and Mash", 1300}},
              {"cod, salmon and prawns under mash", "", "with chips and mushy peas"})},
      {"Burgers", PriceStyle::pound,
       dishes("Burgers", {{"Classic Burger", 1195}, {"Cheese Burger", 1295}, {"Bacon Burger", 1395}, {"Chicken Burger", 1250},
                          {"Veggie Burger", 1150}, {"Double Burger", 1695}, {"Spicy Burger", 1325}, {"Fish Burger", 1225}},
              {"beef patty, lettuce and tomato"})},
      {"Sides", PriceStyle::comma,
       dishes("Sides", {{"Chips", 350}, {"Sweet Potato Fries", 425}, {"Onion Rings", 395}, {"Side Salad", 375},
                        {"Garlic Bread", 395}, {"Coleslaw", 250}, {"Mac and Cheese", 495}, {"Seasonal Greens", 385}},
              {})},
      {"Desserts", PriceStyle::plain,
       dishes("Desserts", {{"Sticky Toffee Pudding", 695}, {"Chocolate Brownie", 650}, {"Apple Crumble", 675}, {"Cheesecake", 625},
                           {"Eton Mess", 595}, {"Ice Cream", 495}, {"Lemon Tart", 650}, {"Cheese Board", 895}},
              {"with vanilla custard"})},
  };
}

QString priceText(std::int64_t pence, PriceStyle style) {
  const QString pounds = QString::number(pence / 100);
  // Padded to two digits: 1205 pence prints "12.05", where without the padding it would be "12.5".
  const QString cents = QStringLiteral("%1").arg(pence % 100, 2, 10, QLatin1Char('0'));
  switch (style) {
    case PriceStyle::pound:
      return QStringLiteral("\u00A3") + pounds + "." + cents;
    case PriceStyle::comma:
      return pounds + "," + cents;
    case PriceStyle::leadersWhole:
      // The pence are dropped, so dishes in this style must cost whole pounds. 1450 would print
      // "14" and no longer match the truth.
      return pounds;
    default:
      return pounds + "." + cents;
  }
}

// `all` in two columns: the first `leftSections` on the left, the rest on the right.
void drawMenu(QPainter& painter, const std::vector<Section>& all, std::size_t leftSections) {
  painter.fillRect(QRectF(0, 0, kPageWidth, kPageHeight), Qt::white);
  painter.setPen(Qt::black);
  QFont title("DejaVu Sans");
  // Pixel sizes count in painter units, so text takes the same room in the PDF and in the scaled
  // image. Point sizes would vary with the device's resolution.
  title.setPixelSize(22);
  title.setBold(true);
  QFont heading("DejaVu Sans");
  heading.setPixelSize(15);
  heading.setBold(true);
  QFont body("DejaVu Sans");
  body.setPixelSize(10);
  QFont small("DejaVu Sans");
  small.setPixelSize(8);
  small.setItalic(true);

  painter.setFont(title);
  painter.drawText(QRectF(0, 30, kPageWidth, 30), Qt::AlignHCenter | Qt::AlignTop, "The Harbour Kitchen");

  const double columnWidth = 230;
  // With a width of 230 the columns span 45 to 275 and 320 to 550, leaving 45 points at either
  // edge and between them.
  const double columns[2] = {45, 320};
  double y[2] = {90, 90};
  int serial = 1;
  for (std::size_t s = 0; s < all.size(); ++s) {
    const int column = s < leftSections ? 0 : 1;
    const double x = columns[column];
    // A reference, so each column carries its own position from one section to the next.
    double& top = y[column];
    painter.setFont(heading);
    // drawText at a point places the baseline, hence the offset below the line's upper edge.
    painter.drawText(QPointF(x, top + 15), QString::fromStdString(all[s].name));
    top += 28;
    for (const auto& dish : all[s].dishes) {
      painter.setFont(body);
      QFontMetricsF metrics(body);
      QString name = QString::fromStdString(dish.name);
      if (all[s].style == PriceStyle::serial) name = QString::number(serial++) + ". " + name;
      const QString price = priceText(dish.pence, all[s].style);
      const double priceWidth = metrics.horizontalAdvance(price);
      painter.drawText(QPointF(x, top + 10), name);
      // Set back by its own width, so every price ends at the column's right edge.
      painter.drawText(QPointF(x + columnWidth - priceWidth, top + 10), price);
      if (all[s].style == PriceStyle::leadersWhole) {
        // Dots keep 6 points clear of name and price. The loop stops before a dot would overrun,
        // and a name that leaves no room gets none.
        const double from = x + metrics.horizontalAdvance(name) + 6;
        const double to = x + columnWidth - priceWidth - 6;
        QString dots;
        while (metrics.horizontalAdvance(dots + ".") < to - from) dots += ".";
        painter.drawText(QPointF(from, top + 10), dots);
      }
      top += 15;
      if (!dish.description.empty()) {
        painter.setFont(small);
        painter.drawText(QPointF(x, top + 8), QString::fromStdString(dish.description));
        top += 12;
      }
      // This line and the one under Chips are printed but are not in printedMenuDishes, so the
      // score does not ask for them. They hang on the dish's name, so a dish so named in
      // shortMenuPdf gets one too.
      if (dish.name == "Classic Burger") {
        painter.setFont(body);
        painter.drawText(QPointF(x, top + 10), "Add bacon +1.00");
        top += 15;
      }
      if (dish.name == "Chips") {
        painter.setFont(body);
        painter.drawText(QPointF(x, top + 10), "Small 3.50   Large 4.50");
        top += 15;
      }
      top += 3;
    }
    // Nothing here starts a new page. The printed menu's columns end at 502 and 690 of the page's
    // 842 points, which is the room left for more dishes.
    top += 10;
  }
}

// Runs `draw` once for each page, so the pages come out alike.
QByteArray pdfOf(const std::function<void(QPainter&)>& draw, int pages = 1) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    // The inner scope ends the painter and then the writer, which completes the PDF before the
    // bytes are returned.
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // At 72 dpi with no margins, one painter unit is one point from the sheet's corner, as
    // drawMenu's coordinates assume.
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
      if (page > 0) writer.newPage();
      draw(painter);
    }
  }
  return bytes;
}

// The 2 puts Starters and Mains on the left and the other three on the right, so reordering
// sections() changes the columns.
void drawPrintedMenu(QPainter& painter) { drawMenu(painter, sections(), 2); }

}  // namespace

const std::vector<PrintedDish>& printedMenuDishes() {
  static const std::vector<PrintedDish> all = [] {
    std::vector<PrintedDish> out;
    for (const auto& section : sections()) out.insert(out.end(), section.dishes.begin(), section.dishes.end());
    return out;
  }();
  return all;
}

const std::vector<std::string>& printedMenuCategories() {
  static const std::vector<std::string> all = [] {
    std::vector<std::string> out;
    for (const auto& section : sections()) out.push_back(section.name);
    return out;
  }();
  return all;
}

QByteArray printedMenuPdf(int pages) { return pdfOf(drawPrintedMenu, pages); }

// Groups the dishes by category in order of first appearance, even when one category's dishes are
// apart in the input. All sections go in the left column.
QByteArray shortMenuPdf(const std::vector<PrintedDish>& dishes) {
  std::vector<Section> grouped;
  for (const PrintedDish& dish : dishes) {
    auto section = std::find_if(grouped.begin(), grouped.end(), [&](const Section& s) { return s.name == dish.category; });
    // Growing the vector invalidates iterators, so the search continues from the one insert
    // returns.
    if (section == grouped.end()) section = grouped.insert(grouped.end(), Section{dish.category, PriceStyle::plain, {}});
    section->dishes.push_back(dish);
  }
  return pdfOf([&](QPainter& painter) { drawMenu(painter, grouped, grouped.size()); });
}

QImage printedMenuImage(int dpi) {
  const double scale = dpi / 72.0;
  // At 300 dpi the scale is about 4.17 and the image 2479 by 3508 pixels, fractions cut off.
  QImage image(int(kPageWidth * scale), int(kPageHeight * scale), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.scale(scale, scale);
  drawPrintedMenu(painter);
  return image;
}

QByteArray printedMenuPng(int dpi) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  printedMenuImage(dpi).save(&buffer, "PNG");
  return bytes;
}

// The page holds only a picture, so its words can be had only by recognising the image.
QByteArray imageOnlyMenuPdf() {
  const QImage image = printedMenuImage(300);
  return pdfOf([&](QPainter& painter) { painter.drawImage(QRectF(0, 0, kPageWidth, kPageHeight), image); });
}

namespace {
std::string foldedName(std::string text) {
  // The cast matters: tolower is undefined for a negative char, which bytes of accented letters
  // can be.
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}
}  // namespace

std::string PrintedMenuScore::line() const {
  return "dishes " + std::to_string(right) + "/" + std::to_string(printedMenuDishes().size()) + " right, categories " +
         std::to_string(categories) + "/" + std::to_string(printedMenuCategories().size()) + ", lost " +
         std::to_string(lost.size());
}

// Separates dishes read correctly from those not found at all. A read name that contains the
// printed one, such as "1. Tomato Soup", is neither right nor lost.
PrintedMenuScore scorePrintedMenu(const MenuImportDraft& draft) {
  PrintedMenuScore score;
  for (const auto& dish : printedMenuDishes()) {
    bool found = false, right = false;
    for (const auto& item : draft.items) {
      if (foldedName(item.name).find(foldedName(dish.name)) == std::string::npos) continue;
      found = true;
      // Rounded because a price in pounds may not be exact in binary: 4.35 * 100 falls just below
      // 435 and would be cut to 434.
      right = right || (foldedName(item.name) == foldedName(dish.name) && std::llround(item.basePrice * 100) == dish.pence);
    }
    score.right += right ? 1 : 0;
    if (!found) score.lost.push_back(dish.name);
  }
  for (const auto& category : printedMenuCategories())
    for (const auto& read : draft.categories)
      if (read.name == category) {
        // The break counts a category once even if the draft lists it twice. Case must match here,
        // unlike for dishes.
        ++score.categories;
        break;
      }
  // Lists every dish read, including ones the page does not print.
  for (const auto& item : draft.items)
    score.report += item.category + " | " + item.name + " | " + std::to_string(item.basePrice) + "\n";
  return score;
}

}  // namespace quorvel::testing
