/*
 * Checks what comes out when picture bytes are prepared for a menu import: the longer side held to
 * 3000 pixels, the EXIF turn applied, transparency laid over white, metadata left out, and an
 * empty optional for input that can't be used. Pictures are drawn in memory, encoded by Qt, handed
 * to the preparation call and decoded again, so the tests judge the resulting bytes. Most tests
 * call the direct form; the last one awaits the form that returns a task.
 */
#include "features/menu_import/services/menu_import_image.h"
#include "support/run_task.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImage>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

QByteArray encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

QImage decoded(const QByteArray& bytes) { return QImage::fromData(bytes); }

// The JPEG segment markers up to the image data.
std::vector<unsigned char> markersOf(const QByteArray& jpeg) {
  std::vector<unsigned char> markers;
  // Starts past the two-byte SOI marker, which carries no length.
  qsizetype at = 2;
  while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xFF) {
    const unsigned char marker = uchar(jpeg[at + 1]);
    markers.push_back(marker);
    // After SOS comes compressed data, where stepping from marker to length no longer works.
    if (marker == 0xDA) break;
    // The big-endian length counts its own two bytes but not the marker's, so a length of 16 moves
    // on by 18.
    at += 2 + ((uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]));
  }
  return markers;
}

// A JPEG whose EXIF says "turn 90 degrees clockwise to show" (orientation 6).
QByteArray jpegTurnedSix(const QImage& stored) {
  const QByteArray plain = encoded(stored, "JPEG");
  // Sizes are given for these literals because they hold NUL bytes, at which a plain C string
  // would end.
  QByteArray exif("Exif\0\0", 6);
  exif += QByteArray("MM\0\x2A\0\0\0\x08", 8);  // big-endian TIFF, first IFD at 8
  exif += QByteArray("\0\x01", 2);                // one entry
  exif += QByteArray("\x01\x12\0\x03\0\0\0\x01\0\x06\0\0", 12);  // Orientation, SHORT, 1, 6
  exif += QByteArray("\0\0\0\0", 4);              // no next IFD
  QByteArray segment("\xFF\xE1", 2);
  // The length field counts itself: 6 + 8 + 2 + 12 + 4 = 32 bytes of EXIF give 34, written high
  // byte first.
  const int length = int(exif.size()) + 2;
  segment += char(length >> 8);
  segment += char(length & 0xFF);
  segment += exif;
  // The segment goes straight after SOI, ahead of whatever the encoder wrote.
  return plain.left(2) + segment + plain.mid(2);
}

TEST(MenuImportImage, PhotosAreBoundedOnTheirLongerSide) {
  // Both sides shrink by one factor: 4000x3000 times 3000/4000 is 3000x2250. A picture already
  // within 3000 keeps its size.
  const struct {
    QSize given;
    QSize prepared;
  } cases[] = {
      {{4000, 3000}, {3000, 2250}},
      {{2000, 4000}, {1500, 3000}},
      {{3000, 3000}, {3000, 3000}},
      {{1000, 800}, {1000, 800}},
  };
  for (const auto& c : cases) {
    QImage image(c.given, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const auto prepared = prepareMenuImportImageNow(encoded(image, "PNG"));
    ASSERT_TRUE(prepared.has_value());
    EXPECT_EQ(decoded(*prepared).size(), c.prepared);
    // A PNG comes back as a JPEG even when it needed no scaling.
    EXPECT_TRUE(prepared->startsWith("\xFF\xD8"));
  }
}

TEST(MenuImportImage, TurnsUprightFlattensOverWhiteAndKeepsNoMetadata) {
  QImage wide(60, 20, QImage::Format_RGB32);
  wide.fill(Qt::blue);
  const auto upright = prepareMenuImportImageNow(jpegTurnedSix(wide));
  ASSERT_TRUE(upright.has_value());
  EXPECT_EQ(decoded(*upright).size(), QSize(20, 60));

  QImage clear(30, 30, QImage::Format_ARGB32);
  clear.fill(Qt::transparent);
  const auto flat = prepareMenuImportImageNow(encoded(clear, "PNG"));
  ASSERT_TRUE(flat.has_value());
  const QColor corner = decoded(*flat).pixelColor(15, 15);
  // JPEG is lossy, so white is accepted from a lightness of 250 instead of exactly 255.
  EXPECT_GE(corner.lightness(), 250);

  // What a camera or editor leaves: EXIF, a colour profile and comments.
  QImage annotated(40, 30, QImage::Format_RGB32);
  annotated.fill(Qt::red);
  annotated.setText("Description", "Taken at 12 Quay Street");
  annotated.setColorSpace(QColorSpace::SRgb);
  for (const QByteArray& given : {jpegTurnedSix(annotated), encoded(annotated, "JPEG"), encoded(annotated, "PNG")}) {
    const auto prepared = prepareMenuImportImageNow(given);
    ASSERT_TRUE(prepared.has_value());
    for (unsigned char marker : markersOf(*prepared)) {
      EXPECT_NE(marker, 0xE1) << "APP1 (EXIF)";
      EXPECT_NE(marker, 0xE2) << "APP2 (ICC profile)";
      EXPECT_NE(marker, 0xFE) << "COM";
    }
  }
}

TEST(MenuImportImage, WhatIsNoUsablePictureGivesNone) {
  // The third input is a bare PGM header claiming 10001 x 10000 pixels, a little over 100 million,
  // with no pixel data after it.
  for (const QByteArray& bytes : {QByteArray(), QByteArray("not a picture"), QByteArray("P5\n10001 10000\n255\n"),
                                  QByteArray("\xFF\xD8\xFF\xE0 truncated", 15)}) {
    EXPECT_FALSE(prepareMenuImportImageNow(bytes).has_value()) << bytes.left(12).toStdString();
  }
}

TEST(MenuImportImage, PreparesOnAWorker) {
  QImage image(200, 100, QImage::Format_RGB32);
  image.fill(Qt::gray);
  const auto prepared = testing::runTask(prepareMenuImportImage(encoded(image, "PNG")));
  ASSERT_TRUE(prepared.has_value());
  EXPECT_EQ(decoded(*prepared).size(), QSize(200, 100));
}

}  // namespace
}  // namespace quorvel
