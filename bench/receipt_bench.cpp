// A kitchen ticket from order to printer bytes at 576 dots: build the document, lay it out, paint
// the bands, threshold and pack them. The baseline, timed in the same loop turn by turn, draws
// the same texts in the same fonts with plain QPainter::drawText into one image of the same size
// and thresholds and packs it: the floor any picture printing pays. Tickets: the layout editor's
// sample, and 40 lines with choices and notes.
//
// The layout editor's relayout per change: every toolbar change builds the sample again and lays
// it out at 576 dots. Its baseline lays the same texts out with bare QTextLayouts at the same
// width, the floor of laying text out at all.
#include "core/data/business/business_settings.h"
#include "core/sales_domain/order_model.h"
#include "features/printing/receipts/receipt_document_builder.h"
#include "features/printing/receipts/receipt_fonts.h"
#include "features/printing/receipts/receipt_raster_encoder.h"
#include "features/printing/receipts/receipt_renderer.h"
#include "features/printing/receipts/sample_receipt_order.h"
#include "features/printing/receipts/thermal_order_print_service.h"
#include "features/printing/models/printer_paper_size.h"
#include "features/settings/presentation/receipt_layout_screen_model.h"

#include "verdict.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

using namespace quorvel;

namespace {

constexpr int kWidth = 576;

// Starts from the sample order, so everything but its items stays as the sample has it. The
// counters cycle at different rates to vary the lines: quantity runs 1, 2, 3, the category changes
// with each item, and a note falls on every third item, 14 of the 40.
OrderModel fortyLines() {
  OrderModel order = sampleReceiptOrder();
  order.items.clear();
  const char* categories[] = {"Starters", "Mains", "Sides", "Breads", "Drinks"};
  for (int i = 0; i < 40; ++i) {
    OrderItemModel item;
    item.id = "i" + std::to_string(i);
    item.name = "Dish number " + std::to_string(i + 1) + " with a longer name";
    item.category = categories[i % 5];
    item.quantity = 1 + i % 3;
    item.basePrice = 4.5 + i;
    SelectedOptionModel option;
    option.optionName = i % 2 ? "Extra spicy" : "Mild, no onions";
    option.priceDelta = i % 2 ? 0.5 : 0;
    item.selectedOptions = {option};
    if (i % 3 == 0) item.note = "Allergy: peanuts, keep separate from the rest";
    order.items.push_back(item);
  }
  return order;
}

// Used both inside the timed loop and to derive the baseline's texts, so the two sides work from
// the same content. The fixed settings make the document depend on the order alone.
ReceiptDocument ticketOf(const OrderModel& order) {
  return ReceiptDocumentBuilder().buildOrderReceipt("Spice House", ReceiptLayoutSettings::defaults(), order,
                                                    BusinessSettings{}, false);
}

// The texts of a document, each with its font and side, in print order.
struct PlainText {
  QString text;
  QFont font;
  bool right = false;
  // How far the next text moves down after this one, before the fixed gap that the baseline adds.
  double lineHeight = 0;
};

// Flattens the document for the baselines. Block kinds other than text and row add nothing, so the
// baselines carry text work alone. A row gives two entries, left before right.
std::vector<PlainText> textsOf(const ReceiptDocument& document) {
  std::vector<PlainText> texts;
  for (const auto& block : document.blocks) {
    if (const auto* t = std::get_if<ReceiptTextBlock>(&block)) {
      // The advance is an estimate for one line from the font size: size 24 gives 30 dots.
      texts.push_back({QString::fromStdString(t->text), receiptFont(t->style, t->forceBold), false,
                       t->style.fontSize * 1.25});
    } else if (const auto* r = std::get_if<ReceiptRowBlock>(&block)) {
      texts.push_back({QString::fromStdString(r->left), receiptFont(r->style, r->forceBold), false,
                       r->style.fontSize * 1.25});
      texts.push_back({QString::fromStdString(r->right), receiptFont(r->style, r->forceBold), true, 0});
    }
  }
  return texts;
}

// Packs to one bit per pixel, leftmost pixel in the highest bit, each row starting on a fresh
// byte. The image must have 32-bit pixels, because the rows are read as QRgb.
QByteArray thresholdAndPack(const QImage& image) {
  // Rounds up to whole bytes: 576 dots take 72 bytes, 577 would take 73.
  const int bytesPerRow = (image.width() + 7) / 8;
  // Zeroed bytes mean white, so the loop needs to set bits for black pixels only.
  QByteArray out(qsizetype(bytesPerRow) * image.height(), '\0');
  auto* bytes = reinterpret_cast<unsigned char*>(out.data());
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // The same black test as the receipt encoder's, so a different threshold can't skew the
      // comparison.
      if (ReceiptRasterEncoder::isBlack(qRed(line[x]), qGreen(line[x]), qBlue(line[x]))) {
        // For x = 10 this is byte 1 of the row and 0x80 >> 2, that is 0x20.
        bytes[qsizetype(y) * bytesPerRow + x / 8] |= 0x80 >> (x % 8);
      }
    }
  }
  return out;
}

