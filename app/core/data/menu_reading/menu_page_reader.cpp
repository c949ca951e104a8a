#include "core/data/menu_reading/menu_page_reading.h"

#include "core/data/menu_reading/menu_dark_bands.h"
#include "core/data/menu_reading/menu_ocr_engine.h"
#include "core/data/menu_reading/menu_page_leveling.h"
#include "core/data/menu_reading/menu_photo_bytes.h"
#include "core/data/menu_reading/menu_price_token.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTransform>

#include <leptonica/allheaders.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>
#include <tesseract/ocrclass.h>

#include <algorithm>
#include <cstring>
#include <cctype>
#include <memory>
#include <mutex>

// From the OpenMP runtime tesseract is built with (not every compiler here ships its header).
extern "C" void omp_set_max_active_levels(int levels) __attribute__((weak));

namespace quorvel {

namespace {

using SteadyTime = std::chrono::steady_clock::time_point;

MenuPageWords recogniseImage(const QImage& image, SteadyTime deadline, MenuOcrEngine& engine);

void stopAtDeadline(SteadyTime deadline) {
  if (std::chrono::steady_clock::now() >= deadline) throw MenuReadingError(MenuReadingError::Kind::timedOut, kMenuTooSlowText);
}

// Tesseract spreads each step over a team of OpenMP threads that spin while they wait. On a busy
// device or server that made a page several times slower than one thread reading it alone, and
// the spinning took cores from everything else. No parallel region on the calling thread gets
// a team (the setting is the thread's own, so it is made on every reading thread).
void readOnThisThreadOnly() {
  if (omp_set_max_active_levels) omp_set_max_active_levels(0);
  // Leptonica reports boxes clipped at a picture's edge on stderr as it works; the reader
  // answers with its own texts.
  setMsgSeverity(L_SEVERITY_NONE);
}

// Poppler reports damaged files on stderr by default; the reader answers with its own text.
void quietPoppler() {
  static std::once_flag once;
  std::call_once(once, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
}

// Words worth reading: at least a few with a letter in them.
bool hasUsableText(const MenuPageWords& page) {
  int words = 0;
  for (const auto& word : page.words)
    if (std::any_of(word.text.begin(), word.text.end(), [](unsigned char c) { return std::isalpha(c) || c >= 0x80; }))
      if (++words >= 3) return true;
  return false;
}

MenuPageWords pdfPageWords(const poppler::page& page) {
  const auto rect = page.page_rect();
  MenuPageWords words{.width = rect.width(), .height = rect.height(), .words = {}};
  for (const auto& box : page.text_list(poppler::page::text_list_include_font)) {
    // Ligatures and other compatibility forms ("ﬀ") read as the letters they stand for.
    const auto bytes = box.text().to_utf8();
    const std::string text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()))
                                 .normalized(QString::NormalizationForm_KC)
                                 .trimmed()
                                 .toStdString();
    if (text.empty()) continue;
    const auto b = box.bbox();
    words.words.push_back({.text = text, .left = b.x(), .top = b.y(), .width = b.width(),
                           .height = b.height(), .fontSize = box.get_font_size(), .confidence = 100});
  }
  return words;
}

QImage renderedPdfPage(const poppler::page& page) {
  const auto rect = page.page_rect();
  double dpi = kMenuOcrDpi;
  const double longest = std::max(rect.width(), rect.height()) / 72.0;
  if (longest > 0 && longest * dpi > kMenuOcrSideLimit) dpi = kMenuOcrSideLimit / longest;
  poppler::page_renderer renderer;
  renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
  renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
  renderer.set_image_format(poppler::image::format_gray8);
  const poppler::image image = renderer.render_page(&page, dpi, dpi);
  if (!image.is_valid()) throw MenuReadingError(MenuReadingError::Kind::unreadable, kMenuPdfUnreadableText);
  const QImage view(reinterpret_cast<const uchar*>(image.const_data()), image.width(), image.height(),
                    image.bytes_per_row(), QImage::Format_Grayscale8);
  return view.copy();  // the poppler image goes when this returns
}

void readPdf(const MenuPageFile& file, SteadyTime deadline, MenuOcrEngine& engine, MenuPagesRead& read) {
  quietPoppler();
  std::unique_ptr<poppler::document> document(
      poppler::document::load_from_raw_data(file.bytes.constData(), int(file.bytes.size())));
  if (!document || document->is_locked()) throw MenuReadingError(MenuReadingError::Kind::unreadable, kMenuPdfUnreadableText);
  const int pages = document->pages();
  if (pages <= 0) throw MenuReadingError(MenuReadingError::Kind::unreadable, kMenuPdfUnreadableText);
  if (pages > kMenuPdfPageLimit) read.warnings.push_back(kMenuFirstPagesText);
  for (int at = 0; at < std::min(pages, kMenuPdfPageLimit); ++at) {
    stopAtDeadline(deadline);
    std::unique_ptr<poppler::page> page(document->create_page(at));
    if (!page) throw MenuReadingError(MenuReadingError::Kind::unreadable, kMenuPdfUnreadableText);
    auto words = pdfPageWords(*page);
    if (!hasUsableText(words)) {
      // A scanned page: read its picture, in the page's own units so columns keep their scale.
      const QImage picture = renderedPdfPage(*page);
      auto seen = recogniseImage(picture, deadline, engine);
      const double scale = picture.width() > 0 ? words.width / picture.width() : 1;
      for (auto& word : seen.words) {
        word.left *= scale;
        word.top *= scale;
        word.width *= scale;
        word.height *= scale;
      }
      seen.width = words.width;
      seen.height = words.height;
      words = std::move(seen);
    }
    read.pages.push_back(std::move(words));
  }
}

// Decodes a photo on this (worker) thread; one over the pixel limit is refused before decoding,
// and one cut off is refused rather than read in part. A photo larger than OCR reads is decoded
// at the size it is read at: a phone's 48 MP JPEG whole is over Qt's decoding limit, and a
// JPEG scales while it decodes.
QImage decodedPhoto(const QByteArray& bytes) {
  if (!menuPhotoComplete(bytes)) throw MenuReadingError(MenuReadingError::Kind::unreadable, kMenuPhotoIncompleteText);
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  if (!size.isValid() || std::int64_t(size.width()) * size.height() > kMenuImagePixelLimit)
    throw MenuReadingError(MenuReadingError::Kind::unreadable, kMenuPhotoUnreadableText);
  if (std::max(size.width(), size.height()) > kMenuOcrSideLimit)
    reader.setScaledSize(size.scaled(kMenuOcrSideLimit, kMenuOcrSideLimit, Qt::KeepAspectRatio));
  QImage image = reader.read();
  if (image.isNull()) throw MenuReadingError(MenuReadingError::Kind::unreadable, kMenuPhotoUnreadableText);
  return image;
}

struct PixRelease {
  void operator()(Pix* pix) const { pixDestroy(&pix); }
};

std::unique_ptr<Pix, PixRelease> pixOf(const QImage& gray) {
  std::unique_ptr<Pix, PixRelease> pix(pixCreate(gray.width(), gray.height(), 8));
  if (!pix) throw MenuReadingError(MenuReadingError::Kind::unreadable, kMenuPhotoUnreadableText);
  l_uint32* data = pixGetData(pix.get());
  const int wordsPerLine = pixGetWpl(pix.get());
  // Leptonica keeps the first of every four pixels in the high byte of a 32-bit word.
  const int whole = gray.width() / 4;
  for (int y = 0; y < gray.height(); ++y) {
    const uchar* from = gray.constScanLine(y);
    l_uint32* to = data + std::ptrdiff_t(y) * wordsPerLine;
    for (int at = 0; at < whole; ++at, from += 4)
      to[at] = l_uint32(from[0]) << 24 | l_uint32(from[1]) << 16 | l_uint32(from[2]) << 8 | l_uint32(from[3]);
    for (int x = whole * 4; x < gray.width(); ++x, ++from) SET_DATA_BYTE(to, x, *from);
  }
  return pix;
}

QImage imageOf(Pix* pix) {
  QImage gray(int(pixGetWidth(pix)), int(pixGetHeight(pix)), QImage::Format_Grayscale8);
  const l_uint32* data = pixGetData(pix);
  const int wordsPerLine = pixGetWpl(pix);
  for (int y = 0; y < gray.height(); ++y) {
    const l_uint32* from = data + std::ptrdiff_t(y) * wordsPerLine;
    uchar* to = gray.scanLine(y);
    for (int x = 0; x < gray.width(); ++x) to[x] = uchar(GET_DATA_BYTE(from, x));
  }
  return gray;
}

// A page scanned or photographed a little askew, turned level by leptonica's own skew finding:
// the words of one printed line then stand level however wide the page.
std::unique_ptr<Pix, PixRelease> straightened(const QImage& gray) {
  auto pix = pixOf(gray);
  if (std::unique_ptr<Pix, PixRelease> level{pixDeskew(pix.get(), 0)}) return level;
  return pix;
}

// The page stood upright: a photo taken with the phone on its side (or upside down) and saved
// without an orientation tag. The orientation model reads a smaller copy; it needs only the
// shapes of the letters.
QImage upright(QImage gray, MenuOcrEngine& engine) {
  constexpr int kOrientationSide = 1600;
  const QImage small = std::max(gray.width(), gray.height()) > kOrientationSide
                           ? gray.scaled(kOrientationSide, kOrientationSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                           : gray;
  const auto pix = pixOf(small);
  const int turned = engine.pageTurnDegrees(pix.get());
  if (turned == 0) return gray;
  return gray.transformed(QTransform().rotate(-turned));
}

struct BoxaRelease {
  void operator()(Boxa* boxes) const { boxaDestroy(&boxes); }
};

struct InkBox {
  int left, top, right, bottom;
};

// Ink that sparse reading gave no word for, in blots of a line's height: tesseract's sparse mode
// drops a lone figure ("6") as noise, and that is most often a whole-number price. Neighbouring
// blots on one line come together as one word; leader dots are too small to count.
std::vector<InkBox> unreadInk(Pix* binary, const std::vector<InkBox>& read, int lineHeight) {
  std::vector<InkBox> blots;
  Boxa* found = pixConnComp(binary, nullptr, 8);
  if (!found) return blots;
  const std::unique_ptr<Boxa, BoxaRelease> boxes(found);
  const auto covered = [&](const InkBox& box) {
    return std::any_of(read.begin(), read.end(), [&](const InkBox& word) {
      return box.left <= word.right + 2 && box.right + 2 >= word.left && box.top <= word.bottom + 2 &&
             box.bottom + 2 >= word.top;
    });
  };
  for (int at = 0; at < boxaGetCount(boxes.get()); ++at) {
    l_int32 x = 0, y = 0, w = 0, h = 0;
    if (boxaGetBoxGeometry(boxes.get(), at, &x, &y, &w, &h) != 0) continue;
    if (h < lineHeight * 0.5 || h > lineHeight * 1.6 || w > lineHeight * 1.5) continue;
    const InkBox blot{x, y, x + w, y + h};
    if (!covered(blot)) blots.push_back(blot);
  }
  std::sort(blots.begin(), blots.end(), [](const InkBox& a, const InkBox& b) { return a.left < b.left; });
  std::vector<InkBox> words;
  for (const auto& blot : blots) {
    const auto joins = std::find_if(words.begin(), words.end(), [&](const InkBox& word) {
      const int overlap = std::min(word.bottom, blot.bottom) - std::max(word.top, blot.top);
      return overlap > (blot.bottom - blot.top) / 2 && blot.left - word.right < lineHeight / 2;
    });
    if (joins == words.end()) {
      words.push_back(blot);
    } else {
      joins->left = std::min(joins->left, blot.left);
      joins->top = std::min(joins->top, blot.top);
      joins->right = std::max(joins->right, blot.right);
      joins->bottom = std::max(joins->bottom, blot.bottom);
    }
  }
  return words;
}

int medianHeight(std::vector<int> heights) {
  if (heights.empty()) return 0;
  std::nth_element(heights.begin(), heights.begin() + std::ptrdiff_t(heights.size() / 2), heights.end());
  return heights[heights.size() / 2];
}

MenuPageWords recogniseImage(const QImage& image, SteadyTime deadline, MenuOcrEngine& engine) {
  stopAtDeadline(deadline);
  readOnThisThreadOnly();
  QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
  double scale = 1;
  if (std::max(gray.width(), gray.height()) > kMenuOcrSideLimit) {
    gray = gray.scaled(kMenuOcrSideLimit, kMenuOcrSideLimit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scale = double(image.width()) / gray.width();
  }
  gray = upright(levelledMenuPage(gray), engine);
  MenuPageWords words{.width = gray.width() * scale, .height = gray.height() * scale, .words = {}};
  std::unique_ptr<Pix, PixRelease> straight = straightened(gray);
  // Bands behind headings are found on the levelled page, where their edges run along the pixels.
  if (pixGetDepth(straight.get()) == 8)
    if (QImage level = imageOf(straight.get()); invertDarkMenuBands(level) > 0) straight = pixOf(level);
  tesseract::TessBaseAPI& api = engine.forPage();
  api.SetImage(straight.get());
  api.SetSourceResolution(kMenuOcrDpi);
  tesseract::ETEXT_DESC monitor;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  monitor.set_deadline_msecs(int(std::clamp<std::int64_t>(left.count(), 1, 1'000'000'000)));
  const int failed = api.Recognize(&monitor);
  stopAtDeadline(deadline);
  if (failed != 0) throw MenuReadingError(MenuReadingError::Kind::unreadable, kMenuPhotoUnreadableText);
  std::vector<InkBox> read;
  std::vector<int> heights;
  const auto keep = [&](std::string text, const InkBox& box, double confidence) {
    words.words.push_back({.text = std::move(text), .left = box.left * scale, .top = box.top * scale,
                           .width = (box.right - box.left) * scale, .height = (box.bottom - box.top) * scale,
                           .fontSize = 0, .confidence = confidence});
  };
  {
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it) return words;
    do {
      std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
      if (!text || !*text.get()) continue;
      int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      if (!it->BoundingBox(tesseract::RIL_WORD, &x1, &y1, &x2, &y2)) continue;
      const InkBox box{x1, y1, x2, y2};
      read.push_back(box);
      if (std::any_of(text.get(), text.get() + std::strlen(text.get()), [](unsigned char c) { return std::isalpha(c); }))
        heights.push_back(y2 - y1);
      keep(text.get(), box, double(it->Confidence(tesseract::RIL_WORD)));
    } while (it->Next(tesseract::RIL_WORD));
  }
  // Re-read the ink sparse reading skipped, each blot as one word of price characters only.
  const int lineHeight = medianHeight(heights);
  std::unique_ptr<Pix, PixRelease> binary(api.GetThresholdedImage());
  if (lineHeight > 4 && binary) {
    api.SetPageSegMode(tesseract::PSM_SINGLE_WORD);
    api.SetVariable("tessedit_char_whitelist", "0123456789.,\u00A3\u20AC$");
    const int pad = std::max(2, lineHeight / 4);
    int tries = 0;
    for (const auto& blot : unreadInk(binary.get(), read, lineHeight)) {
      if (++tries > kMenuInkRereadLimit) break;
      stopAtDeadline(deadline);
      const int left = std::max(0, blot.left - pad), top = std::max(0, blot.top - pad);
      api.SetRectangle(left, top, blot.right + pad - left, blot.bottom + pad - top);
      std::unique_ptr<char[]> text(api.GetUTF8Text());
      if (!text) continue;
      std::string token = QString::fromUtf8(text.get()).trimmed().toStdString();
      if (token.empty() || !menuPricePence(token)) continue;
      keep(std::move(token), blot, double(api.MeanTextConf()));
    }
  }
  return words;
}

// A picture on its own, as a whole reading: the models load for it alone.
MenuPageWords recogniseOneImage(const QImage& image, SteadyTime deadline) {
  MenuOcrEngine engine;
  return recogniseImage(image, deadline, engine);
}

MenuPagesRead readPages(const std::vector<MenuPageFile>& files, SteadyTime deadline) {
  MenuPagesRead read;
  MenuOcrEngine engine;
  for (const auto& file : files) {
    stopAtDeadline(deadline);
    if (file.mimeType == "application/pdf") {
      readPdf(file, deadline, engine, read);
    } else {
      read.pages.push_back(recogniseImage(decodedPhoto(file.bytes), deadline, engine));
    }
  }
  if (std::none_of(read.pages.begin(), read.pages.end(), hasUsableText))
    throw MenuReadingError(MenuReadingError::Kind::unreadable, kMenuNoTextText);
  return read;
}

}  // namespace
}  // namespace quorvel

extern "C" Q_DECL_EXPORT const quorvel::MenuPageReading* quorvel_menu_page_reading() {
  static const quorvel::MenuPageReading reading{&quorvel::readPages, &quorvel::recogniseOneImage};
  return &reading;
}
