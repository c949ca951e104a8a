/*
 * Checks the printer byte stream that encode builds from a list of rendered bands. A job is a
 * 5-byte prefix, then for each band an 11-byte header, the packed rows and a closing 0x0A, then an
 * 8-byte suffix. The first band's pixels therefore start at offset 16, where several tests read.
 * Lists that cannot be encoded end in typed exceptions whose exact messages are compared.
 */
#include "features/printing/receipts/receipt_raster_encoder.h"

#include "core/data/business/business_settings.h"
#include "core/errors/exceptions.h"
#include "features/printing/receipts/receipt_document_builder.h"
#include "features/printing/receipts/receipt_renderer.h"
#include "features/printing/receipts/sample_receipt_order.h"
#include "features/printing/receipts/thermal_order_print_service.h"
#include "features/printing/models/printer_paper_size.h"

#include <QImage>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

QImage whiteBand(int width, int height, QImage::Format format = QImage::Format_RGB32) {
  QImage band(width, height, format);
  band.fill(Qt::white);
  return band;
}

// Appends one char at a time, so the 0x00 values in the expected commands stay in the array
// instead of ending it.
QByteArray bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out.append(char(v));
  return out;
}

const QByteArray kPrefix = bytes({0x1B, 0x40, 0x1B, 0x33, 0x00});
const QByteArray kSuffix = bytes({0x1B, 0x32, 0x1B, 0x64, 0x03, 0x1D, 0x56, 0x30});

TEST(ReceiptRasterEncoderTest, OneWhiteBandOf384By120) {
  const QByteArray stream = ReceiptRasterEncoder::encode({whiteBand(384, 120)});
  // 5 prefix + 11 header + 48 bytes x 120 rows + 1 closing 0x0A + 8 suffix = 5785.
  EXPECT_EQ(stream.size(), 5785);
  EXPECT_EQ(stream.left(16), kPrefix + bytes({0x1B, 0x61, 0x30, 0x1D, 0x76, 0x30, 0x00, 0x30, 0x00, 0x78, 0x00}));
  EXPECT_EQ(stream.mid(16, 5760), QByteArray(5760, '\0'));
  EXPECT_EQ(stream.mid(16 + 5760), bytes({0x0A}) + kSuffix);
}

TEST(ReceiptRasterEncoderTest, ASmallBandByteForByte) {
  // 16 x 2: the first dot of row one, and all of row two, are black.
  QImage band = whiteBand(16, 2);
  band.setPixel(0, 0, qRgb(0, 0, 0));
  for (int x = 0; x < 16; ++x) band.setPixel(x, 1, qRgb(0, 0, 0));
  EXPECT_EQ(ReceiptRasterEncoder::encode({band}),
            kPrefix + bytes({0x1B, 0x61, 0x30, 0x1D, 0x76, 0x30, 0x00, 0x02, 0x00, 0x02, 0x00,  //
                             0x80, 0x00, 0xFF, 0xFF, 0x0A}) +
                kSuffix);

  // A width that is not a multiple of 8 is padded with white; other pixel formats read alike.
  QImage odd = whiteBand(10, 1, QImage::Format_RGB888);
  for (int x = 0; x < 10; ++x) odd.setPixel(x, 0, qRgb(0, 0, 0));
  // Bytes 12 and 13 hold the row width in bytes, low byte first: 10 dots need 2.
  EXPECT_EQ(ReceiptRasterEncoder::encode({odd}).mid(12, 2), bytes({0x02, 0x00}));
  // The leftmost dot is the highest bit, so the last two dots give 1100 0000, which is 0xC0.
  EXPECT_EQ(ReceiptRasterEncoder::encode({odd}).mid(16, 2), bytes({0xFF, 0xC0}));

  // A full row of 576 black dots is 72 bytes of FF.
  QImage black(576, 1, QImage::Format_RGB32);
  black.fill(Qt::black);
  EXPECT_EQ(ReceiptRasterEncoder::encode({black}).mid(16, 72), QByteArray(72, '\xFF'));
}

