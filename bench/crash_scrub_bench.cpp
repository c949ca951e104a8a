// Scrubbing runs on the UI thread for every device log line and crash report. Figures: a typical
// error line and a long stack-sized text, each beside the cost of one pass of a single regular
// expression over the same text (the floor any pattern-based scrub pays per pattern).
#include "interleaved.h"

#include "core/reporting/crash_scrub.h"

#include <QRegularExpression>

namespace {

const quorvel::ScrubFolders kFolders{R"(C:\Users\Jane Doe\AppData\Roaming\Quorvel)", R"(C:\Users\Jane Doe\Documents)",
                                     QString()};

QString typicalError() {
  return QStringLiteral(
      "CloudException(permission-denied): write to businesses/b81x/orders/o1234 refused for "
      "{customerName: Jo Smith, note: no onions, total: 12.50} by jo.smith@example.com");
}

QString longText() {
  QString text;
  while (text.size() < 5500) {
    text += QStringLiteral("#12 OrderFlow.confirm (package:till/orders/order_flow.dart:412:7) total 12.50 ");
    text += QStringLiteral("C:\\Users\\Jane Doe\\Documents\\Quorvel Sales Data\\sheet.csv\n");
  }
  return text;
}

volatile qsizetype sink = 0;  // keeps the results alive

void compare(const char* title, const QString& text, int operations) {
  static const QRegularExpression amount(QStringLiteral(R"((?<![\w.])-?\d{1,9}\.\d{2}(?![\w.]))"));
  bench::interleave(
      title,
      {"one pattern, one pass", [&] { sink = QString(text).replace(amount, QStringLiteral("#.##")).size(); }, {}},
      {"crash report scrub", [&] { sink = quorvel::scrubForCrashReport(text, kFolders).size(); }, {}}, 15, operations,
      0);  // no fixed target: the figure says how many single passes one scrub costs
}

}  // namespace

int main() {
  compare("Scrubbing a typical error line", typicalError(), 200);
  compare("Scrubbing a stack-sized text", longText(), 20);
  return bench::exitCode();
}
