// Reading a printed menu. Each figure beside its floor, measured interleaved in one run:
// - `parse` of a 10-page text PDF (400 dishes) on the in-memory engine (upload, the function,
//   the history document) against poppler's bare extraction of its words. Target: at most 2x.
// - two photo pages through the function against bare tesseract on the same pixels. Target: at
//   most 1.3x.
// - preparing a 4000x3000 photo against a bare Qt decode, scale and JPEG encode. Target: 1.3x.
// - the parser on 10 pages against the parser on 1. Target: at most 12x.
// - the parser on 10 pages against a bare line reader of the same words: sorted into lines by
//   column and top, each line a heading (larger type, no price) or a dish with the price at its end,
//   the text between taken as its description. Target: at most 15x; ours also finds the
//   columns wherever they fall, leader dots, choices and doubtful prices, which the bare reader
//   knows nothing of.
#include "core/data/firebase/cloud_backend.h"
#include "core/data/firebase/cloud_functions.h"
#include "core/data/firebase/parse_menu_import.h"
#include "core/data/menu_reading/menu_import_pages.h"
#include "core/data/menu_reading/menu_page_reader.h"
#include "core/data/menu_reading/menu_text_parser.h"
#include "features/menu_import/services/menu_import_backend_api.h"
#include "features/menu_import/services/menu_import_image.h"
#include "support/menu_test_page.h"

#include "interleaved.h"

#include <QBuffer>
#include <QCoroTask>
#include <QGuiApplication>
#include <QImage>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>
#include <tesseract/baseapi.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <dlfcn.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace quorvel;
using namespace std::chrono_literals;

volatile std::size_t sink = 0;

std::size_t popplerWords(const QByteArray& pdf) {
  std::unique_ptr<poppler::document> document(poppler::document::load_from_raw_data(pdf.constData(), int(pdf.size())));
  std::size_t words = 0;
  for (int at = 0; at < document->pages(); ++at) {
    std::unique_ptr<poppler::page> page(document->create_page(at));
    words += page->text_list(poppler::page::text_list_include_font).size();
  }
  return words;
}

