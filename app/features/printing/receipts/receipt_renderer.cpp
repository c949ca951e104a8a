#include "features/printing/receipts/receipt_renderer.h"
#include "features/printing/receipts/overloaded.h"

#include "core/errors/exceptions.h"
#include "features/printing/receipts/receipt_fonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

// 72 dpi, so that point sizes are dots. An image's own resolution follows the screen's, which
// differs from device to device, so it is set here.
constexpr int kDotsPerMeter72Dpi = 2835;

QImage printImage(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.setDotsPerMeterX(kDotsPerMeter72Dpi);
  image.setDotsPerMeterY(kDotsPerMeter72Dpi);
  return image;
}

// Between a row's left and right texts.
constexpr double kRowGap = 12;

// Taller than any line of text (96 x 1.25 = 120 units), so every glyph that meets a band lies
// wholly on the sheet it is painted on.
constexpr int kSheetMargin = 128;

// Text is shaped against this device.
QPaintDevice* layoutDevice() {
  static QImage device = printImage(1, 1);
  return &device;
}

struct LaidText {
  std::shared_ptr<QTextLayout> layout;
  double height = 0;
  double widest = 0;
};

QString printableText(const std::string& text) {
  QString shown = QString::fromStdString(text);
  shown.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
  shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
  shown.replace(QLatin1Char('\r'), QChar::LineSeparator);
  return shown;
}

// Lines wrap within `width`; each line is placed at i x 1.25 x size, its glyphs centred in it.
// With `toWidest` the lines are aligned within the widest line instead of the whole width (a
// row's right text, which the caller puts against the edge). Every line prints: what the kitchen
// must read is never cut (free text is bounded where it is typed instead).
LaidText layText(const QString& text, const ReceiptSectionStyle& style, bool forceBold, double width,
                 ReceiptAlign align, bool toWidest = false) {
  LaidText laid;
  const QFont font = receiptFont(style, forceBold);
  laid.layout = std::make_shared<QTextLayout>(text, font, layoutDevice());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  option.setTextDirection(Qt::LeftToRight);
  option.setAlignment(Qt::AlignLeft);
  laid.layout->setTextOption(option);
  laid.layout->setCacheEnabled(true);
  const double lineHeight = style.fontSize * ReceiptRenderer::kLineHeightFactor;
  std::vector<QTextLine> lines;
  laid.layout->beginLayout();
  while (true) {
    QTextLine line = laid.layout->createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    laid.widest = std::max(laid.widest, line.naturalTextWidth());
    lines.push_back(line);
  }
  const double box = toWidest ? laid.widest : width;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    QTextLine& line = lines[i];
    const double natural = line.naturalTextWidth();
    double x = 0;
    if (align == ReceiptAlign::center) x = (box - natural) / 2;
    if (align == ReceiptAlign::right) x = box - natural;
    const double glyphs = line.ascent() + line.descent();
    line.setPosition(QPointF(x, double(i) * lineHeight + (lineHeight - glyphs) / 2));
  }
  laid.layout->endLayout();
  laid.height = double(lines.size()) * lineHeight;
  return laid;
}

// A row's right text wraps within 0.4 of the width, unless the row's two texts fit side by side
// on one line as they are: then it keeps its whole width, so that a short label and a long value
// (a bill's visit id) print on one line rather than the value broken over two.
double rightTextWidth(const ReceiptRowBlock& row, const QString& right, double textWidth) {
  const double wrapped = 0.4 * textWidth;
  const QString left = QString::fromStdString(row.left);
  if (right.contains(QChar::LineSeparator) || left.contains(QLatin1Char('\n')) || left.contains(QLatin1Char('\r')))
    return wrapped;
  const QFontMetricsF metrics(receiptFont(row.style, row.forceBold), layoutDevice());
  const double rightWidth = metrics.horizontalAdvance(right);
  if (rightWidth <= wrapped) return wrapped;
  const bool fits = metrics.horizontalAdvance(left) + kRowGap + rightWidth <= textWidth - row.indent;
  return fits ? rightWidth + 1 : wrapped;
}

double paddingOf(const ReceiptSectionStyle& style) { return style.invert ? ReceiptRenderer::kInvertPadding : 0; }

