#pragma once

// Printed menus of the layouts restaurants use, drawn by the tests themselves with their truth:
// one to four columns, narrow and wide gutters, full-width titles and footers, centred and
// upper-case headings, dot leaders, prices at the column edge, after the name and before it, in
// the forms menus print ("8.50", "8,50", "£9.25", "9.25 €", "6", "12/18"), italic
// descriptions, two price columns, a section with accents and two pages. Each layout comes as
// a PDF with text and as greyscale scans.

#include "core/data/menu_reading/menu_page_reader.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {
struct MenuImportDraft;
}

namespace quorvel::testing {

enum class CorpusPricePlace { edge, afterName, beforeName };
// dot "8.50"; comma "8,50"; pound "£9.25"; euroAfter "9.25 €"; mixed: whole pounds as "6",
// every third price with "£", the rest "8.50"; roundDash: whole amounts as "16.-", the rest
// "CHF 12.50"; forint: whole amounts grouped by a blank, "1 350 Ft" (the dishes' prices times
// 300); yen: "¥1,350" (times 150); kronor: "1.350 kr" (times 300).
enum class CorpusPriceForm { dot, comma, pound, euroAfter, mixed, roundDash, forint, yen, kronor };
// How a dish with two sizes prints its prices: two columns under "Small" and "Large", or "12/18".
enum class CorpusSizes { none, columns, slash };

struct CorpusLayout {
  std::string name;  // file name stem: "three_columns_footer"
  bool landscape = false;
  int columns = 1;
  double gutter = 36;  // points between columns
  bool subtitle = false;
  bool footer = false;  // a full-width line of small print at the foot of each page
  bool centredHeadings = false;
  bool upperHeadings = false;
  bool leaders = false;
  CorpusPricePlace place = CorpusPricePlace::edge;
  CorpusPriceForm form = CorpusPriceForm::dot;
  bool descriptions = false;
  CorpusSizes sizes = CorpusSizes::none;
  bool accents = false;  // a section in French
  int pages = 1;
  double bodySize = 10;
  bool measures = false;  // the drinks print their measure ("250ml", "1 pint") in a column of its own
  bool freeLines = false;  // "Page 1 of 2" under the last dish of the page, a free line under a column's last
  bool longNames = false;  // the mains' names are too long for their column and wrap onto a second line
  bool sharedSizeHeading = false;  // the size table's heading stands on its labels' line; one pizza has no small
  bool darkBands = false;  // headings printed white on a dark band across their column
};

struct CorpusDish {
  std::string heading;  // as the truth names it; printed upper case in some layouts
  std::string name;
  std::int64_t pence = 0;
  std::int64_t largePence = 0;  // the large size's price; 0 for one price
  std::string description;
  std::string measure;  // the end of the name printed in a column of its own ("250ml")
  bool largeOnly = false;  // in a size table, priced under "Large" only, its small cell "–"
};

const std::vector<CorpusLayout>& menuCorpusLayouts();
std::vector<CorpusDish> corpusDishes(const CorpusLayout& layout);
// Whether every column ends above the page's foot (and its footer).
bool corpusFitsItsPages(const CorpusLayout& layout);
// "heading<TAB>name<TAB>price[<TAB>large price]" a line, prices as "8.50".
std::string corpusTruth(const CorpusLayout& layout);

QByteArray corpusPdf(const CorpusLayout& layout);
// One page as a greyscale scan at `dpi`, turned by `degrees` on white paper.
QImage corpusScan(const CorpusLayout& layout, int page, int dpi, double degrees);
QByteArray corpusScanPng(const CorpusLayout& layout, int page, int dpi, double degrees);

// A phone's photo of a page lying on a darker table: seen from off square (the page's sides
// leaning `keystone` degrees, the right one half as much, its top edge sloping), turned by
// `turn` degrees, lit unevenly, a little blurred, saved as a JPEG of `quality` and, with
// `quarterTurns`, held on its side without an orientation tag.
struct CorpusPhoto {
  std::string name;  // "photo_phone"
  double keystone = 0;
  double turn = 0;
  bool unevenLight = false;
  bool blur = false;
  int quality = 85;
  int quarterTurns = 0;
};
const std::vector<CorpusPhoto>& corpusPhotos();
QByteArray corpusPhotoJpeg(const CorpusLayout& layout, int page, const CorpusPhoto& photo);
// A JPEG a page.
std::vector<MenuPageFile> corpusPhotoFiles(const CorpusLayout& layout, const CorpusPhoto& photo);

// The forms a layout is read in: its PDF, scans at 300 dpi turned by 1.5 degrees, and at 150 dpi.
enum class CorpusForm { pdf, scan300, scan150 };
const char* corpusFormName(CorpusForm form);  // "pdf", "scan300", "scan150"
// The files an import of the layout in that form uploads: the PDF, or a PNG a page.
std::vector<MenuPageFile> corpusFiles(const CorpusLayout& layout, CorpusForm form);

// How a draft read a layout: a dish is right when a read dish has its name (case aside), its
// price to the penny, its heading as category, and, with two sizes, the large price as a size
// or a remark that it was not read. A price is wrong unmarked when a read dish carries a price
// that is not the printed one (or is no printed dish at all) without the review's mark; a dish
// whose name was misread by a letter or so is judged by the price of the dish it stands for.
struct CorpusScore {
  int dishes = 0;
  int right = 0;
  int wrongUnmarked = 0;
  std::vector<std::string> misses;  // what went wrong, one line each
  int percent() const { return dishes == 0 ? 0 : right * 100 / dishes; }
  // "27/30 right (90%), 0 wrong prices unmarked"
  std::string line() const;
};
CorpusScore scoreCorpusDraft(const std::vector<CorpusDish>& truth, const MenuImportDraft& draft);

}  // namespace quorvel::testing
