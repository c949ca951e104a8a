// Writes the till's three papers in every output form into a folder, for later checks and for
// people to look at: the layout editor's sample order, a paid final bill and a printer test page,
// each as ESC/POS streams (58 mm, 80 mm and 42 columns) with their band images, and as PDFs
// (58 mm, 80 mm and A4).
//
//   quorvel_receipt_render <folder> <business name> [--send HOST:PORT | --queue NAME] [--copies N]
//
// --send sends the 80 mm test page's ESC/POS stream to a network printer, --queue to an
// installed system queue through the spooler, N copies (1 to 5, default 1).
#include "core/data/business/business_settings.h"
#include "core/sales_domain/order_model.h"
#include "features/printing/receipts/receipt_document_builder.h"
#include "features/printing/receipts/receipt_pdf_builder.h"
#include "features/printing/receipts/receipt_raster_encoder.h"
#include "features/printing/receipts/receipt_render_spec.h"
#include "features/printing/receipts/receipt_renderer.h"
#include "features/printing/receipts/sample_receipt_order.h"
#include "core/system_printers/raw_print_spooler.h"
#include "core/system_printers/system_printing.h"
#include "features/printing/services/device_printer_transport.h"
#include "features/printing/models/printer_paper_size.h"
#include "support/receipt_fixtures.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <exception>
#include <iostream>