// The height comes from the real layout, so both sides threshold and pack a picture of like size.
// The texts must be prepared beforehand, or their conversion would count as drawing time.
QByteArray baseline(const std::vector<PlainText>& texts, int height) {
  QImage image(kWidth, height, QImage::Format_RGB32);
  image.setDotsPerMeterX(2835);  // 72 dpi, as the receipt renderer's images: points are dots
  image.setDotsPerMeterY(2835);
  image.fill(Qt::white);
  {
    // The painter lives in its own block so that it has finished with the image before the pixels
    // are read.
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setPen(Qt::black);
    double y = 16;
    for (const auto& t : texts) {
      painter.setFont(t.font);
      // Leaves 8 dots free on each side, so texts wrap at 560, and reaches to the bottom so that
      // wrapped lines have room.
      const QRectF box(8, y, kWidth - 16, height - y);
      painter.drawText(box, (t.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop | Qt::TextWordWrap, t.text);
      y += t.lineHeight + 6;
    }
  }
  return thresholdAndPack(image);
}

// Takes a copy because it sorts. With an even count it returns the upper middle value: 1, 2, 3, 4
// gives 3. No values give 0, which main treats as not measured.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

struct Figures {
  double oursMs = 0;
  double baselineMs = 0;
};
// Carries results from the benchmark functions to the table main prints after the run. The library
// may call a function several times while it settles the iteration count; each call overwrites its
// entry, so the last one stands.
std::map<std::string, Figures> figures;

void runTicket(benchmark::State& state, const OrderModel& order, const std::string& name) {
  using Clock = std::chrono::steady_clock;
  // Built once outside the timing, just to give the baseline its texts and height.
  const ReceiptDocument shape = ticketOf(order);
  const std::vector<PlainText> texts = textsOf(shape);
  const int height = int(std::ceil(ReceiptRenderer().layoutDocument(shape, kWidth).height));
  std::vector<double> ours;
  std::vector<double> base;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    // The document is built inside the timed call, so its cost counts towards the ticket.
    QByteArray bytes = ThermalOrderPrintService().buildDocumentBytes(ticketOf(order), std::nullopt,
                                                                     PrinterPaperSize::mm80);
    benchmark::DoNotOptimize(bytes);
    const auto t1 = Clock::now();
    QByteArray plain = baseline(texts, height);
    benchmark::DoNotOptimize(plain);
    const auto t2 = Clock::now();
    ours.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    base.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    // Reports our side alone to the library, in seconds, while the vectors hold milliseconds. The
    // baseline's time stays out of the reported figure.
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  figures[name] = {median(ours), median(base)};
  state.counters["baseline_ms"] = figures[name].baselineMs;
  state.counters["ratio"] = figures[name].oursMs / figures[name].baselineMs;
}

// Lays each text out in its font at the printable width: what any text layout pays.
double layOutPlainTexts(const std::vector<PlainText>& texts) {
  double height = 0;
  for (const auto& t : texts) {
    QTextLayout layout(t.text, t.font);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      // The width must be set before the next line is created, since it decides how much text this
      // line takes. At 576 - 16 it matches the box of the drawing baseline.
      line.setLineWidth(kWidth - 16);
      height += line.height();
    }
    layout.endLayout();
  }
  return height;
}

