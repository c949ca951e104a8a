#include "core/data/menu_reading/menu_dark_bands.h"
#include "core/data/menu_reading/menu_page_leveling.h"
#include "core/data/menu_reading/menu_page_reader.h"
#include "core/data/menu_reading/menu_photo_bytes.h"
#include "core/data/menu_reading/menu_text_parser.h"
#include "core/data/firestore/value.h"
#include "features/menu_import/models/menu_import_draft.h"
#include "support/menu_corpus.h"
#include "support/menu_test_page.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QTransform>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <sstream>

namespace quorvel {
namespace {

using namespace std::chrono_literals;
using testing::printedMenuCategories;
using testing::printedMenuDishes;

std::chrono::steady_clock::time_point soon(std::chrono::seconds within = 120s) { return std::chrono::steady_clock::now() + within; }

double cpuSeconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

MenuImportDraft draftOf(const MenuPageFile& file) {
  return MenuImportDraft::fromMap(parseMenuWords(readMenuPages({file}, soon()).pages));
}

// How many printed dishes came back with their name and price, and which were not found at all.
testing::PrintedMenuScore scoreOf(const MenuImportDraft& draft) { return testing::scorePrintedMenu(draft); }

std::vector<std::string> categoryNamesOf(const MenuImportDraft& draft) {
  std::vector<std::string> names;
  for (const auto& category : draft.categories) names.push_back(category.name);
  return names;
}

TEST(MenuPageReader, ReadsATwoColumnPdfFromItsText) {
  const auto draft = draftOf({testing::printedMenuPdf(), "application/pdf"});
  const auto score = scoreOf(draft);
  SCOPED_TRACE(score.report);
  EXPECT_GE(score.right, 36);
  EXPECT_TRUE(score.lost.empty());
  EXPECT_EQ(categoryNamesOf(draft), printedMenuCategories());
  for (const auto& item : draft.items) {
    if (item.name == "Chips") {
      ASSERT_EQ(item.choices.size(), 1u);
      EXPECT_EQ(item.choices[0].name, "Size");
      EXPECT_TRUE(item.choices[0].mustAsk);
    }
    if (item.name == "Classic Burger") {
      ASSERT_EQ(item.choices.size(), 1u);
      EXPECT_FALSE(item.choices[0].mustAsk);
      ASSERT_EQ(item.choices[0].answers.size(), 1u);
      EXPECT_EQ(item.choices[0].answers[0].priceDelta, 1.0);
    }
  }
}

TEST(MenuPageReader, ReadsThePageAsAPhotoAndAsAScannedPdf) {
  const struct {
    const char* name;
    MenuPageFile file;
  } cases[] = {
      {"photo", {testing::printedMenuPng(300), "image/png"}},
      {"scanned pdf", {testing::imageOnlyMenuPdf(), "application/pdf"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const double processBefore = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID), threadBefore = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const auto draft = draftOf(c.file);
    const double process = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processBefore;
    const double thread = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - threadBefore;
    // Recognition runs on the reading thread alone: a team of OpenMP threads spinning beside it
    // made a page several times slower on a busy machine. (Qt's image conversion may still use
    // its pool for a moment.)
    EXPECT_GT(thread, 0.8 * process) << "thread " << thread << " s of the process's " << process << " s";
    const auto score = scoreOf(draft);
    SCOPED_TRACE(score.report);
    EXPECT_GE(score.right, 36);  // 90 %
    EXPECT_EQ(categoryNamesOf(draft), printedMenuCategories());
  }
}

// Every word of a page with its box and confidence, one a line.
std::string wordsOf(const MenuPageWords& page) {
  std::ostringstream out;
  for (const auto& word : page.words)
    out << word.text << " " << word.left << " " << word.top << " " << word.width << " " << word.height << " "
        << word.confidence << "\n";
  return out.str();
}

// The pages of one reading share the OCR engine. A page read after one whose lone whole-number
// prices were read again as prices is read word for word as it is read alone.
TEST(MenuPageReader, ReadsAPageAfterAnotherAsItReadsItAlone) {
  const auto& layouts = testing::menuCorpusLayouts();
  const auto wholePrices = std::find_if(layouts.begin(), layouts.end(),
                                        [](const auto& layout) { return layout.form == testing::CorpusPriceForm::mixed; });
  ASSERT_NE(wholePrices, layouts.end());
  const MenuPageFile first{testing::corpusScanPng(*wholePrices, 0, 150, 0), "image/png"};
  const MenuPageFile second{testing::printedMenuPng(150), "image/png"};
  const auto together = readMenuPages({first, second}, soon());
  ASSERT_EQ(together.pages.size(), 2u);
  EXPECT_EQ(wordsOf(together.pages[1]), wordsOf(readMenuPages({second}, soon()).pages[0]));
  EXPECT_EQ(wordsOf(together.pages[0]), wordsOf(readMenuPages({first}, soon()).pages[0]));
}

QByteArray pdfPages(int pages) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setResolution(72);
  QPainter painter(&writer);
  painter.setFont(QFont("DejaVu Sans", 10));
  for (int page = 0; page < pages; ++page) {
    if (page > 0) writer.newPage();
    painter.drawText(QPointF(40, 60), QStringLiteral("Soup of the day %1 %2.50").arg(page + 1).arg(page + 1));
  }
  painter.end();
  return bytes;
}

QByteArray blankPng() {
  QImage image(400, 300, QImage::Format_RGB32);
  image.fill(Qt::white);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

QByteArray encoded(const QImage& image, const char* format, int quality = -1) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format, quality);
  return bytes;
}

QImage printedMenuImage() { return QImage::fromData(testing::printedMenuPng(150)); }

// Files cut off in saving or sending are told from whole ones by their structure: a JPEG's
// segments and scans to its end marker (a thumbnail's end marker inside its metadata does not
// count), a PNG's chunks to "IEND".
TEST(MenuPhotoBytes, TellsACutOffPhotoFromAWholeOne) {
  const QByteArray jpeg = encoded(printedMenuImage(), "JPEG", 80);
  const QByteArray png = encoded(printedMenuImage(), "PNG");
  QByteArray withThumbnail = jpeg;
  // An APP1 segment holding a whole small JPEG, as a phone's metadata holds its thumbnail.
  const QByteArray thumbnail = encoded(printedMenuImage().scaled(80, 80), "JPEG", 50);
  QByteArray app1("\xFF\xE1", 2);
  const int length = int(thumbnail.size()) + 2;
  app1.append(char(length >> 8)).append(char(length & 0xFF)).append(thumbnail);
  withThumbnail.insert(2, app1);
  const struct {
    const char* name;
    QByteArray bytes;
    bool complete;
  } cases[] = {
      {"whole jpeg", jpeg, true},
      {"jpeg with a thumbnail", withThumbnail, true},
      {"jpeg cut in half", jpeg.left(jpeg.size() / 2), false},
      {"jpeg without its last bytes", jpeg.left(jpeg.size() - 2), false},
      {"thumbnail's jpeg cut after its thumbnail", withThumbnail.left(app1.size() + 400), false},
      {"whole png", png, true},
      {"png cut in half", png.left(png.size() / 2), false},
      {"png without its end", png.left(png.size() - 12), false},
      {"other bytes", "just words", true},
  };
  for (const auto& c : cases) EXPECT_EQ(menuPhotoComplete(c.bytes), c.complete) << c.name;
}

// A phone photo's page on a darker table: its four corners found where they were drawn, turned
// and lopsided; no outline where the page fills the photo or is no page-like shape.
TEST(MenuPageLeveling, FindsThePagesCornersOnTheTable) {
  QImage photo(1200, 1600, QImage::Format_Grayscale8);
  photo.fill(70);
  const QPolygonF page{{QPointF(180, 120), QPointF(1010, 160), QPointF(1100, 1480), QPointF(90, 1450)}};
  {
    QPainter painter(&photo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(235, 235, 235));
    painter.drawPolygon(page);
    painter.setBrush(Qt::black);
    for (int line = 0; line < 30; ++line) painter.drawRect(QRectF(260, 220 + line * 40, 600, 12));
  }
  const auto corners = menuPageCorners(photo);
  ASSERT_TRUE(corners.has_value());
  for (int at = 0; at < 4; ++at) {
    EXPECT_NEAR((*corners)[std::size_t(at)].x(), page[at].x(), 8) << at;
    EXPECT_NEAR((*corners)[std::size_t(at)].y(), page[at].y(), 8) << at;
  }
  const QImage level = levelledMenuPage(photo);
  EXPECT_NEAR(level.width(), 920, 20);
  EXPECT_NEAR(level.height(), 1328, 20);

  QImage white(1200, 1600, QImage::Format_Grayscale8);
  white.fill(240);
  EXPECT_FALSE(menuPageCorners(white).has_value());
  EXPECT_EQ(levelledMenuPage(white).size(), white.size());
  QImage offTheEdge = photo.copy(300, 300, 700, 900);
  EXPECT_FALSE(menuPageCorners(offTheEdge).has_value());
  QImage blot(1200, 1600, QImage::Format_Grayscale8);
  blot.fill(70);
  {
    QPainter painter(&blot);
    painter.setBrush(QColor(235, 235, 235));
    painter.drawEllipse(QPointF(600, 800), 500, 700);
    painter.setBrush(QColor(70, 70, 70));
    painter.drawEllipse(QPointF(600, 800), 300, 450);
  }
  EXPECT_FALSE(menuPageCorners(blot).has_value());
}

// A heading printed white on a dark band is turned dark on light for OCR; paper with black
// print, bold titles and a dark table reaching the photo's edge are left as they are.
TEST(MenuDarkBands, InvertsBandsBehindHeadingsOnly) {
  QImage page(900, 1200, QImage::Format_Grayscale8);
  page.fill(245);
  {
    QPainter painter(&page);
    painter.fillRect(QRect(0, 0, 30, 1200), QColor(40, 40, 40));  // the table at the edge
    painter.fillRect(QRect(100, 200, 700, 64), QColor(35, 35, 35));
    painter.setPen(Qt::white);
    painter.setFont(QFont("DejaVu Sans", 28, QFont::Bold));
    painter.drawText(QRect(100, 200, 700, 64), Qt::AlignCenter, "DESSERTS");
    painter.setPen(Qt::black);
    painter.drawText(QRect(100, 80, 700, 64), Qt::AlignCenter, "THE HARBOUR KITCHEN");
    painter.setFont(QFont("DejaVu Sans", 12));
    for (int line = 0; line < 12; ++line) painter.drawText(QPointF(100, 340 + line * 40), "Sticky Toffee Pudding ........ 6.95");
  }
  const auto meanOf = [&](const QRect& area) {
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) sum += page.constScanLine(y)[x];
    return sum / (double(area.width()) * area.height());
  };
  const double textBefore = meanOf(QRect(100, 320, 600, 480));
  EXPECT_EQ(invertDarkMenuBands(page), 1);
  EXPECT_GT(meanOf(QRect(110, 206, 680, 52)), 150);  // the band, light now
  EXPECT_LT(meanOf(QRect(0, 0, 30, 1200)), 60);      // the table as it was
  EXPECT_DOUBLE_EQ(meanOf(QRect(100, 320, 600, 480)), textBefore);
}

