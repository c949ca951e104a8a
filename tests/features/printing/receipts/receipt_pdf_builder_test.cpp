/*
 * Builds PDFs from receipts and reads them back, checking page size, page count, how the receipt
 * is cut into pictures, and the dots themselves. Sizes and counts come from QtPdf through
 * ReadBack, whereas picture heights and compression are searched for in the raw bytes. The
 * renderer serves as the reference: its layout gives the expected number of rows, and its bands
 * are compared pixel by pixel with a page rendered at the same scale. Some files are also saved to
 * the test output folder for viewing.
 */
#include "features/printing/receipts/receipt_pdf_builder.h"

#include "core/data/business/business_settings.h"
#include "features/printing/receipts/band_pixels.h"
#include "features/printing/receipts/receipt_document_builder.h"
#include "features/printing/receipts/receipt_renderer.h"
#include "features/printing/receipts/sample_receipt_order.h"
#include "features/printing/models/printer_paper_size.h"
#include "support/test_paths.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QFile>
#include <QPdfDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace quorvel {
namespace {

const ReceiptPdfBuilder pdfBuilder;
// PDF points per millimetre, from 72 points and 25.4 mm to the inch: 80 mm is 226.77 points.
constexpr double kMm = 72.0 / 25.4;

ReceiptDocument sampleReceiptReceiptPdfBuilder() {
  return ReceiptDocumentBuilder().buildOrderReceipt("Spice House", {}, sampleReceiptOrder(), BusinessSettings{}, false);
}

ReceiptDocument tallReceipt(double height) {
  // The gap takes what the other 96 units leave, 1904 for a height of 2000. The cutting test needs
  // the laid-out total to be exactly `height`.
  return ReceiptDocument{{ReceiptTextBlock{ReceiptSection::locked, "TOP", {.fontSize = 40}, false, std::nullopt},
                          ReceiptGapBlock{ReceiptSection::locked, height - 40 - 50 - 6}}};
}

// A PDF read back with QtPdf; the bytes stay alive as long as the reader.
struct ReadBack {
  // The buffer points at this object's own bytes and the document reads from the buffer. Declared
  // in this order, the three are destroyed from the reader back to the bytes.
  explicit ReadBack(QByteArray pdf) : bytes(std::move(pdf)), buffer(&bytes) {
    buffer.open(QIODevice::ReadOnly);
    document.load(&buffer);
  }
  QByteArray bytes;
  QBuffer buffer;
  QPdfDocument document;
};

void save(const QByteArray& pdf, const QString& name) {
  QFile file(QDir(testing::testOutputDir()).filePath(name));
  // The copy is only for looking at, so a file that cannot be opened does not fail the test.
  if (file.open(QIODevice::WriteOnly)) file.write(pdf);
}

std::vector<int> pictureHeights(const QByteArray& pdf) {
  std::vector<int> heights;
  // The match may not cross a ">", which keeps the height found within the dictionary of the same
  // image. Latin-1 turns each byte into one character, so binary data does not upset the search.
  static const QRegularExpression height(QStringLiteral("/Subtype /Image[^>]*?/Height (\\d+)"));
  auto it = height.globalMatch(QString::fromLatin1(pdf));
  while (it.hasNext()) heights.push_back(it.next().captured(1).toInt());
  return heights;
}

TEST(ReceiptPdfBuilderTest, PagesTakeThePapersSizeWhenNoFormatIsOffered) {
  struct Case {
    PrinterPaperSize paper;
    double width;
    double height;  // 0: as tall as the content and the margins
  };
  const Case cases[] = {
      {PrinterPaperSize::mm58, 164.41, 0},
      {PrinterPaperSize::mm80, 226.77, 0},
      {PrinterPaperSize::a4, 595.28, 841.89},
  };
  const ReceiptDocument sample = sampleReceiptReceiptPdfBuilder();
  for (const auto& c : cases) {
    SCOPED_TRACE(enumName(c.paper));
    const QByteArray pdf = pdfBuilder.build(sample, ReceiptPageFormat{}, c.paper);
    save(pdf, QString::fromStdString("receipt_sample_" + enumName(c.paper) + ".pdf"));
    ReadBack read(pdf);
    ASSERT_EQ(read.document.status(), QPdfDocument::Status::Ready);
    ASSERT_EQ(read.document.pageCount(), 1);
    const QSizeF page = read.document.pagePointSize(0);
    EXPECT_NEAR(page.width(), c.width, 0.005);
    const int dots = c.paper == PrinterPaperSize::mm58 ? 384 : 576;
    const int rows = int(std::ceil(ReceiptRenderer().layoutDocument(sample, dots).height));
    if (c.height > 0) {
      EXPECT_NEAR(page.height(), c.height, 0.005);
    } else {
      // The receipt's rows at two pixels per dot, scaled into the width between the margins.
      const double side = c.paper == PrinterPaperSize::mm58 ? 4 : 5;
      const double top = c.paper == PrinterPaperSize::mm58 ? 10 : 12;
      const double exactWidth = (c.paper == PrinterPaperSize::mm58 ? 58 : 80) * kMm;
      // Rolls are rounded up to a whole point, so exact comparison works. At 80 mm, 1000 rows
      // would take 24 + 1000 * 216.77 / 576 = 400.34 points and give a page of 401.
      EXPECT_EQ(page.height(), std::ceil(2 * top + rows * (exactWidth - 2 * side) / dots));
    }
    // A single entry: the sample is short enough to be stored as one picture, at two pixels per
    // dot.
    EXPECT_EQ(pictureHeights(pdf), std::vector<int>{2 * rows});
  }
}

TEST(ReceiptPdfBuilderTest, AnOfferedFormatIsUsedWhenItHasAWidthAndAHeight) {
  const ReceiptDocument sample = sampleReceiptReceiptPdfBuilder();
  ReadBack offered(pdfBuilder.build(sample, ReceiptPageFormat{300, 500, 0, 0, 0, 0}, PrinterPaperSize::mm80));
  EXPECT_NEAR(offered.document.pagePointSize(0).width(), 300, 0.005);
  EXPECT_NEAR(offered.document.pagePointSize(0).height(), 500, 0.005);
  // One missing side is enough to discard the whole offer: the width of 300 in the second format
  // is not used either.
  for (const ReceiptPageFormat& empty : {ReceiptPageFormat{0, 500}, ReceiptPageFormat{300, 0}}) {
    ReadBack paper(pdfBuilder.build(sample, empty, PrinterPaperSize::mm58));
    EXPECT_NEAR(paper.document.pagePointSize(0).width(), 58 * kMm, 0.005);
  }
}

TEST(ReceiptPdfBuilderTest, TallReceiptsAreCutIntoPicturesOf1700UnitsAndFlowOntoA4Pages) {
  const QByteArray roll = pdfBuilder.build(tallReceipt(2000), {}, PrinterPaperSize::mm80);
  // 2000 units are cut into 1700 and 300, each doubled into pixels. On a roll both pictures share
  // one page.
  EXPECT_EQ(pictureHeights(roll), (std::vector<int>{3400, 600}));
  EXPECT_EQ(ReadBack(roll).document.pageCount(), 1);

  // 3400 pixels at 80 mm are 669.3 points; 600 more do not fit the 785.9 left on an A4 page.
  const QByteArray a4 = pdfBuilder.build(tallReceipt(2000), {}, PrinterPaperSize::a4);
  save(a4, "receipt_tall_a4.pdf");
  ReadBack pages(a4);
  EXPECT_EQ(pages.document.pageCount(), 2);
  EXPECT_NEAR(pages.document.pagePointSize(1).height(), 841.89, 0.005);
  // With 1900 units the second picture has 400 pixels, or 78.7 points. Together with 669.3 that is
  // 748.0, which fits the 785.9 available.
  EXPECT_EQ(ReadBack(pdfBuilder.build(tallReceipt(1900), {}, PrinterPaperSize::a4)).document.pageCount(), 1);
}

// Rendered back at the pictures' own scale, a page shows the bands' dots.
TEST(ReceiptPdfBuilderTest, PagesMatchTheBandsAtTheSameScale) {
  const ReceiptDocument sample = sampleReceiptReceiptPdfBuilder();
  struct Case {
    PrinterPaperSize paper;
    int width;
    double left, top, pictureWidth;
  };
  const Case cases[] = {
      {PrinterPaperSize::mm58, 384, 4, 10, 58 * kMm - 8},
      {PrinterPaperSize::a4, 576, (210 * kMm - 80 * kMm) / 2, 28, 80 * kMm},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(enumName(c.paper));
    // Uses the picture height of 1700 units and the two pixels per dot that the PDF's own pictures
    // show, so the dots can be compared directly.
    const QImage bands = testing::stacked(ReceiptRenderer().renderImageBands(sample, 1700, c.width, 2));
    ReadBack read(pdfBuilder.build(sample, {}, c.paper));
    const double scale = bands.width() / c.pictureWidth;  // pixels per point
    const QSizeF page = read.document.pagePointSize(0);
    // Pictures drawn as their pixels, without the viewer's smoothing.
    QPdfDocumentRenderOptions options;
    options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::ImageAliased);
    const QImage rendered = read.document.render(
        0, QSize(int(std::lround(page.width() * scale)), int(std::lround(page.height() * scale))), options);
    ASSERT_FALSE(rendered.isNull());
    // Rendered pages are transparent where nothing is drawn: lay them on white paper.
    QImage shown(rendered.size(), QImage::Format_RGB32);
    shown.fill(Qt::white);
    // The temporary painter ends with this statement, so the image is free to be read in the loop.
    QPainter(&shown).drawImage(0, 0, rendered);
    // Each page pixel's centre, in points, read back in band pixels.
    const double sx = shown.width() / page.width();
    const double sy = shown.height() / page.height();
    long differing = 0;
    long inkOutside = 0;
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); ++x) {
        // Rounding down, not towards zero, keeps pixels just left of the picture outside it. On
        // the 58 mm page, x = 19 lies at -0.13 band pixels and gives -1, while x = 20 lies at 0.87
        // and gives 0.
        const int bx = int(std::floor(((x + 0.5) / sx - c.left) * scale));
        const int by = int(std::floor(((y + 0.5) / sy - c.top) * scale));
        const bool inside = bx >= 0 && by >= 0 && bx < bands.width() && by < bands.height();
        if (inside) {
          // The page's pixel grid does not fall exactly on the picture's: a dot may land one
          // pixel over.
          const bool dot = testing::blackAt(shown, x, y);
          bool matched = false;
          // Looks at the pixel itself and its four direct neighbours. Finding the same colour in
          // one of them is enough.
          for (const QPoint d : {QPoint(0, 0), QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)}) {
            const QPoint b(bx + d.x(), by + d.y());
            if (QRect(QPoint(0, 0), bands.size()).contains(b) && testing::blackAt(bands, b.x(), b.y()) == dot) {
              matched = true;
              break;
            }
          }
          differing += matched ? 0 : 1;
        } else {
          inkOutside += testing::blackAt(shown, x, y) ? 1 : 0;
        }
      }
    }
    // The share is taken of all the picture's pixels, white ones included, and leaves room for
    // stray edges after the one-pixel tolerance.
    EXPECT_LT(double(differing) / (bands.width() * bands.height()), 0.01);
    EXPECT_EQ(inkOutside, 0) << "nothing is drawn outside the centred picture";
    shown.save(QDir(testing::testOutputDir()).filePath(QString::fromStdString("receipt_pdf_page_" + enumName(c.paper) + ".png")));
  }
}

TEST(ReceiptPdfBuilderTest, PicturesAreStoredLosslessly) {
  const QByteArray pdf = pdfBuilder.build(sampleReceiptReceiptPdfBuilder(), {}, PrinterPaperSize::mm80);
  // DCTDecode marks JPEG data, whose losses would blur the edges of the dots. FlateDecode gives
  // back the exact bytes.
  EXPECT_FALSE(pdf.contains("/DCTDecode")) << "no JPEG";
  EXPECT_TRUE(pdf.contains("/FlateDecode"));
}

}  // namespace
}  // namespace quorvel
