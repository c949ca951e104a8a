#pragma once

// The decisions behind PrinterSetupPanel.qml (the "Printer Setup" dialog's content): this
// device's printing switch card and the restaurant's saved printers, each row with its detail
// line, tags and pill, and the row actions Remove, Edit and Test.

#include "features/settings/presentation/settings_texts.h"
#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "features/printing/models/print_station_settings.h"
#include "features/printing/data/print_station_providers.h"
#include "features/settings/providers/printer_providers.h"
#include "shared/widgets/watched.h"
#include "features/printing/models/printer_config.h"
#include "shared/widgets/async_data_view.h"
#include "shared/widgets/row_list.h"
#include "shared/widgets/screen_model.h"

#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

namespace quorvel {

class PrinterTestService;

// The parts joined by " | ": location (when not empty), kind, transport, command set.
QString printerDetailLine(const PrinterConfig& printer);
// Role, paper, "Default Receipt", and "Auto Print On This Device" when this device's known,
// enabled station names the printer.
QStringList printerTags(const PrinterConfig& printer, const AsyncValue<PrintStationSettings>& station);

struct PrintingSwitchCard {
  bool on = false;        // the switch's position and the card's marking
  bool movable = false;   // false while the value is loading or failed
  QString status;
  bool operator==(const PrintingSwitchCard&) const = default;
};
PrintingSwitchCard printingSwitchCard(const AsyncValue<bool>& printing);

// A saved printer's row, keyed by the printer's id.
struct PrinterSetupRow {
  QString id;
  QString name;
  QString icon;
  QString pill;  // "Configured" or "Disabled"
  bool pillOn = false;
  QString detail;
  QStringList tags;
  QString removeMessage;
  bool operator==(const PrinterSetupRow&) const = default;
};

class PrinterSetupPanelModel : public quorvel::ScreenModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(quorvel::SettingsTexts* texts READ texts CONSTANT)
  Q_PROPERTY(quorvel::AsyncFact* printersFact READ printersFact CONSTANT)
  Q_PROPERTY(bool switchOn READ switchOn NOTIFY changed)
  Q_PROPERTY(bool switchMovable READ switchMovable NOTIFY changed)
  Q_PROPERTY(QString switchStatus READ switchStatus NOTIFY changed)
  // The saved printers in order (roles name, icon, pill, pillOn, detail, tags, removeMessage).
  Q_PROPERTY(quorvel::RowListModel* rows READ rows CONSTANT)
  Q_PROPERTY(bool empty READ empty NOTIFY changed)
  Q_PROPERTY(QString removeTitle READ removeTitle CONSTANT)
  Q_PROPERTY(QString removeLabel READ removeLabel CONSTANT)

 public:
  SettingsTexts* texts() const { return texts_; }
  explicit PrinterSetupPanelModel(QObject* parent = nullptr);
  ~PrinterSetupPanelModel() override;

  // Row tests go through this service; by default one over this device's printer transport.
  void useTestService(std::shared_ptr<PrinterTestService> service) { testService_ = std::move(service); }

  AsyncFact* printersFact() { return &printersFact_; }
  bool switchOn() const { return card_.on; }
  bool switchMovable() const { return card_.movable; }
  QString switchStatus() const { return card_.status; }
  RowList<PrinterSetupRow>* rows() const { return rows_.get(); }
  bool empty() const { return printers_->hasValue() && printers_->value().empty(); }
  const std::vector<PrinterConfig>& printers() const;
  static QString removeTitle() { return QStringLiteral("Remove printer?"); }
  static QString removeLabel() { return QStringLiteral("Remove"); }
  // The remove question's message for a printer.
  static QString removeMessage(const PrinterConfig& printer);

  Q_INVOKABLE void setPrintingEnabled(bool on);
  Q_INVOKABLE void retry();
  Q_INVOKABLE void addPrinter();
  Q_INVOKABLE void editPrinter(int row);
  // "Remove" after its question was confirmed (the row's action bar asks it).
  Q_INVOKABLE void removeConfirmed(int row);
  QCoro::Task<void> removeConfirmedNow(int row);
  Q_INVOKABLE void testPrinter(int row);
  QCoro::Task<bool> testPrinterNow(int row);

 Q_SIGNALS:
  void changed();

 private:
  void rebuild();
  std::shared_ptr<PrinterTestService> testService();

  WatchedOf<decltype(printerConfigsProvider)> printers_{*this, printerConfigsProvider, [this] { rebuild(); }};
  WatchedOf<decltype(printingEnabledProvider)> printing_{*this, printingEnabledProvider, [this] { rebuild(); }};
  WatchedOf<decltype(printStationSettingsProvider)> station_{*this, printStationSettingsProvider, [this] { rebuild(); }};
  PrintingSwitchCard card_;
  AsyncFact printersFact_;
  std::shared_ptr<PrinterTestService> testService_;
  std::unique_ptr<RowList<PrinterSetupRow>> rows_;
  SettingsTexts* texts_ = new SettingsTexts(this);
};

}  // namespace quorvel