namespace quorvel::tools {
namespace {

// One output size: name becomes the suffix in the file names. An empty columns leaves the print
// width to size alone, while the 42-column form pairs mm80 with an explicit count.
struct Paper {
  const char* name;
  PrinterPaperSize size;
  std::optional<int> columns;
};

// Throws unless the whole content reaches the file. The flush is part of the check because QFile
// buffers its writes, so a full disk may show up only there, and the close in the destructor has
// no way to report it. The exception ends the run through main with exit code 1.
void writeFile(const QDir& folder, const QString& name, const QByteArray& bytes) {
  QFile file(folder.filePath(name));
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
    throw std::runtime_error("Couldn't write " + file.fileName().toStdString() + ".");
  }
}

// Renders one document in each form, naming files stem, paper, extension: "final_bill" on 58 mm
// gives final_bill_mm58.escpos, final_bill_mm58_band1.png onwards, and final_bill_mm58.pdf. An
// existing file of the same name is overwritten.
void writeAll(const QDir& folder, const std::string& stem, const ReceiptDocument& document) {
  const QString base = QString::fromStdString(stem);
  for (const Paper& paper : {Paper{"mm58", PrinterPaperSize::mm58, std::nullopt},
                             Paper{"mm80", PrinterPaperSize::mm80, std::nullopt},
                             Paper{"42col", PrinterPaperSize::mm80, 42}}) {
    const int width = ReceiptRenderSpec::printWidthDots(paper.size, paper.columns);
    // The bands are rendered once and used for both the stream and the PNGs, so the images show
    // exactly what was encoded.
    const std::vector<QImage> bands = ReceiptRenderer().renderImageBands(document, 200, width, 1);
    const QString name = base + "_" + paper.name;
    writeFile(folder, name + ".escpos", ReceiptRasterEncoder::encode(bands));
    for (std::size_t i = 0; i < bands.size(); ++i) {
      const QString png = folder.filePath(name + QStringLiteral("_band%1.png").arg(i + 1));
      if (!bands[i].save(png)) throw std::runtime_error("Couldn't write " + png.toStdString() + ".");
    }
  }
  // The PDF builder takes a paper size and no column count, so A4 stands here in place of the
  // 42-column form.
  for (const Paper& paper : {Paper{"mm58", PrinterPaperSize::mm58, std::nullopt},
                             Paper{"mm80", PrinterPaperSize::mm80, std::nullopt},
                             Paper{"a4", PrinterPaperSize::a4, std::nullopt}}) {
    writeFile(folder, base + "_" + paper.name + ".pdf", ReceiptPdfBuilder().build(document, {}, paper.size));
  }
}

// With neither network nor queue set, the tool only writes files. sendOptionsOf refuses both
// together, and copies holds the number as typed, not yet limited.
struct SendOptions {
  std::optional<std::pair<std::string, int>> network;  // host, port
  std::optional<std::string> queue;
  int copies = 1;
};

// Reads the stream back from the folder, so writeAll must already have written "test_page" there.
// What is sent is therefore byte for byte the file left on disk.
void sendTestPage(const QDir& folder, const SendOptions& options) {
  if (!options.network && !options.queue) return;
  QFile file(folder.filePath(QStringLiteral("test_page_mm80.escpos")));
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("Couldn't read the test page.");
  const QByteArray bytes = file.readAll();
  // The parser accepts any integer, so the count is limited here, before either route uses it.
  const int copies = clampPrintCopies(options.copies);
  if (options.network) {
    testing::runTask(
        sendOverNetwork(options.network->first, options.network->second, bytes, copies, {}, kPrinterTimeout));
  } else {
    // The early return above means queue has a value whenever network is empty, which the
    // dereference relies on.
    testing::runTask(printBytesThroughSpooler(RawPrintSpooler::system(), SystemPrinting::system(), bytes, copies,
                                              "receipt-render-test-page", {}, *options.queue));
  }
}

// Writes all three papers before sending, so a printer that can't be reached still leaves the full
// set of files behind. Failures leave as exceptions; the only value returned is 0.
int run(const QString& folderPath, const std::string& businessName, const SendOptions& options) {
  QDir folder(folderPath);
  // mkpath(".") creates the folder itself with any missing parents, and also succeeds when it
  // already exists.
  if (!folder.mkpath(QStringLiteral("."))) throw std::runtime_error("Couldn't make the folder.");
  const ReceiptDocumentBuilder builder;
  BusinessSettings settings;
  settings.currencyCode = "GBP";
  settings.currencySymbol = "£";
  settings.taxRate = 0.2;
  writeAll(folder, "sample_order",
           builder.buildOrderReceipt(businessName, ReceiptLayoutSettings::defaults(), sampleReceiptOrder(), settings,
                                     false));
  writeAll(folder, "final_bill",
           builder.buildSessionReceipt(testing::paidFinalBill(), businessName, ReceiptLayoutSettings::defaults(),
                                       false));
  writeAll(folder, "test_page",
           builder.buildTestReceipt(std::string("192.168.1.50"), "Back kitchen", "Raw Network Socket", 9100,
                                    "Kitchen"));
  sendTestPage(folder, options);
  return 0;
}

// The options after the two positional arguments; none when they don't read.
std::optional<SendOptions> sendOptionsOf(const QStringList& rest) {
  SendOptions options;
  for (int i = 0; i < rest.size(); i += 2) {
    if (i + 1 >= rest.size()) return std::nullopt;
    const QString& value = rest[i + 1];
    bool ok = false;
    if (rest[i] == QStringLiteral("--send")) {
      // Splitting at the last colon lets the host contain colons itself. An empty host (":9100",
      // colon = 0) and a missing colon (-1) are both refused. The port's range isn't checked here,
      // so 70000 passes as a number.
      const int colon = value.lastIndexOf(':');
      const int port = value.mid(colon + 1).toInt(&ok);
      if (colon <= 0 || !ok) return std::nullopt;
      options.network = std::make_pair(value.left(colon).toStdString(), port);
    } else if (rest[i] == QStringLiteral("--queue")) {
      options.queue = value.toStdString();
    } else if (rest[i] == QStringLiteral("--copies")) {
      options.copies = value.toInt(&ok);
      if (!ok) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  if (options.network && options.queue) return std::nullopt;
  return options;
}

}  // namespace
}  // namespace quorvel::tools

int main(int argc, char** argv) {
  // The platform plugin is chosen when QGuiApplication is constructed, so this must come first.
  // Offscreen lets the tool render without a display, and a value already set in the environment
  // wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  const QStringList arguments = application.arguments();
  // Three arguments are the program, the folder and the business name. With nothing after them the
  // parser gets an empty list and returns default options, so an empty result always means a usage
  // error.
  const auto options = arguments.size() >= 3 ? quorvel::tools::sendOptionsOf(arguments.mid(3)) : std::nullopt;
  if (!options) {
    std::cerr << "usage: quorvel_receipt_render <folder> <business name> [--send HOST:PORT | --queue NAME] "
                 "[--copies N]\n";
    return 2;
  }
  try {
    return quorvel::tools::run(QString::fromLocal8Bit(argv[1]), argv[2], *options);
  } catch (const std::exception& error) {
    std::cerr << error.what() << "\n";
    return 1;
  }
}