void fillBar(QPainter& canvas, double x0, double x1, double top, double thickness) {
  if (x1 > x0) canvas.fillRect(QRectF(x0, top, x1 - x0, thickness), Qt::black);
}

void paintDivider(QPainter& canvas, const ReceiptDividerBlock& divider, const QRectF& rect) {
  const double thickness = divider.heavy ? 4 : 3;
  const double x0 = ReceiptRenderer::kMargin;
  const double x1 = rect.width() - ReceiptRenderer::kMargin;
  const double middle = rect.center().y();
  // Bars start on whole units so that a rule is solid dots, not grey edges.
  const double top = std::round(middle - thickness / 2);
  double dash = 0;
  double gap = 0;
  switch (divider.style) {
    case ReceiptDividerStyle::none:
      return;
    case ReceiptDividerStyle::doubled:
      fillBar(canvas, x0, x1, std::round(middle - 5), thickness);
      fillBar(canvas, x0, x1, std::round(middle + 5 - thickness), thickness);
      return;
    case ReceiptDividerStyle::dashed:
      dash = 14, gap = 8;
      break;
    case ReceiptDividerStyle::dotted:
      dash = thickness, gap = 8;
      break;
    case ReceiptDividerStyle::starred:
      dash = 6, gap = 10;
      break;
  }
  for (double x = x0; x < x1; x += dash + gap) fillBar(canvas, x, std::min(x + dash, x1), top, thickness);
}

void paintText(QPainter& canvas, const QTextLayout& text, QPointF offset, const ReceiptSectionStyle& style) {
  canvas.setPen(style.invert ? Qt::white : Qt::black);
  text.draw(&canvas, offset);
}

void paintBlock(QPainter& canvas, const PlacedReceiptBlock& placed) {
  std::visit(Overloaded{
                 [&](const ReceiptTextBlock& b) {
                   if (b.style.invert) canvas.fillRect(placed.rect, Qt::black);
                   if (placed.painter) paintText(canvas, *placed.painter, placed.offset, b.style);
                 },
                 [&](const ReceiptRowBlock& b) {
                   if (b.style.invert) canvas.fillRect(placed.rect, Qt::black);
                   if (placed.painter) paintText(canvas, *placed.painter, placed.offset, b.style);
                   if (placed.rightPainter) paintText(canvas, *placed.rightPainter, placed.rightOffset, b.style);
                 },
                 [&](const ReceiptDividerBlock& b) { paintDivider(canvas, b, placed.rect); },
                 [](const ReceiptGapBlock&) {},
             },
             placed.block);
}

// The placed blocks that meet [top, bottom], as a range; blocks are in top-to-bottom order.
std::pair<std::vector<PlacedReceiptBlock>::const_iterator, std::vector<PlacedReceiptBlock>::const_iterator>
blocksMeeting(const ReceiptRenderLayout& layout, double top, double bottom) {
  auto first = std::lower_bound(layout.placed.begin(), layout.placed.end(), top,
                                [](const PlacedReceiptBlock& p, double y) { return p.rect.bottom() < y; });
  auto last = first;
  while (last != layout.placed.end() && last->rect.top() <= bottom) ++last;
  return {first, last};
}

}  // namespace

