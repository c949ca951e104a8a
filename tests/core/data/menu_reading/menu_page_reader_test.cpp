#include "core/data/menu_reading/menu_page_reader.h"
#include "core/data/menu_reading/menu_text_parser.h"
#include "core/data/firestore/value.h"
#include "features/menu_import/models/menu_import_draft.h"
#include "support/menu_corpus.h"
#include "support/menu_test_page.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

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
