/*
 * Checks how a receipt document becomes positioned blocks and then pixels. layoutDocument stacks
 * the blocks for a paper width and gives each a rectangle and, where it has text, one or two text
 * layouts; renderImageBands turns the same document into opaque images of limited height, and
 * paint draws a finished layout on a painter. Many tests compare the two roads, using the
 * rectangles from a layout to find ink in the bands. The expected numbers rest on fixed spacing:
 * 16 above the first block, 6 between blocks, 24 below the last, and 8 at either side.
 */
#include "features/printing/receipts/receipt_renderer.h"

#include "core/data/business/business_settings.h"
#include "core/errors/exceptions.h"
#include "core/sales_domain/order_model.h"
#include "features/printing/receipts/band_pixels.h"
#include "features/printing/receipts/receipt_document_builder.h"
#include "features/printing/receipts/receipt_fonts.h"
#include "features/printing/receipts/receipt_render_spec.h"
#include "features/printing/receipts/sample_receipt_order.h"
#include "features/printing/models/printer_paper_size.h"
#include "support/receipt_fixtures.h"
#include "support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace quorvel {
namespace {

using testing::blackAt;
using testing::blackCount;

// Shared by the tests below; it is const, so laying out and rendering go through const methods and
// one test cannot reconfigure it for the next.
const ReceiptRenderer renderer;

ReceiptDocument sampleReceipt() {
  return ReceiptDocumentBuilder().buildOrderReceipt("Spice House", {}, sampleReceiptOrder(), BusinessSettings{}, false);
}

// A caller that passes its own style replaces the whole default, font size included, which is why
// the styles below name fontSize again.
ReceiptTextBlock textBlock(std::string text, ReceiptSectionStyle style = {.fontSize = 20}) {
  return ReceiptTextBlock{ReceiptSection::headerNote, std::move(text), style, false, std::nullopt};
}

// A document with one gap is height + 40 tall, from the 16 above and 24 below, so a test can ask
// for an exact receipt height without depending on fonts.
ReceiptDocument gapOf(double height) { return ReceiptDocument{{ReceiptGapBlock{ReceiptSection::locked, height}}}; }

// Writes into the test output folder; no test here reads the pictures back.
void save(const QImage& image, const QString& name) {
  image.save(QDir(testing::testOutputDir()).filePath(name));
}

TEST(ReceiptRendererTest, PrintWidthsAreTwelveDotsAColumnOrThePapersWidth) {
  struct Case {
    PrinterPaperSize paper;
    std::optional<int> columns;
    int dots;
  };
  // A column is 12 dots, cut down to a multiple of 8: 21 columns are 252 dots, which become 248.
  // 20 columns are still taken as asked, while 19 and 0 fall back to the paper's own width, 384
  // for mm58 and 576 for the others. A column count may exceed that width, as 42 on mm58 does.
  const Case cases[] = {
      {PrinterPaperSize::mm80, 48, 576}, {PrinterPaperSize::mm58, 19, 384}, {PrinterPaperSize::mm80, 21, 248},
      {PrinterPaperSize::mm58, 32, 384}, {PrinterPaperSize::mm58, 42, 504}, {PrinterPaperSize::mm80, 20, 240},
      {PrinterPaperSize::mm80, std::nullopt, 576}, {PrinterPaperSize::a4, std::nullopt, 576},
      {PrinterPaperSize::mm58, std::nullopt, 384}, {PrinterPaperSize::a4, 0, 576},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(enumName(c.paper) + " " + (c.columns ? std::to_string(*c.columns) : "auto"));
    EXPECT_EQ(ReceiptRenderSpec::printWidthDots(c.paper, c.columns), c.dots);
  }
}

TEST(ReceiptRendererTest, BlocksStandAtFixedHeightsWhateverTheFontMetrics) {
  // One line at size 20 is 25 high: 16 of margin above, 24 below.
  const ReceiptRenderLayout one = renderer.layoutDocument(ReceiptDocument{{textBlock("Hello")}}, 576);
  ASSERT_EQ(one.placed.size(), 1u);
  // The line height is 1.25 times the font size, here 20 x 1.25 = 25. The rectangle spans the full
  // paper width; the side margins apply to the text inside it.
  EXPECT_EQ(one.placed[0].rect, QRectF(0, 16, 576, 25));
  EXPECT_EQ(one.height, 65);
  // With no blocks the height is 16 + 24 - 6: the spacing that follows a last block is taken off
  // even when there is none.
  EXPECT_EQ(renderer.layoutDocument(ReceiptDocument{}, 576).height, 34);

  // Blocks stand 6 apart; an empty text keeps one line; dividers are 20 (10 when none).
  const ReceiptRenderLayout several = renderer.layoutDocument(
      ReceiptDocument{{textBlock(""), ReceiptDividerBlock{ReceiptSection::divider, ReceiptDividerStyle::dashed, false},
                       ReceiptDividerBlock{ReceiptSection::divider, ReceiptDividerStyle::none, false},
                       ReceiptGapBlock{ReceiptSection::locked, 12}, textBlock("Two\nlines", {.fontSize = 22.5})}},
      576);
  std::vector<std::pair<double, double>> spans;
  for (const auto& p : several.placed) spans.emplace_back(p.rect.top(), p.rect.height());
  // Each top is the previous top plus that block's height plus 6: 16 + 25 + 6 = 47, then 47 + 20 +
  // 6 = 73, and so on. The newline makes two lines of 22.5 x 1.25, so 56.25; heights are not
  // rounded to whole dots.
  EXPECT_EQ(spans, (std::vector<std::pair<double, double>>{{16, 25}, {47, 20}, {73, 10}, {89, 12}, {107, 56.25}}));
  EXPECT_EQ(several.height, 107 + 56.25 + 24);

  // Inverted: 12 taller, text 6 below the top.
  const ReceiptRenderLayout inverted =
      renderer.layoutDocument(ReceiptDocument{{textBlock("Hello", {.fontSize = 20, .invert = true})}}, 576);
  EXPECT_EQ(inverted.placed[0].rect, QRectF(0, 16, 576, 37));
  // The 12 extra dots are split evenly, so the text starts at 16 + 6 = 22, while its left margin
  // stays 8.
  EXPECT_EQ(inverted.placed[0].offset, QPointF(8, 22));
}

TEST(ReceiptRendererTest, LongTextWrapsWithinTheMargins) {
  const std::string words = "Ring the bell at the side door and leave the bags on the bench by the gate please";
  const ReceiptRenderLayout layout = renderer.layoutDocument(ReceiptDocument{{textBlock(words)}}, 384);
  const QTextLayout& text = *layout.placed[0].painter;
  ASSERT_GT(text.lineCount(), 1);
  EXPECT_EQ(layout.placed[0].rect.height(), 25.0 * text.lineCount());
  // 368 is the 384 dots of paper less a margin of 8 on both sides.
  for (int i = 0; i < text.lineCount(); ++i) EXPECT_LE(text.lineAt(i).naturalTextWidth(), 368);
  // One unbroken word wraps anywhere instead of running off the paper.
  const ReceiptRenderLayout word = renderer.layoutDocument(ReceiptDocument{{textBlock(std::string(80, 'W'))}}, 384);
  EXPECT_GT(word.placed[0].painter->lineCount(), 1);
}

TEST(ReceiptRendererTest, ARowsRightTextIsCappedAtFourTenthsAndTheLeftKeepsOneUnit) {
  const std::string longRight = "a very long right hand text that cannot fit on one line at all";
  const ReceiptRowBlock row{ReceiptSection::items, "2 x Garlic Naan", longRight, {.fontSize = 24}, 0, false};
  const ReceiptRenderLayout layout = renderer.layoutDocument(ReceiptDocument{{row}}, 576);
  const PlacedReceiptBlock& placed = layout.placed[0];
  const QTextLayout& right = *placed.rightPainter;
  ASSERT_GT(right.lineCount(), 1);
  double widest = 0;
  for (int i = 0; i < right.lineCount(); ++i) widest = std::max(widest, right.lineAt(i).naturalTextWidth());
  // 560 is the paper less its two margins, so the right text may take 224 dots before it wraps.
  EXPECT_LE(widest, 0.4 * 560);
  EXPECT_DOUBLE_EQ(placed.rightOffset.x(), 576 - 8 - widest) << "right lines end 8 from the edge";
  // The left text gets what the right text really uses up, not the full cap, less a gap of 12. The
  // cap therefore reserves nothing when the right side is short.
  EXPECT_DOUBLE_EQ(placed.painter->lineAt(0).width(), 560 - widest - 12);
  // Both sides start on the same row, and the side with more lines sets the height; one line is 24
  // x 1.25 = 30.
  EXPECT_EQ(placed.rect.height(), 30.0 * std::max(right.lineCount(), placed.painter->lineCount()));

  ReceiptRowBlock indented = row;
  // An indent of 500 leaves 60 of the 560 dots, less than the right text and the gap need. The
  // left width is held at 1 instead of going negative, and the text still starts at 8 + 500.
  indented.indent = 500;
  const ReceiptRenderLayout squeezed = renderer.layoutDocument(ReceiptDocument{{indented}}, 576);
  EXPECT_DOUBLE_EQ(squeezed.placed[0].painter->lineAt(0).width(), 1);
  EXPECT_EQ(squeezed.placed[0].offset.x(), 508);
}

TEST(ReceiptRendererTest, TheSampleLaysOutAtItsKnownHeightAndMapsTapsToSections) {
  // Not const, because dispose at the end of the test changes the layout.
  ReceiptRenderLayout layout = renderer.layoutDocument(sampleReceipt(), 576);
  EXPECT_EQ(layout.height, 967.5);
  ASSERT_EQ(layout.placed.size(), 29u);

  const QRectF heading = layout.rectsFor(ReceiptSection::category).front();
  EXPECT_EQ(layout.sectionAt(heading.top()), ReceiptSection::category);
  // 3 below a block is the middle of the 6-dot spacing, which belongs to neither neighbour.
  EXPECT_EQ(layout.sectionAt(heading.bottom() + 3), std::nullopt) << "between two blocks";
  // This point lies inside a placed block and still gives no section, so a caller must handle
  // nullopt for blocks as well as for gaps and margins.
  EXPECT_EQ(layout.sectionAt(layout.placed.back().rect.center().y()), std::nullopt) << "Powered by Quorvel";
  EXPECT_EQ(layout.sectionAt(5), std::nullopt);
  EXPECT_EQ(layout.sectionAt(layout.height - 5), std::nullopt);
  EXPECT_EQ(layout.sectionAt(layout.placed[0].rect.center().y()), ReceiptSection::restaurantName);
  EXPECT_EQ(layout.rectsFor(ReceiptSection::items).size(), 3u);
  EXPECT_EQ(layout.rectsFor(ReceiptSection::divider).size(), 2u);

  // Disposing drops the text layouts but keeps the placed entries, so painter must not be
  // dereferenced afterwards.
  layout.dispose();
  EXPECT_EQ(layout.placed[0].painter, nullptr);
}

TEST(ReceiptRendererTest, BandsCoverTheReceiptInRowsOfAtMostTheBandHeight) {
  struct Case {
    double height;
    int bandHeight;
    double ratio;
    int width;
    std::vector<int> rows;
  };
  // The band height counts layout rows before scaling: 200 at ratio 2 gives images of 400 rows,
  // and the 50 left over give 100. A part row is rounded up, so 400.5 needs a third band of one
  // row.
  const Case cases[] = {
      {450, 200, 1, 576, {200, 200, 50}},
      {400, 200, 1, 576, {200, 200}},
      {450, 200, 2, 384, {400, 400, 100}},
      {400.5, 200, 1, 384, {200, 200, 1}},
      {2000, 1700, 2, 576, {3400, 600}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.height) + " at ratio " + std::to_string(c.ratio));
    // Subtracting 40 cancels the top and bottom margins, so the receipt is exactly c.height tall.
    const auto bands = renderer.renderImageBands(gapOf(c.height - 40), c.bandHeight, c.width, c.ratio);
    std::vector<int> rows;
    for (const auto& band : bands) {
      rows.push_back(band.height());
      EXPECT_EQ(band.width(), int(c.width * c.ratio));
      EXPECT_FALSE(band.hasAlphaChannel());
    }
    EXPECT_EQ(rows, c.rows);
  }
  try {
    // A band of no rows could not advance down the receipt, so the value is refused before
    // rendering.
    renderer.renderImageBands(gapOf(10), 0, 576);
    ADD_FAILURE() << "band height 0 was taken";
  } catch (const ArgumentError& error) {
    EXPECT_STREQ(error.what(), "Band height must be at least 1 row, not 0.");
  }
}