TEST(ReceiptRasterEncoderTest, ADotPrintsWhenItsWeightedBrightnessIsBelow55Percent) {
  struct Case {
    const char* name;
    QRgb pixel;
    bool black;
  };
  // The cases fit weights of 0.30 red, 0.59 green and 0.11 blue. (255, 95, 70) gives 76.5 + 56.05
  // + 7.7 = 140.25, which is 0.55 of 255 and stays white; one step less blue gives 140.14 and
  // prints. Alpha does not count: a fully transparent black still prints.
  const Case cases[] = {
      {"mid grey (0.5)", qRgb(128, 128, 128), true},
      {"light grey (0.6)", qRgb(153, 153, 153), false},
      {"pure red (0.3)", qRgb(255, 0, 0), true},
      {"pure yellow (0.89)", qRgb(255, 255, 0), false},
      {"just below 0.55", qRgb(255, 95, 69), true},
      {"exactly 0.55", qRgb(255, 95, 70), false},
      {"black with no alpha", qRgba(0, 0, 0, 0), true},
      {"white", qRgb(255, 255, 255), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QImage band(8, 1, QImage::Format_ARGB32);
    band.fill(c.pixel);
    EXPECT_EQ(ReceiptRasterEncoder::encode({band}).at(16), c.black ? '\xFF' : '\x00');
  }
}

TEST(ReceiptRasterEncoderTest, A450RowReceiptAt576DotsIsThreeBands) {
  const std::vector<QImage> bands = {whiteBand(576, 200), whiteBand(576, 200), whiteBand(576, 50)};
  const QByteArray stream = ReceiptRasterEncoder::encode(bands);
  EXPECT_EQ(stream.size(), 32449);
  // The second header follows the first band's 0x0A: 0x48 is 72 bytes a row, 0xC8 is 200 rows. The
  // whole job is 5 + 2 x (12 + 14400) + (12 + 3600) + 8 = 32449 bytes.
  EXPECT_EQ(stream.mid(5 + 11 + 14400 + 1, 11), bytes({0x1B, 0x61, 0x30, 0x1D, 0x76, 0x30, 0x00, 0x48, 0x00, 0xC8, 0x00}));
  EXPECT_TRUE(stream.endsWith(kSuffix));

  // The document road: the sample rendered at 42 columns is 504 dots, 63 bytes a row.
  const ReceiptDocument sample =
      ReceiptDocumentBuilder().buildOrderReceipt("Spice House", {}, sampleReceiptOrder(), BusinessSettings{}, false);
  const QByteArray ticket = ThermalOrderPrintService().buildDocumentBytes(sample, 42, PrinterPaperSize::mm80);
  EXPECT_EQ(ticket.mid(12, 2), bytes({63, 0x00}));
  EXPECT_TRUE(ticket.startsWith(kPrefix) && ticket.endsWith(kSuffix));
}

TEST(ReceiptRasterEncoderTest, BadBandListsAreRefusedBeforeAnyByte) {
  try {
    // The first band is valid, so the row limit has to be checked on later bands too.
    ReceiptRasterEncoder::encode({whiteBand(576, 200), whiteBand(576, 201)});
    ADD_FAILURE() << "a band of 201 rows was encoded";
  } catch (const ArgumentError& error) {
    EXPECT_STREQ(error.what(),
                 "Band of 201px exceeds the 200-row printer buffer limit. Render with bandHeightDots: bandHeight.");
  }
  try {
    ReceiptRasterEncoder::encode({});
    ADD_FAILURE() << "an empty list was encoded";
  } catch (const ArgumentError& error) {
    EXPECT_STREQ(error.what(), "A receipt job needs at least one rendered band.");
  }
  try {
    // A default QImage is null and has no rows to exceed the limit, so it meets a different check
    // and a StateError.
    ReceiptRasterEncoder::encode({whiteBand(576, 10), QImage()});
    ADD_FAILURE() << "an unreadable band was encoded";
  } catch (const StateError& error) {
    EXPECT_STREQ(error.what(), "Couldn't read the rendered receipt image.");
  }
}

}  // namespace
}  // namespace quorvel