ReceiptRenderLayout ReceiptRenderer::layoutDocument(const ReceiptDocument& document, double width) const {
  ReceiptRenderLayout layout;
  layout.width = width;
  layout.placed.reserve(document.blocks.size());
  const double textWidth = width - 2 * kMargin;
  double y = kTopMargin;
  for (const ReceiptBlock& block : document.blocks) {
    PlacedReceiptBlock placed{block, {}, nullptr, nullptr, {}, {}};
    double height = 0;
    std::visit(Overloaded{
                   [&](const ReceiptTextBlock& b) {
                     const QString text = b.text.empty() ? QStringLiteral(" ") : printableText(b.text);
                     LaidText laid = layText(text, b.style, b.forceBold, textWidth, b.align.value_or(b.style.align));
                     const double padding = paddingOf(b.style);
                     height = laid.height + padding;
                     placed.painter = std::move(laid.layout);
                     placed.offset = QPointF(kMargin, y + padding / 2);
                   },
                   [&](const ReceiptRowBlock& b) {
                     const QString rightText = printableText(b.right);
                     LaidText right = layText(rightText, b.style, b.forceBold,
                                              rightTextWidth(b, rightText, textWidth), ReceiptAlign::right, true);
                     const double leftWidth = std::clamp(textWidth - b.indent - right.widest - kRowGap, 1.0,
                                                         std::max(textWidth, 1.0));
                     LaidText left = layText(printableText(b.left), b.style, b.forceBold, leftWidth,
                                             ReceiptAlign::left);
                     const double padding = paddingOf(b.style);
                     height = std::max(left.height, right.height) + padding;
                     placed.painter = std::move(left.layout);
                     placed.offset = QPointF(b.indent + kMargin, y + padding / 2);
                     placed.rightPainter = std::move(right.layout);
                     placed.rightOffset = QPointF(width - kMargin - right.widest, y + padding / 2);
                   },
                   [&](const ReceiptDividerBlock& b) { height = b.style == ReceiptDividerStyle::none ? 10 : 20; },
                   [&](const ReceiptGapBlock& b) { height = b.height; },
               },
               block);
    placed.rect = QRectF(0, y, width, height);
    y += height + kBlockSpacing;
    layout.placed.push_back(std::move(placed));
  }
  // y stands one spacing below the last block; an empty document is 16 + 24 - 6 = 34 high.
  layout.height = y - kBlockSpacing + kBottomMargin;
  return layout;
}

void ReceiptRenderer::paint(QPainter& canvas, const ReceiptRenderLayout& layout) const {
  for (const auto& placed : layout.placed) paintBlock(canvas, placed);
}

std::vector<QImage> ReceiptRenderer::renderImageBands(const ReceiptDocument& document, int bandHeight, int width,
                                                      double pixelRatio) const {
  if (bandHeight < 1) {
    throw ArgumentError("Band height must be at least 1 row, not " + std::to_string(bandHeight) + ".");
  }
  const ReceiptRenderLayout layout = layoutDocument(document, width);
  const int total = int(std::ceil(layout.height));
  const int imageWidth = int(std::lround(width * pixelRatio));
  std::vector<QImage> bands;
  for (int top = 0; top < total; top += bandHeight) {
    const int rows = std::clamp(total - top, 1, bandHeight);
    const int bandPixels = int(std::ceil(rows * pixelRatio));
    // Only the blocks that meet the band are painted, so the cost stays flat in the band count.
    const auto [first, last] = blocksMeeting(layout, top, top + rows);
    // They are painted on a sheet that reaches past the band by more than a line, and the band
    // is cut from it: the engine draws a large glyph that crosses the edge of its image a shade
    // differently, and the bands must join into exactly the picture of the whole receipt.
    int sheetTop = top;
    int sheetBottom = top + rows;
    if (first != last) {
      sheetTop = std::max(top - kSheetMargin, std::min(top, int(std::floor(first->rect.top()))));
      sheetBottom = std::min(top + rows + kSheetMargin,
                             std::max(top + rows, int(std::ceil(std::prev(last)->rect.bottom()))));
    }
    QImage sheet = printImage(imageWidth, int(std::ceil((sheetBottom - sheetTop) * pixelRatio)));
    if (sheet.isNull()) throw StateError("Couldn't make the receipt image.");
    sheet.fill(Qt::white);
    {
      QPainter canvas(&sheet);
      canvas.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
      canvas.scale(pixelRatio, pixelRatio);
      canvas.translate(0, -sheetTop);
      const QRectF band(0, top, width, rows);
      canvas.setClipRect(band);
      canvas.fillRect(band, Qt::white);
      for (auto it = first; it != last; ++it) paintBlock(canvas, *it);
    }
    const int offset = int(std::lround((top - sheetTop) * pixelRatio));
    if (offset == 0 && sheet.height() == bandPixels) {
      bands.push_back(std::move(sheet));
      continue;
    }
    QImage image = sheet.copy(0, offset, imageWidth, bandPixels);
    if (image.isNull()) throw StateError("Couldn't make the receipt image.");
    image.setDotsPerMeterX(kDotsPerMeter72Dpi);
    image.setDotsPerMeterY(kDotsPerMeter72Dpi);
    bands.push_back(std::move(image));
  }
  return bands;
}

}  // namespace quorvel