// Painting band by band under a clip gives the very pixels of one paint of the whole receipt.
TEST(ReceiptRendererTest, StackedBandsEqualOneFullPaintPixelForPixel) {
  const ReceiptDocument sample = sampleReceipt();
  // Lines of the largest size, one block taller than a band and its sheet's margins.
  const ReceiptDocument large{{textBlock("Order for collection at the side door of the kitchen after nine tonight",
                                         {.fontSize = 96, .bold = true, .italic = true})}};
  // The pairs hold pointers, so the documents are not copied and must outlive the loop. Ratio 2
  // checks that band edges still meet once the drawing is scaled.
  for (const auto& [document, ratio] : {std::pair(&sample, 1.0), std::pair(&sample, 2.0), std::pair(&large, 1.0)}) {
    SCOPED_TRACE(ratio);
    const double height = renderer.layoutDocument(*document, 576).height;
    // The engine's very first outline drawing of a large glyph (over 64 pixels) can differ from
    // later ones by a few grey levels; compare once it has drawn them.
    renderer.renderImageBands(*document, 100000, 576, ratio);
    // 100000 rows is far more than either document needs, so the result is a single band holding
    // the whole receipt.
    const auto whole = renderer.renderImageBands(*document, 100000, 576, ratio);
    ASSERT_EQ(whole.size(), 1u);
    const auto bands = renderer.renderImageBands(*document, 37, 576, ratio);
    // The height is rounded up before it is divided. The sample's 967.5 becomes 968, and 968 / 37
    // needs 27 bands, the last of them 6 rows tall. The ratio scales the images but not their
    // number.
    ASSERT_EQ(bands.size(), std::size_t(std::ceil(std::ceil(height) / 37)));
    const QImage all = testing::stacked(bands);
    // Equal sizes are required before the loop, which reads both images at the same coordinates.
    ASSERT_EQ(all.size(), whole[0].size());
    int differing = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < all.height(); ++y) {
      for (int x = 0; x < all.width(); ++x) {
        // The counter is raised only where the pixels differ, because && stops at equal ones; the
        // first difference is kept for the message.
        if (all.pixel(x, y) != whole[0].pixel(x, y) && differing++ == 0) first = QPoint(x, y);
      }
    }
    EXPECT_EQ(differing, 0) << "bands differ from the full paint, first at " << first.x() << ", " << first.y();
  }

  // And the same as painting the layout on a white canvas ourselves.
  const ReceiptDocument& document = sample;
  const ReceiptRenderLayout layout = renderer.layoutDocument(document, 576);
  QImage canvas(576, int(std::ceil(layout.height)), QImage::Format_RGB32);
  // A new QImage holds undefined pixels, and paint is given the canvas as it is, so it needs its
  // white ground first.
  canvas.fill(Qt::white);
  {
    // The inner scope ends the painter before the canvas is compared and saved; an image should
    // not be read as finished while a painter is active on it.
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    renderer.paint(painter, layout);
  }
  EXPECT_TRUE(canvas == renderer.renderImageBands(document, 100000, 576)[0]);
  save(canvas, "receipt_sample_576.png");
}

