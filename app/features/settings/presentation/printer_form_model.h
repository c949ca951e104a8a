#pragma once

// The decisions behind PrinterFormDialog.qml ("Add Printer" / "Edit Printer"): the starting
// values from the saved printer and this device's print station, format and connection
// switching, the checks of the fields on show, the draft printer, the save that writes the
// printer and then points this device's station at it (or away from it), and the test page.

#include "features/settings/presentation/settings_texts.h"
#include "features/printing/models/print_station_settings.h"
#include "shared/widgets/watched.h"
#include "features/printing/models/printer_config.h"
#include "shared/widgets/row_list.h"
#include "shared/widgets/screen_model.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

class DialogResult;
class PrinterRepository;
class PrinterTestService;
class PrintStationSettingsController;

// The form's text for a whole number: the trimmed text read as one, else none ("12a", "", "1.5").
std::optional<int> wholeNumberOf(const QString& text);

// A format or connection card of the form, keyed by its title.
struct PrinterModeCard {
  QString title;
  QString subtitle;
  QString icon;
  bool selected = false;
  int value = 0;  // the format or connection the card picks
  bool operator==(const PrinterModeCard&) const = default;
};

// An info button's words.
struct PrinterFormInfo {
  QString key;
  QString title;
  QString text;
};

class PrinterFormModel : public quorvel::ScreenModel {
  Q_OBJECT
  QML_ELEMENT
  Q_MOC_INCLUDE("shared/widgets/app_dialog.h")
  Q_PROPERTY(quorvel::SettingsTexts* texts READ texts CONSTANT)
  Q_PROPERTY(QString printerId MEMBER printerId_)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString submitLabel READ submitLabel NOTIFY changed)
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
  Q_PROPERTY(QString location READ location WRITE setLocation NOTIFY changed)
  Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY changed)
  Q_PROPERTY(QString port READ port WRITE setPort NOTIFY changed)
  Q_PROPERTY(QString staleTimeout READ staleTimeout WRITE setStaleTimeout NOTIFY changed)
  Q_PROPERTY(int format READ format NOTIFY changed)            // 0 a4, 1 mm80, 2 mm58
  Q_PROPERTY(int connection READ connection NOTIFY changed)    // 0 system, 1 network, 2 usb
  // Roles title, subtitle, icon, selected and value (the format, or the connection).
  Q_PROPERTY(quorvel::RowListModel* formatCards READ formatCards CONSTANT)
  Q_PROPERTY(quorvel::RowListModel* connectionCards READ connectionCards CONSTANT)
  Q_PROPERTY(bool thermal READ thermal NOTIFY changed)
  Q_PROPERTY(QString connectionNote READ connectionNote NOTIFY changed)
  Q_PROPERTY(QStringList columnChoices READ columnChoices CONSTANT)
  Q_PROPERTY(int columnIndex READ columnIndex NOTIFY changed)
  Q_PROPERTY(QString windowsPrinterText READ windowsPrinterText NOTIFY changed)
  Q_PROPERTY(bool canClearWindowsPrinter READ canClearWindowsPrinter NOTIFY changed)
  Q_PROPERTY(QString usbPrinterText READ usbPrinterText NOTIFY changed)
  Q_PROPERTY(bool canClearUsbPrinter READ canClearUsbPrinter NOTIFY changed)
  Q_PROPERTY(bool defaultReceipt READ defaultReceipt WRITE setDefaultReceipt NOTIFY changed)
  Q_PROPERTY(bool autoPrint READ autoPrint WRITE setAutoPrint NOTIFY changed)
  Q_PROPERTY(bool kitchenTickets READ kitchenTickets WRITE setKitchenTickets NOTIFY changed)
  Q_PROPERTY(int copies READ copies WRITE setCopies NOTIFY changed)
  Q_PROPERTY(QStringList copyChoices READ copyChoices CONSTANT)
  Q_PROPERTY(int role READ role WRITE setRole NOTIFY changed)  // 0 general, 1 receipt, 2 kitchen
  Q_PROPERTY(QStringList roleChoices READ roleChoices CONSTANT)
  Q_PROPERTY(bool printerActive READ printerActive WRITE setPrinterActive NOTIFY changed)
  Q_PROPERTY(bool advancedOpen READ advancedOpen WRITE setAdvancedOpen NOTIFY changed)
  Q_PROPERTY(bool showTimeout READ showTimeout NOTIFY changed)
  Q_PROPERTY(bool submitted READ submitted NOTIFY changed)
  Q_PROPERTY(QString nameError READ nameError NOTIFY changed)
  Q_PROPERTY(QString locationError READ locationError NOTIFY changed)
  Q_PROPERTY(QString windowsPrinterError READ windowsPrinterError NOTIFY changed)
  Q_PROPERTY(QString usbPrinterError READ usbPrinterError NOTIFY changed)
  Q_PROPERTY(QString addressError READ addressError NOTIFY changed)
  Q_PROPERTY(QString portError READ portError NOTIFY changed)
  Q_PROPERTY(QString timeoutError READ timeoutError NOTIFY changed)
  Q_PROPERTY(bool saving READ saving NOTIFY changed)
  Q_PROPERTY(bool testing READ testing NOTIFY changed)
  Q_PROPERTY(QString testLabel READ testLabel NOTIFY changed)

 public:
  SettingsTexts* texts() const { return texts_; }
  explicit PrinterFormModel(QObject* parent = nullptr);
  ~PrinterFormModel() override;

  // Starting values: the printer to edit (none adds one) and this device's station as known now
  // (none while it loads).
  void start(const std::optional<PrinterConfig>& printer, const std::optional<PrintStationSettings>& station);
  // From the window's container: the saved printer with this id (empty adds one). The form
  // starts so once, when it first finds a container (`printerId`, set by the dialog).
  void startFor(const QString& printerId);
  // Test pages and the print dialog: the dispatcher the form's test service uses.
  void useTestService(std::shared_ptr<PrinterTestService> service) { testService_ = std::move(service); }

  QString title() const;
  QString submitLabel() const;
  QString name() const { return name_; }
  void setName(const QString& text);
  QString location() const { return location_; }
  void setLocation(const QString& text);
  QString address() const { return address_; }
  void setAddress(const QString& text);
  QString port() const { return port_; }
  void setPort(const QString& text);
  QString staleTimeout() const { return staleTimeout_; }
  void setStaleTimeout(const QString& text);
  int format() const { return int(paper_); }
  int connection() const { return int(connection_); }
  PrinterPaperSize paper() const { return paper_; }
  PrinterConnectionType connectionType() const { return connection_; }
  RowList<PrinterModeCard>* formatCards() const { return formatCards_.get(); }
  RowList<PrinterModeCard>* connectionCards() const { return connectionCards_.get(); }
  bool thermal() const { return paper_ != PrinterPaperSize::a4; }
  QString connectionNote() const;
  static QStringList columnChoices();
  int columnIndex() const;
  QString windowsPrinterText() const;
  bool canClearWindowsPrinter() const;
  QString usbPrinterText() const;
  bool canClearUsbPrinter() const;
  bool defaultReceipt() const { return isDefault_; }
  void setDefaultReceipt(bool on);
  bool autoPrint() const { return autoPrint_; }
  void setAutoPrint(bool on);
  bool kitchenTickets() const { return kitchen_; }
  void setKitchenTickets(bool on);
  int copies() const { return copies_; }
  void setCopies(int copies);
  static QStringList copyChoices();
  int role() const { return int(role_); }
  void setRole(int role);
  static QStringList roleChoices();
  bool printerActive() const { return enabled_; }
  void setPrinterActive(bool on);
  bool advancedOpen() const { return advancedOpen_; }
  void setAdvancedOpen(bool open);
  bool showTimeout() const { return advancedOpen_ && autoPrint_; }
  bool submitted() const { return submitted_; }
  // Each is its field's check while the field is shown; the form shows them once submitted.
  QString nameError() const;
  QString locationError() const;
  QString windowsPrinterError() const;
  QString usbPrinterError() const;
  QString addressError() const;
  QString portError() const;
  QString timeoutError() const;
  bool saving() const { return saving_; }
  bool testing() const { return testing_; }
  QString testLabel() const;
  // {title, text} of each info button, in the form's order.
  static std::vector<PrinterFormInfo> infoTexts();
  const std::optional<std::string>& pendingId() const { return pendingId_; }

  // The printer the present values describe.
  PrinterConfig draftPrinter() const;
  // Marks the form submitted; true when no shown field holds an error.
  Q_INVOKABLE bool check();

  Q_INVOKABLE void selectFormat(int format);
  Q_INVOKABLE void selectConnection(int connection);
  Q_INVOKABLE void selectColumns(int index);
  // Opens "Choose Printer" over the installed printers; a picked one becomes the Windows printer.
  Q_INVOKABLE void choosePrinter();
  void chooseWindowsPrinter(const std::string& url, const std::string& name);
  Q_INVOKABLE void clearWindowsPrinter();
  Q_INVOKABLE void findUsbPrinter();
  // The info button's notice: its title, its text and "Got It".
  Q_INVOKABLE void showInfo(int entry);
  Q_INVOKABLE void clearUsbPrinter();

  // After the check: writes the printer, points the station, closes `result` on success.
  Q_INVOKABLE void save(quorvel::DialogResult* result = nullptr);
  QCoro::Task<bool> saveNow();
  // After the check: the test page of the draft, not saved.
  Q_INVOKABLE void testPrint();
  QCoro::Task<void> testPrintNow();

 Q_SIGNALS:
  void changed();

 private:
  void showCards();
  std::shared_ptr<PrinterTestService> testService();
  static QCoro::Task<bool> runSave(QPointer<PrinterFormModel> self, QPointer<DialogResult> result);
  static QCoro::Task<void> runTest(QPointer<PrinterFormModel> self);
  static QCoro::Task<void> runChoose(QPointer<PrinterFormModel> self);

  QString printerId_;
  bool started_ = false;
  std::optional<PrinterConfig> given_;
  QString name_, location_, address_, port_ = QStringLiteral("9100"), staleTimeout_ = QStringLiteral("60");
  PrinterPaperSize paper_ = PrinterPaperSize::a4;
  PrinterConnectionType connection_ = PrinterConnectionType::system;
  PrinterRole role_ = PrinterRole::general;
  std::optional<int> columns_;
  std::optional<std::string> windowsUrl_, windowsName_, usbId_, usbName_;
  bool isDefault_ = false;
  bool enabled_ = true;
  bool autoPrint_ = false;
  bool kitchen_ = true;
  int copies_ = kDefaultPrintCopyCount;
  bool advancedOpen_ = false;
  bool submitted_ = false;
  bool saving_ = false;
  bool testing_ = false;
  std::optional<std::string> pendingId_;
  std::shared_ptr<PrinterTestService> testService_;
  std::unique_ptr<RowList<PrinterModeCard>> formatCards_;
  std::unique_ptr<RowList<PrinterModeCard>> connectionCards_;
  SettingsTexts* texts_ = new SettingsTexts(this);
  // The form starts from what the first container knows of the printer.
  ContainerBound start_{*this, [this](ProviderContainer&) {
    if (!started_) startFor(printerId_);
  }};
};

}  // namespace quorvel
