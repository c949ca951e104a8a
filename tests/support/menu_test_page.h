#pragma once

// A printed menu the reading tests draw themselves: one A4 page, two columns, 40 dishes in 5
// categories, in the ways menus print prices (serial numbers, dot leaders, "£", comma decimals,
// whole numbers), with descriptions, a size line and an add-on line.

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {
struct MenuImportDraft;
}

namespace quorvel::testing {

struct PrintedDish {
  std::string name;
  std::string category;
  std::int64_t pence = 0;
  std::string description;  // empty: none printed
};

const std::vector<PrintedDish>& printedMenuDishes();
const std::vector<std::string>& printedMenuCategories();

QByteArray printedMenuPdf(int pages = 1);     // text in the PDF; the same page `pages` times
QImage printedMenuImage(int dpi = 300);        // the same page as a picture
QByteArray printedMenuPng(int dpi = 300);
QByteArray imageOnlyMenuPdf();                 // the picture wrapped in a PDF: no text to take
// A short page of the given dishes under their categories' headings, in one column, prices as
// "12.50": quick to read where a story needs a menu, not the reading's range.
QByteArray shortMenuPdf(const std::vector<PrintedDish>& dishes);

// How well a draft read the printed menu: dishes with both name and price right (names compared
// without case), printed categories found, and dishes not found at all.
struct PrintedMenuScore {
  int right = 0;
  int categories = 0;
  std::vector<std::string> lost;
  std::string report;  // "category | name | price" per read dish
  // "dishes 38/40 right, categories 5/5, lost 0"
  std::string line() const;
};
PrintedMenuScore scorePrintedMenu(const MenuImportDraft& draft);

}  // namespace quorvel::testing