TEST(ReceiptRendererTest, DividersAndInvertedTextPaintTheirDots) {
  const auto divider = [](ReceiptDividerStyle style, bool heavy) {
    return ReceiptDocument{{ReceiptDividerBlock{ReceiptSection::divider, style, heavy}}};
  };
  // The rule's middle row is y = 16 + 10 = 26.
  const QImage dashed = renderer.renderImageBands(divider(ReceiptDividerStyle::dashed, false), 200, 576)[0];
  // Dashes repeat every 14 + 8 = 22 dots from the left margin, so the first covers 8 to 21 and the
  // 26th starts at 8 + 25 x 22 = 558.
  EXPECT_TRUE(blackAt(dashed, 8, 26));
  EXPECT_FALSE(blackAt(dashed, 7, 26));
  EXPECT_TRUE(blackAt(dashed, 21, 26));
  EXPECT_FALSE(blackAt(dashed, 22, 26)) << "a gap of 8 after a dash of 14";
  EXPECT_TRUE(blackAt(dashed, 558, 26));
  EXPECT_TRUE(blackAt(dashed, 567, 26)) << "the last dash is cut to end at width - 8";
  EXPECT_FALSE(blackAt(dashed, 568, 26));
  // 25 whole dashes and the cut one of 10 make 360 dots in a row, and the light rule is 3 rows
  // thick: 1080.
  EXPECT_EQ(blackCount(dashed, QRect(0, 0, 576, 60)), 3 * (25 * 14 + 10));

  struct Case {
    ReceiptDividerStyle style;
    bool heavy;
    int dots;
  };
  // Doubled rules are two full lines of 560 dots, 3 rows thick when light and 4 when heavy. The
  // dotted rule is 51 marks of 3 x 3, and the heavy starred one has 4 x 210 black dots.
  const Case cases[] = {
      {ReceiptDividerStyle::doubled, false, 2 * 3 * 560}, {ReceiptDividerStyle::doubled, true, 2 * 4 * 560},
      {ReceiptDividerStyle::dotted, false, 3 * 3 * 51},   {ReceiptDividerStyle::starred, true, 4 * (35 * 6)},
      {ReceiptDividerStyle::none, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(enumName(c.style));
    // A divider of style none makes the shortest receipt, 16 + 10 + 24 = 50 rows, so this
    // rectangle fits inside every image compared here.
    EXPECT_EQ(blackCount(renderer.renderImageBands(divider(c.style, c.heavy), 200, 576)[0], QRect(0, 0, 576, 50)),
              c.dots);
  }

  // White on black: the full width is black around white letters.
  const ReceiptDocument inverted{{textBlock("WHITE ON BLACK", {.fontSize = 24, .invert = true, .align = ReceiptAlign::center})}};
  const QImage band = renderer.renderImageBands(inverted, 200, 576)[0];
  save(band, "receipt_inverted_576.png");
  // One line of 24 is 30 high, and inverting adds 12, so the block is 42 rows starting at 16.
  const QRect block(0, 16, 576, 42);
  const int black = blackCount(band, block);
  // Columns 0 and 575 lie outside the text margins, so the black ground has to run to both paper
  // edges.
  EXPECT_TRUE(blackAt(band, 0, 20) && blackAt(band, 575, 55));
  // The block has 576 x 42 = 24192 dots. Over 80 percent must be black, which proves the ground,
  // and at least 500 must stay white, which proves the letters.
  EXPECT_GT(black, block.width() * block.height() * 8 / 10);
  EXPECT_LT(black, block.width() * block.height() - 500) << "the letters stay white";
}

TEST(ReceiptRendererTest, TextIsPaintedInTheBundledFontWhereItWasLaidOut) {
  EXPECT_EQ(receiptFontFamily(), "DejaVu Sans");
  EXPECT_TRUE(QFile::exists(QStringLiteral(":/receipt_fonts/DejaVu-LICENSE.txt"))) << "the licence travels with the font";

  const ReceiptDocument document{{textBlock("Left"), textBlock("Right", {.fontSize = 20, .align = ReceiptAlign::right}),
                                  textBlock("Middle", {.fontSize = 20, .align = ReceiptAlign::center})}};
  const ReceiptRenderLayout layout = renderer.layoutDocument(document, 384);
  const QImage band = renderer.renderImageBands(document, 200, 384)[0];
  // Gives the first and last column with ink in a block's rows, or -1 for both when it has none.
  // The rows come from the layout, so ink painted elsewhere would not be found.
  auto inkColumns = [&](int block) {
    const QRectF r = layout.placed[std::size_t(block)].rect;
    int first = -1, last = -1;
    for (int x = 0; x < 384; ++x) {
      if (blackCount(band, QRect(x, int(r.top()), 1, int(r.height()))) > 0) {
        if (first < 0) first = x;
        last = x;
      }
    }
    return std::pair(first, last);
  };
  const auto [leftFirst, leftLast] = inkColumns(0);
  EXPECT_GE(leftFirst, 8);
  // A letter may begin a few dots inside its own advance, so a span of 3 is allowed from the
  // margin at 8.
  EXPECT_LE(leftFirst, 11);
  const auto [rightFirst, rightLast] = inkColumns(1);
  EXPECT_GE(rightLast, 372);
  // The right margin ends at 384 - 8 = 376, with some slack to its left for the last letter's own
  // spacing.
  EXPECT_LE(rightLast, 376);
  const auto [midFirst, midLast] = inkColumns(2);
  EXPECT_NEAR((midFirst + midLast) / 2.0, 192, 3);
  EXPECT_GT(rightFirst, leftLast);
}

// What the kitchen must read prints in full: a long allergy note on a line and a long dish name
// wrap onto as many lines as they need, on the narrow paper too, every character kept (the text
// is bounded where it is typed, never cut on paper).
TEST(ReceiptRendererTest, LongNotesAndNamesWrapInFull) {
  OrderModel order = sampleReceiptOrder();
  const std::string note =
      "ALLERGY: severe peanut and tree nut allergy, anaphylaxis risk. No peanut oil, no almonds, no cashews, "
      "no pesto, no satay. Clean board, clean knife and fresh gloves. Also no sesame: use plain naan, not the "
      "seeded one. Chef to check with the table before this leaves the pass.";
  const std::string name = "Slow-Cooked Lamb Shoulder with Pomegranate Molasses, Charred Aubergine and Herb Yoghurt";
  // Both long texts go on the first item, so the name and its note have to wrap in the same
  // ticket.
  order.items.edit()[0].note = note;
  order.items.edit()[0].name = name;
  const ReceiptDocument document =
      ReceiptDocumentBuilder().buildOrderReceipt("Spice House", {}, order, BusinessSettings{}, false);
  // The explicit return type keeps this a reference into the layout, which must outlive it. Blocks
  // without a text layout are skipped, and a missing text throws, so the test fails there instead
  // of checking some other block.
  const auto blockWith = [&](const ReceiptRenderLayout& layout, const std::string& text) -> const PlacedReceiptBlock& {
    for (const PlacedReceiptBlock& placed : layout.placed)
      if (placed.painter && placed.painter->text().contains(QString::fromStdString(text))) return placed;
    throw std::runtime_error("no block holds " + text);
  };
  for (const int width : {384, 576}) {
    SCOPED_TRACE(width);
    const ReceiptRenderLayout layout = renderer.layoutDocument(document, width);
    for (const std::string& text : {note, name}) {
      const PlacedReceiptBlock& placed = blockWith(layout, text);
      const QTextLayout& laid = *placed.painter;
      QString printed;
      for (int i = 0; i < laid.lineCount(); ++i) {
        const QTextLine line = laid.lineAt(i);
        // The half dot of slack absorbs fractional glyph widths.
        EXPECT_LE(line.naturalTextWidth(), line.width() + 0.5);
        // Joins what the lines really cover, so text left off the last line would make the result
        // shorter than the original.
        printed += laid.text().mid(line.textStart(), line.textLength());
      }
      EXPECT_EQ(printed, laid.text()) << "every character lies on a printed line";
      // U+2026 is the ellipsis, the sign that a text had been shortened.
      EXPECT_FALSE(printed.contains(QChar(0x2026)));
      // std::get throws if the block is of another kind, so this also requires the name and the
      // note to be laid out as rows.
      const double size = std::get<ReceiptRowBlock>(placed.block).style.fontSize;
      EXPECT_DOUBLE_EQ(placed.rect.height(), laid.lineCount() * size * ReceiptRenderer::kLineHeightFactor)
          << "the block is as tall as all its lines";
    }
    EXPECT_GT(blockWith(layout, note).painter->lineCount(), 3);
    // The thermal bands cover the whole ticket, its last lines included.
    int rows = 0;
    for (const QImage& band : renderer.renderImageBands(document, 200, width)) rows += band.height();
    EXPECT_EQ(rows, int(std::ceil(layout.height)));
    if (width == 384) {
      // The canvas needs no fill: its height is the sum of the band heights, so the stacked bands
      // cover it completely.
      QImage whole(width, rows, QImage::Format_RGB32);
      QPainter canvas(&whole);
      int top = 0;
      for (const QImage& band : renderer.renderImageBands(document, 200, width)) {
        canvas.drawImage(0, top, band);
        top += band.height();
      }
      // Ends painting before the image is saved.
      canvas.end();
      save(whole, QStringLiteral("receipt_long_note_58mm.png"));
    }
  }
}

// Emoji in names print from the bundled monochrome fallback (the print font has none): dots in
// the glyph's shape, not an empty box nor a colour bitmap thresholded into a blot.
TEST(ReceiptRendererTest, EmojiPrintFromTheBundledMonochromeFallback) {
  EXPECT_TRUE(QFile::exists(QStringLiteral(":/receipt_fonts/Symbola-LICENSE.txt"))) << "the licence travels with the font";
  // Qt keeps substitutes in lower case.
  EXPECT_TRUE(QFont::substitutes(receiptFontFamily()).contains(QStringLiteral("Symbola"), Qt::CaseInsensitive));
  const std::string pizza = "\xF0\x9F\x8D\x95";
  const ReceiptDocument document{{textBlock(pizza, {.fontSize = 40})}};
  const ReceiptRenderLayout layout = renderer.layoutDocument(document, 384);
  QStringList families;
  for (const QGlyphRun& run : layout.placed[0].painter->glyphRuns()) families << run.rawFont().familyName();
  // Comparing whole lists requires exactly one glyph run; a second run from another font would
  // fail too.
  EXPECT_EQ(families, QStringList{QStringLiteral("Symbola")});
  const QImage band = renderer.renderImageBands(document, 200, 384)[0];
  save(band, QStringLiteral("receipt_emoji.png"));
  const QRectF r = layout.placed[0].rect;
  const int ink = blackCount(band, r.toRect());
  EXPECT_GT(ink, 0);
  // The block is 384 x 50 dots, so the ink must stay under 4800.
  EXPECT_LT(ink, int(r.width() * r.height() / 4)) << "a blot, not a glyph";
  // Not the box a character without a glyph prints as.
  const ReceiptDocument missing{{textBlock("\xF4\x8F\xBF\xBD", {.fontSize = 40})}};
  // Both documents have one character at the same size and so the same image size; a difference
  // therefore comes from the drawn shape.
  EXPECT_NE(band, renderer.renderImageBands(missing, 200, 384)[0]);
}

// An order note prints in italic; the print font's oblique face has no Arabic, Hebrew,
// Devanagari or CJK, so they print from the script fallbacks, slanted, never as boxes.
TEST(ReceiptRendererTest, NotesInEveryScriptPrintInRealGlyphs) {
  const char* notes[] = {
      "\u0628\u062F\u0648\u0646 \u0641\u0648\u0644 \u0633\u0648\u062F\u0627\u0646\u064A",
      "\u05DC\u05DC\u05D0 \u05D1\u05D5\u05D8\u05E0\u05D9\u05DD",
      "\u092E\u0942\u0902\u0917\u092B\u0932\u0940 \u0928\u0939\u0940\u0902",
      "\u4E0D\u8981\u82B1\u751F \u30D4\u30FC\u30CA\u30C3\u30C4\u306A\u3057",
      "\u03C7\u03C9\u03C1\u03AF\u03C2 \u0431\u0435\u0437 \u043E\u0440\u0435\u0445\u043E\u0432",
  };
  for (const char* note : notes) {
    // Upright and italic are both tried, because choosing an oblique face can lead to a different
    // fallback font for the same script.
    for (const bool italic : {false, true}) {
      SCOPED_TRACE(std::string(note) + (italic ? " italic" : ""));
      const ReceiptDocument document{{textBlock(note, {.fontSize = 24, .italic = italic})}};
      const ReceiptRenderLayout layout = renderer.layoutDocument(document, 384);
      // One note can be split into several runs with different fonts, so each run is checked.
      // Glyph index 0 is the one a font uses for a character it does not have.
      for (const QGlyphRun& run : layout.placed[0].painter->glyphRuns())
        for (const quint32 glyph : run.glyphIndexes())
          EXPECT_NE(glyph, 0u) << run.rawFont().familyName().toStdString();
    }
  }
}

// A bill's visit id beside its short label prints on one line on 80 mm paper, not broken after
// 0.4 of the width; a value too long to sit beside its label still wraps there.
TEST(ReceiptRendererTest, ALabelAndALongValueThatFitShareOneLine) {
  const ReceiptDocument bill = ReceiptDocumentBuilder().buildSessionReceipt(testing::paidFinalBill(), "Spice House", {},
                                                                            false);
  const ReceiptRenderLayout layout = renderer.layoutDocument(bill, 576);
  // Points into layout.placed, which is const and stays in scope, so the pointer remains valid.
  // The label is compared whole, so a longer text that contains the word does not match.
  const PlacedReceiptBlock* session = nullptr;
  for (const PlacedReceiptBlock& placed : layout.placed)
    if (placed.painter && placed.painter->text() == QStringLiteral("Session")) session = &placed;
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->rightPainter->lineCount(), 1);
  // One line at size 20; a wrapped value would make the row at least 50 high.
  EXPECT_EQ(session->rect.height(), 25.0);

  const ReceiptRowBlock tooLong{ReceiptSection::locked, "Session", std::string(60, '8'), {.fontSize = 20}, 0, false};
  const ReceiptRenderLayout wrapped = renderer.layoutDocument(ReceiptDocument{{tooLong}}, 576);
  EXPECT_GT(wrapped.placed[0].rightPainter->lineCount(), 1);
  // 0.4 x 560 = 224 is the right column's cap when label and value cannot share a line; the half
  // dot allows for rounding.
  EXPECT_LE(wrapped.placed[0].rightPainter->lineAt(0).width(), 0.4 * 560 + 0.5);
}