std::size_t bareTesseract(const QImage& gray, int dpi) {
  // One thread, as the reader has tesseract read: its OpenMP runtime comes in with tesseract.
  if (const auto levels = reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"))) levels(0);
  tesseract::TessBaseAPI api;
  api.Init(nullptr, kMenuOcrLanguages, tesseract::OEM_LSTM_ONLY);  // the models the reader loads
  api.SetVariable("debug_file", "/dev/null");
  api.SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
  api.SetImage(gray.constBits(), gray.width(), gray.height(), 1, int(gray.bytesPerLine()));
  api.SetSourceResolution(dpi);
  api.Recognize(nullptr);
  std::unique_ptr<char[]> text(api.GetUTF8Text());
  api.End();
  return text ? std::strlen(text.get()) : 0;
}

QByteArray bareQtPrepare(const QByteArray& bytes) {
  QImage image = QImage::fromData(bytes);
  image = image.scaledToWidth(3000, Qt::SmoothTransformation);
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", 84);
  return jpeg;
}

// Two pages in a smoke run, which CI makes of a sanitized, unoptimised build.
int pdfPages() { return bench::sized(10, 2); }

QByteArray photoOf4000x3000() {
  QImage image = testing::printedMenuImage(300).scaled(4000, 3000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", 92);
  return jpeg;
}

// The owner of a restaurant on an in-memory engine, with this device's cloud app.
struct Restaurant {
  std::shared_ptr<cloud::CloudBackend> backend = cloud::CloudBackend::inMemory();
  std::shared_ptr<cloud::CloudApp> till = backend->connectDevice();
  std::string business;
  std::string token;

  Restaurant() {
    const auto session = backend->accounts()->createAccount("owner@example.com", "secret1");
    business = session.account.uid;
    token = backend->accounts()->issueIdToken(session.refreshToken);
    QCoro::waitFor(till->auth()->signInWithEmailAndPassword("owner@example.com", "secret1"));
  }
};

void parseAgainstPoppler() {
  Restaurant restaurant;
  const QByteArray pdf = testing::printedMenuPdf(pdfPages());
  MenuImportBackendApi api(restaurant.till->storage(),
                           CloudFunctions::create(restaurant.till->functions(), CloudFunctions::tokensOf(restaurant.till->auth())),
                           restaurant.business);
  const MenuImportPickedSource source{.sourceType = MenuImportSourceType::pdf,
                                      .files = {{.name = "menu.pdf", .bytes = pdf, .mimeType = "application/pdf", .optimized = false}}};
  bench::interleave("Reading a 10-page text PDF (400 dishes)",
                    {"poppler's words of every page", [&] { sink = popplerWords(pdf); }, {}},
                    {"parse: upload, parseMenuImport, history document",
                     [&] { sink = QCoro::waitFor(api.parse(source, [](std::string) {})).draft.items.size(); }, {}},
                    5, 2, 2.0);
}

void photosAgainstTesseract() {
  Restaurant restaurant;
  const int dpi = bench::sized(300, 150);
  const QByteArray png = testing::printedMenuPng(dpi);
  const QImage gray = QImage::fromData(png).convertToFormat(QImage::Format_Grayscale8);
  const std::string importId = "import_" + std::string(40, 'b');
  const auto upload = [&] {
    for (std::size_t at = 0; at < 2; ++at)
      restaurant.backend->uploads()->put(menuImportPagePath(restaurant.business, importId, menuImportPageName(at, "image/png")),
                                         png, "image/png", {}, cloud::RequestAuth{restaurant.business, "", true});
  };
  nlohmann::json files = nlohmann::json::array();
  for (std::size_t at = 0; at < 2; ++at)
    files.push_back({{"storagePath", menuImportPagePath(restaurant.business, importId, menuImportPageName(at, "image/png"))},
                     {"mimeType", "image/png"}});
  const QByteArray body = QByteArray::fromStdString(
      nlohmann::json{{"data", {{"businessId", restaurant.business}, {"importId", importId}, {"sourceType", "photo"}, {"files", files}}}}
          .dump());
  upload();
  bench::interleave("Reading two photo pages (300 dpi A4)",
                    {"bare tesseract on the same pixels, two pages", [&] { sink = bareTesseract(gray, dpi) + bareTesseract(gray, dpi); }, {}},
                    {"parseMenuImport on the engine",
                     [&] {
                       const auto answer = QCoro::waitFor(restaurant.backend->functions()->call(
                           cloud::kParseMenuImportFunction, body, restaurant.token, std::chrono::seconds(330)));
                       if (answer.status != 200) std::abort();
                       sink = std::size_t(answer.body.size());
                     },
                     upload},
                    3, 1, 1.3);
}

void prepareAgainstQt() {
  const QByteArray photo = photoOf4000x3000();
  bench::interleave("Preparing a 4000x3000 photo",
                    {"Qt: decode, scale to 3000, JPEG 84", [&] { sink = std::size_t(bareQtPrepare(photo).size()); }, {}},
                    {"prepareMenuImportImageNow", [&] { sink = std::size_t(prepareMenuImportImageNow(photo)->size()); }, {}},
                    7, 2, 1.3);
}

// A price such as "12.50" or "£8", or none.
std::optional<double> priceIn(std::string_view word) {
  if (word.starts_with("\u00A3")) word.remove_prefix(2);
  if (word.empty() || !std::isdigit((unsigned char)word.front())) return std::nullopt;
  double value = 0;
  std::size_t at = 0;
  while (at < word.size() && std::isdigit((unsigned char)word[at])) value = value * 10 + (word[at++] - '0');
  if (at < word.size() && word[at] == '.') {
    double unit = 0.1;
    for (++at; at < word.size() && std::isdigit((unsigned char)word[at]); ++at, unit /= 10)
      value += (word[at] - '0') * unit;
  }
  return at == word.size() ? std::optional<double>(value) : std::nullopt;
}

std::size_t bareLineReader(const std::vector<MenuPageWords>& pages) {
  struct Dish {
    std::string category, name, description;
    double price = 0;
  };
  std::vector<Dish> dishes;
  std::string category;
  for (const auto& page : pages) {
    std::vector<const MenuWord*> words;
    std::vector<double> sizes;
    for (const auto& word : page.words) {
      words.push_back(&word);
      sizes.push_back(word.size());
    }
    if (words.empty()) continue;
    std::nth_element(sizes.begin(), sizes.begin() + std::ptrdiff_t(sizes.size() / 2), sizes.end());
    const double body = sizes[sizes.size() / 2];
    // Two columns, split at the middle of the page.
    const auto column = [&page](const MenuWord* word) { return word->left >= page.width / 2; };
    std::sort(words.begin(), words.end(), [&column](const MenuWord* a, const MenuWord* b) {
      if (column(a) != column(b)) return column(b);
      return a->top != b->top ? a->top < b->top : a->left < b->left;
    });
    std::vector<std::vector<const MenuWord*>> lines;
    for (const MenuWord* word : words) {
      if (lines.empty() || column(word) != column(lines.back().front()) ||
          std::abs(word->top - lines.back().front()->top) > word->height / 2)
        lines.emplace_back();
      lines.back().push_back(word);
    }
    for (auto& line : lines) {
      std::sort(line.begin(), line.end(), [](const MenuWord* a, const MenuWord* b) { return a->left < b->left; });
      const std::optional<double> price = priceIn(line.back()->text);
      std::string text;
      for (std::size_t i = 0; i + (price ? 1 : 0) < line.size(); ++i) text += (text.empty() ? "" : " ") + line[i]->text;
      if (price) {
        dishes.push_back({category, std::move(text), {}, *price});
      } else if (line.front()->size() > body * 1.2) {
        category = std::move(text);
      } else if (!dishes.empty()) {
        dishes.back().description += (dishes.back().description.empty() ? "" : " ") + text;
      }
    }
  }
  return dishes.size();
}

void parserTenAgainstOne() {
  const auto pages = readMenuPages({MenuPageFile{testing::printedMenuPdf(pdfPages()), "application/pdf"}},
                                   std::chrono::steady_clock::now() + 60s)
                         .pages;
  const std::vector<MenuPageWords> one(pages.begin(), pages.begin() + 1);
  bench::interleave("The menu text parser",
                    {"one page (40 dishes)", [&] { sink = parseMenuWords(one).size(); }, {}},
                    {"ten pages (400 dishes)", [&] { sink = parseMenuWords(pages).size(); }, {}}, 11, 5, 12.0);
  bench::interleave("The menu text parser on ten pages (400 dishes), against a bare line reader",
                    {"words sorted into lines, prices at their ends", [&] { sink = bareLineReader(pages); }, {}},
                    {"parseMenuWords", [&] { sink = parseMenuWords(pages).size(); }, {}}, 11, 5, 15);
  std::printf("  (bare line reader: %zu dishes)\n", bareLineReader(pages));
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // "--only=prepare" (or parser, pdf, photos) runs that figure alone; by default all four run.
  const QStringList only = app.arguments().filter(QStringLiteral("--only="));
  const auto runs = [&](const char* name) {
    return only.isEmpty() || only.contains(QStringLiteral("--only=") + QLatin1String(name));
  };
  if (runs("parser")) parserTenAgainstOne();
  if (runs("prepare")) prepareAgainstQt();
  if (runs("pdf")) parseAgainstPoppler();
  if (runs("photos")) photosAgainstTesseract();
  return bench::exitCode();
}
