#pragma once

// A printed menu the reading tests draw themselves: one A4 page, two columns, 40 dishes in 5
// categories, in the ways menus print prices (serial numbers, dot leaders, "£", comma decimals,
// whole numbers), with descriptions, a size line and an add-on line.

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::testing {

struct PrintedDish {
  std::string name;
  std::string category;
  std::int64_t pence = 0;
  std::string description;  // empty: none printed
};

const std::vector<PrintedDish>& printedMenuDishes();
const std::vector<std::string>& printedMenuCategories();

QByteArray printedMenuPdf();                  // text in the PDF
QImage printedMenuImage(int dpi = 300);        // the same page as a picture
QByteArray printedMenuPng(int dpi = 300);
QByteArray imageOnlyMenuPdf();                 // the picture wrapped in a PDF: no text to take

}  // namespace quorvel::testing