// The isolation marks around a right-to-left name are layout marks, not characters: a ticket
// prints no ink for them (every print is a picture, so no code page ever sees them).
TEST(ReceiptRendererTest, IsolationMarksPrintNothing) {
  const std::string fsi = "\u2068";
  const std::string pdi = "\u2069";
  const ReceiptRowBlock marked{ReceiptSection::items, "2 x " + fsi + "Chicken Tikka" + pdi, "24.00", {.fontSize = 24}, 0,
                               false};
  // Differs from the marked row only in the two isolation characters, so a shift in the ink can
  // come from nothing else.
  const ReceiptRowBlock plain{ReceiptSection::items, "2 x Chicken Tikka", "24.00", {.fontSize = 24}, 0, false};
  const QImage withMarks = renderer.renderImageBands(ReceiptDocument{{marked}}, 200, 384)[0];
  const QImage without = renderer.renderImageBands(ReceiptDocument{{plain}}, 200, 384)[0];
  save(withMarks, QStringLiteral("receipt_isolation_marks.png"));
  save(without, QStringLiteral("receipt_isolation_none.png"));
  // The same ink in the same place: the marks split the text into runs, which may shade an edge
  // a little differently, but add no glyph and move nothing.
  const auto inkColumns = [](const QImage& band) {
    int first = -1, last = -1;
    for (int x = 0; x < band.width(); ++x)
      if (blackCount(band, QRect(x, 0, 1, band.height())) > 0) {
        if (first < 0) first = x;
        last = x;
      }
    return std::pair(first, last);
  };
  EXPECT_EQ(inkColumns(withMarks), inkColumns(without));
  const QRect whole = without.rect();
  // The ink may differ by 2 percent plus 2 dots: for 1000 black dots that is 22, enough for shaded
  // edges but less than an added glyph box would be likely to need.
  EXPECT_NEAR(blackCount(withMarks, whole), blackCount(without, whole), blackCount(without, whole) / 50.0 + 2);

  // An Arabic dish name with a number keeps the quantity on the left and the amount on the right.
  OrderModel order = sampleReceiptOrder();
  // The name ends in a digit, which could otherwise join the quantity in front of it when the line
  // is put in display order.
  order.items.edit()[0].name = "\u0634\u0627\u0648\u0631\u0645\u0627 2";
  const ReceiptDocument ticket = ReceiptDocumentBuilder().buildOrderReceipt("Spice House", {}, order, BusinessSettings{},
                                                                           false);
  const ReceiptRenderLayout layout = renderer.layoutDocument(ticket, 384);
  for (const PlacedReceiptBlock& placed : layout.placed) {
    // Finds the dish by the first letter of its name; other lines are passed over.
    if (!placed.painter || !placed.painter->text().contains(QChar(0x0634))) continue;
    const QTextLayout& text = *placed.painter;
    const QTextLine line = text.lineAt(0);
    const int name = text.text().indexOf(QChar(0x2068));
    // The isolation mark must stand after the quantity, or position 1 below would not lie in the
    // quantity.
    ASSERT_GT(name, 0);
    // cursorToX gives the place where a character is shown, not its order in the text. From the
    // mark onwards, each position must lie to the right of position 1, so the quantity stays on
    // the left.
    for (int i = name; i < text.text().size(); ++i) EXPECT_GT(line.cursorToX(i), line.cursorToX(1)) << i;
    save(renderer.renderImageBands(ReceiptDocument{{placed.block}}, 200, 384)[0],
         QStringLiteral("receipt_arabic_dish.png"));
    // Leaves after the first matching line, so the failure below is reached only when no line
    // holds the name.
    return;
  }
  FAIL() << "no printed line holds the Arabic name";
}

}  // namespace
}  // namespace quorvel
