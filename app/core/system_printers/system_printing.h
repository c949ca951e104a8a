#pragma once

// The system's printers: the installed list, and a PDF printed on one without a dialog.

#include <QByteArray>
#include <QCoroTask>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorvel {

struct InstalledPrinter {
  std::string url;   // the queue name
  std::string name;  // its description
  bool operator==(const InstalledPrinter&) const = default;
};

// A PDF page format offered to the layout step, in points.
struct PdfPageOffer {
  double width = 595.28;
  double height = 841.89;
  double margin = 56.69;
};

class SystemPrinting {
 public:
  using LayoutStep = std::function<QByteArray(const PdfPageOffer&)>;
  virtual ~SystemPrinting() = default;
  virtual std::vector<InstalledPrinter> installedPrinters() = 0;
  // One copy of the laid-out PDF on the installed printer `url`; true when it finished.
  virtual QCoro::Task<bool> printPdf(std::string url, std::string jobName, LayoutStep layout) = 0;

  // This platform's printing.
  static std::shared_ptr<SystemPrinting> system();
};

// The system print dialog (laid out by the printer form); true when the print finished.
class PrintDialog {
 public:
  virtual ~PrintDialog() = default;
  virtual QCoro::Task<bool> print(std::string jobName, SystemPrinting::LayoutStep layout) = 0;
};

}  // namespace quorvel
