/*
 * Lets the user pick an installed printer in an app dialog, and builds the full-page print on that
 * choice. The printers become rows for the dialog, which answers with an index into the same
 * vector. An answer that is no valid index counts as no choice, and print() then answers false
 * without printing.
 */
#include "features/settings/presentation/installed_printer_dialog.h"

#include "features/settings/presentation/settings_texts.h"
#include "shared/widgets/app_dialog.h"

#include <QVariantMap>

namespace quorvel {

// Rows keep the order of `printers`, which pickInstalledPrinter() relies on when it reads the
// answer as an index. A printer without a name is listed by its url.
QVariantList installedPrinterRows(const std::vector<InstalledPrinter>& printers) {
  QVariantList rows;
  for (const InstalledPrinter& printer : printers)
    rows.append(QVariantMap{{QStringLiteral("url"), QString::fromStdString(printer.url)},
                            {QStringLiteral("name"), QString::fromStdString(printer.name.empty() ? printer.url
                                                                                                 : printer.name)}});
  return rows;
}

// The parameters are taken by value so that they live in the coroutine frame: `printers` is read
// again after the dialog has closed, when the caller's vector may be gone.
QCoro::Task<std::optional<InstalledPrinter>> pickInstalledPrinter(QPointer<QQuickItem> context,
                                                                  std::vector<InstalledPrinter> printers,
                                                                  QString title, QString submitLabel,
                                                                  QString message) {
  QVariantMap properties{{QStringLiteral("title"), title},
                         {QStringLiteral("submitLabel"), submitLabel},
                         {QStringLiteral("message"), message},
                         {QStringLiteral("cancelLabel"), SettingsTexts::cancel()},
                         {QStringLiteral("emptyNote"), SettingsTexts::noPrintersInstalled()},
                         {QStringLiteral("printers"), installedPrinterRows(printers)}};
  auto asking = showAppDialog(context, {QStringLiteral("Quorvel.Settings"), QStringLiteral("InstalledPrinterDialog")}, properties);
  const std::optional<QVariant> answer = co_await std::move(asking);
  if (!answer) co_return std::nullopt;
  // toInt() gives 0 for an answer that is not a number, which would pick the first printer; `ok`
  // tells the two apart.
  bool ok = false;
  const int index = answer->toInt(&ok);
  if (!ok || index < 0 || index >= int(printers.size())) co_return std::nullopt;
  co_return printers[std::size_t(index)];
}

WindowPrintDialog::WindowPrintDialog(QPointer<QQuickItem> context, std::shared_ptr<SystemPrinting> printing)
    : context_(std::move(context)), printing_(std::move(printing)) {}

QCoro::Task<bool> WindowPrintDialog::print(std::string jobName, SystemPrinting::LayoutStep layout) {
  // Copies kept in the frame: the dialog object may go while the person chooses.
  const auto printing = printing_;
  const QPointer<QQuickItem> context = context_;
  auto picking = pickInstalledPrinter(context, printing->installedPrinters(), QStringLiteral("Print"),
                                      QStringLiteral("Print"), QString::fromStdString(jobName));
  const std::optional<InstalledPrinter> picked = co_await std::move(picking);
  if (!picked) co_return false;
  // The layout step is handed over only now, so a cancelled dialog never passes it to the
  // printing.
  auto printingPdf = printing->printPdf(picked->url, jobName, std::move(layout));
  co_return co_await std::move(printingPdf);
}

}  // namespace quorvel