// A full-size phone photo (over Qt's decoding limit whole) taken with the phone on its side and
// saved without an orientation tag: decoded at the size OCR reads, turned upright, read.
TEST(MenuPageReader, ReadsALargePhotoHeldSideways) {
  const QImage page = QImage::fromData(testing::printedMenuPng(300));
  const QImage large = page.scaled(page.size() * 2).convertToFormat(QImage::Format_RGB32).transformed(QTransform().rotate(90));
  ASSERT_GT(qint64(large.width()) * large.height() * 4, qint64(128) * 1024 * 1024);
  const auto draft = draftOf({encoded(large, "JPEG", 80), "image/jpeg"});
  const auto score = scoreOf(draft);
  SCOPED_TRACE(score.report);
  EXPECT_GE(score.right, 36);
  EXPECT_EQ(categoryNamesOf(draft), printedMenuCategories());
}

TEST(MenuPageReader, RefusesPagesItCannotRead) {
  const struct {
    const char* name;
    MenuPageFile file;
    MenuReadingError::Kind kind;
    std::string text;
  } cases[] = {
      {"broken pdf", {"%PDF-1.4\nnot really", "application/pdf"}, MenuReadingError::Kind::unreadable, kMenuPdfUnreadableText},
      {"empty pdf", {"", "application/pdf"}, MenuReadingError::Kind::unreadable, kMenuPdfUnreadableText},
      {"no picture", {"just words", "image/jpeg"}, MenuReadingError::Kind::unreadable, kMenuPhotoUnreadableText},
      {"over 100 megapixels, never decoded", {"P5\n10001 10000\n255\n", "image/jpeg"}, MenuReadingError::Kind::unreadable, kMenuPhotoUnreadableText},
      {"blank photo", {blankPng(), "image/png"}, MenuReadingError::Kind::unreadable, kMenuNoTextText},
      {"photo cut off halfway", {encoded(printedMenuImage(), "JPEG", 80).chopped(40'000), "image/jpeg"},
       MenuReadingError::Kind::unreadable, kMenuPhotoIncompleteText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      readMenuPages({c.file}, soon());
      ADD_FAILURE() << "read";
    } catch (const MenuReadingError& error) {
      EXPECT_EQ(error.kind(), c.kind);
      EXPECT_EQ(error.what(), c.text);
    }
  }
}

TEST(MenuPageReader, ReadsTheFirstThirtyPdfPagesAndStopsAtTheDeadline) {
  const auto read = readMenuPages({{pdfPages(31), "application/pdf"}}, soon());
  EXPECT_EQ(read.pages.size(), 30u);
  EXPECT_EQ(read.warnings, std::vector<std::string>{kMenuFirstPagesText});
  EXPECT_TRUE(readMenuPages({{pdfPages(30), "application/pdf"}}, soon()).warnings.empty());

  try {
    readMenuPages({{testing::printedMenuPng(300), "image/png"}}, std::chrono::steady_clock::now() - 1s);
    ADD_FAILURE() << "read after the deadline";
  } catch (const MenuReadingError& error) {
    EXPECT_EQ(error.kind(), MenuReadingError::Kind::timedOut);
    EXPECT_STREQ(error.what(), kMenuTooSlowText);
  }
}

}  // namespace
}  // namespace quorvel
