#pragma once

// Our own dialogs over this device's installed printers (no Widgets): "Choose Printer" for the
// printer form, and the print dialog the dispatcher opens for a full-page print.

#include "core/system_printers/system_printing.h"

#include <QPointer>
#include <QQuickItem>
#include <QVariantList>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <string>

namespace quorvel {

// {url, name} of each installed printer, for the dialog's list.
QVariantList installedPrinterRows(const std::vector<InstalledPrinter>& printers);

// Opens the list over the window of `context`; the picked printer, or none when cancelled.
QCoro::Task<std::optional<InstalledPrinter>> pickInstalledPrinter(QPointer<QQuickItem> context,
                                                                  std::vector<InstalledPrinter> printers,
                                                                  QString title, QString submitLabel,
                                                                  QString message = {});

// The print dialog of a full-page print: pick a printer, then one copy through system printing.
// Cancelled, or without a window, it answers false.
class WindowPrintDialog : public PrintDialog {
 public:
  WindowPrintDialog(QPointer<QQuickItem> context, std::shared_ptr<SystemPrinting> printing);
  QCoro::Task<bool> print(std::string jobName, SystemPrinting::LayoutStep layout) override;

 private:
  QPointer<QQuickItem> context_;
  std::shared_ptr<SystemPrinting> printing_;
};

}  // namespace quorvel