void BM_EditorRelayout(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const BusinessSettings settings;
  // Taken once from the default layout, so the baseline's work stays constant while the bold flag
  // flips.
  const std::vector<PlainText> texts = textsOf(ticketOf(sampleReceiptOrder()));
  ReceiptLayoutSettings layout = ReceiptLayoutSettings::defaults();
  std::vector<double> ours;
  std::vector<double> base;
  bool bold = false;
  for (auto _ : state) {
    // One toolbar change: the item lines' bold flag.
    bold = !bold;
    // Done before the clock starts, so copying the settings isn't part of the relayout figure.
    layout = layout.copyWith({.items = layout.items.copyWith({.bold = bold})});
    const auto t0 = Clock::now();
    ReceiptRenderLayout laidOut = layoutEditorSample("Spice House", layout, settings, false, PrinterPaperSize::mm80);
    benchmark::DoNotOptimize(laidOut.height);
    const auto t1 = Clock::now();
    double plain = layOutPlainTexts(texts);
    benchmark::DoNotOptimize(plain);
    const auto t2 = Clock::now();
    // Released after the last clock reading, so that neither side pays for it.
    laidOut.dispose();
    ours.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    base.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  figures["editor relayout"] = {median(ours), median(base)};
  state.counters["baseline_ms"] = figures["editor relayout"].baselineMs;
  state.counters["ratio"] = figures["editor relayout"].oursMs / figures["editor relayout"].baselineMs;
}

void BM_SampleTicket(benchmark::State& state) { runTicket(state, sampleReceiptOrder(), "sample"); }
void BM_FortyLineTicket(benchmark::State& state) {
  // Static, so repeated calls by the library reuse one order.
  static const OrderModel order = fortyLines();
  runTicket(state, order, "40 lines");
}

// A smoke run never gets the mark, as a single iteration says little about speed.
const char* aboveMark(bool within) { return within || bench::smoke() ? "" : "  ABOVE TARGET"; }

}  // namespace

int main(int argc, char** argv) {
  // Must come before the application object, which picks its platform plugin when constructed. A
  // value already set is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  // A smoke run makes each ticket once.
  for (const auto& [name, function] : {std::pair{"BM_SampleTicket", &BM_SampleTicket},
                                       std::pair{"BM_FortyLineTicket", &BM_FortyLineTicket},
                                       std::pair{"BM_EditorRelayout", &BM_EditorRelayout}}) {
    // Manual time makes the library use the values passed to SetIterationTime instead of timing
    // the whole loop, baseline included.
    auto* registered = benchmark::RegisterBenchmark(name, function)->UseManualTime()->Unit(benchmark::kMillisecond);
    if (bench::smoke())
      registered->Iterations(1);
    else
      registered->MinTime(2.0);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Limits in milliseconds. The names must equal the keys that runTicket stores, or the row is
  // left out.
  const std::pair<const char*, double> targets[] = {{"sample", 10}, {"40 lines", 50}};
  std::printf("\n%-10s %12s %14s %8s\n", "ticket", "ours (ms)", "baseline (ms)", "ratio");
  for (const auto& [name, limit] : targets) {
    const auto it = figures.find(name);
    // A benchmark that was filtered out on the command line has no entry, and a zero baseline
    // would break the division.
    if (it == figures.end() || it->second.baselineMs <= 0) continue;
    const double ratio = it->second.oursMs / it->second.baselineMs;
    const bool within = bench::withinTarget(ratio, 1.5) && bench::withinTarget(it->second.oursMs, limit);
    std::printf("%-10s %12.2f %14.2f %7.2fx   (targets: ratio <= 1.50, ours <= %.0f ms)%s\n", name, it->second.oursMs,
                it->second.baselineMs, ratio, limit, aboveMark(within));
  }
  // Printed apart from the tickets because its target is a time alone; the ratio is shown for
  // information.
  if (const auto it = figures.find("editor relayout"); it != figures.end() && it->second.baselineMs > 0) {
    const bool within = bench::withinTarget(it->second.oursMs, 8);
    std::printf("%-10s %12.2f %14.2f %7.2fx   (target: ours <= 8 ms a change; baseline: bare text layout)%s\n",
                "relayout", it->second.oursMs, it->second.baselineMs, it->second.oursMs / it->second.baselineMs,
                aboveMark(within));
  }
  return bench::exitCode();
}
