/*
 * Turns a receipt document into printer bytes: paper size and optional column count fix a width in
 * dots, the document is drawn as image bands of that width, and the bands are encoded.
 */
#include "features/printing/receipts/thermal_order_print_service.h"

#include "features/printing/receipts/receipt_raster_encoder.h"
#include "features/printing/receipts/receipt_render_spec.h"
#include "features/printing/receipts/receipt_renderer.h"

namespace quorvel {

// Synchronous and without state between calls, so drawing and encoding run on the calling thread.
QByteArray ThermalOrderPrintService::buildDocumentBytes(const ReceiptDocument& document,
                                                        std::optional<int> columnsPerLine,
                                                        PrinterPaperSize paperSize) const {
  const int width = ReceiptRenderSpec::printWidthDots(paperSize, columnsPerLine);
  // The bands are released when this returns or throws.
  const std::vector<QImage> bands = ReceiptRenderer().renderImageBands(document, kBandRows, width, 1);
  return ReceiptRasterEncoder::encode(bands);
}

}  // namespace quorvel
