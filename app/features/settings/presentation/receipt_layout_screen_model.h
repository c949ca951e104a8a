#pragma once

// The decisions behind ReceiptLayoutScreen.qml ("/receipt-layout"): the working copy of the
// restaurant's receipt layout (present means unsaved), the preview's paper and selected section,
// the toolbar of the selected section or the idle hint, Reset, Save for all devices and a sample
// print on this device's printer. The sample is laid out again at every change, at the paper's
// width in dots; ReceiptStripItem paints it.

#include "features/settings/presentation/settings_texts.h"
#include "core/data/business/business_settings.h"
#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "core/routes/unsaved_drafts.h"
#include "features/printing/receipts/receipt_render_layout.h"
#include "features/printing/receipts/receipt_section.h"
#include "features/printing/models/print_station_settings.h"
#include "core/data/business/business_scope.h"
#include "core/data/business/business_settings_provider.h"
#include "core/data/sales/training_mode_provider.h"
#include "features/printing/providers/receipt_layout_provider.h"
#include "shared/widgets/watched.h"
#include "features/printing/models/printer_paper_size.h"
#include "features/printing/models/receipt_layout_settings.h"
#include "shared/widgets/async_data_view.h"
#include "shared/widgets/row_list.h"
#include "shared/widgets/screen_model.h"

#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

class ReceiptJobDispatcher;

// One row of the editor's section table.
struct ReceiptSectionEntry {
  QString label;
  QString hint;          // empty: none
  bool styled = false;   // has size, format and (maybe) alignment controls
  bool alignable = false;
};
// None for `locked`: it cannot be selected.
std::optional<ReceiptSectionEntry> receiptSectionEntry(ReceiptSection section);
// The style a section uses in the layout; none for sections without style controls.
std::optional<ReceiptSectionStyle> sectionStyleOf(const ReceiptLayoutSettings& layout, ReceiptSection section);
// The layout with the section's style replaced (a section without a style: unchanged).
ReceiptLayoutSettings withSectionStyle(const ReceiptLayoutSettings& layout, ReceiptSection section,
                                       const ReceiptSectionStyle& style);

// The idle hint's chips for hidden or empty parts, in order.
std::vector<std::pair<QString, ReceiptSection>> receiptIdleChips(const ReceiptLayoutSettings& layout);

// The size slider: its position for a stored size (clamped to 14..96), the size a position
// gives (always even), and the number shown (the stored size rounded).
double sizeSliderPosition(double fontSize);
double sizeFromSlider(double position);
int shownFontSize(double fontSize);

// The text row's rule: a rebuilt value replaces the typed text only when it differs both from
// the value the row had and from what is typed now (after Reset, say).
QString textRowTextAfter(const QString& previousValue, const QString& nextValue, const QString& typedText);

// Logical pixels a millimetre of paper takes: the density over the pixel ratio when both are
// known and above 0, else 160 per inch.
double paperPixelsPerMillimetre(std::optional<double> physicalDpi, std::optional<double> pixelRatio);

// The sample order laid out as the editor shows it, at the paper's width in dots (576 for 80 mm,
// 384 for 58 mm).
ReceiptRenderLayout layoutEditorSample(const std::string& businessName, const ReceiptLayoutSettings& layout,
                                       const BusinessSettings& settings, bool training, PrinterPaperSize paper);

// A chip of the idle toolbar that selects its section, keyed by the section.
struct ReceiptSectionChip {
  QString label;
  int section = 0;  // a ReceiptSection
  bool operator==(const ReceiptSectionChip&) const = default;
};

// A divider style's chip, keyed by its label.
struct ReceiptDividerChip {
  QString label;
  bool selected = false;
  bool operator==(const ReceiptDividerChip&) const = default;
};

class ReceiptLayoutScreenModel : public quorvel::ScreenModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(quorvel::SettingsTexts* texts READ texts CONSTANT)
  Q_PROPERTY(quorvel::AsyncFact* layoutFact READ layoutFact CONSTANT)
  Q_PROPERTY(bool dirty READ dirty NOTIFY changed)
  Q_PROPERTY(bool saving READ saving NOTIFY changed)
  Q_PROPERTY(bool printing READ printing NOTIFY changed)
  Q_PROPERTY(QString testPrintLabel READ testPrintLabel NOTIFY changed)
  Q_PROPERTY(QStringList paperChoices READ paperChoices CONSTANT)
  Q_PROPERTY(int paperIndex READ paperIndex NOTIFY changed)
  Q_PROPERTY(double stripWidth READ stripWidth NOTIFY changed)
  Q_PROPERTY(int selectedSection READ selectedSection NOTIFY changed)
  Q_PROPERTY(bool idle READ idle NOTIFY changed)
  Q_PROPERTY(quorvel::RowListModel* idleChips READ idleChips CONSTANT)
  Q_PROPERTY(QString entryLabel READ entryLabel NOTIFY changed)
  Q_PROPERTY(QString entryHint READ entryHint NOTIFY changed)
  Q_PROPERTY(QString extra READ extra NOTIFY changed)  // "", "text", "toggle", "divider"
  Q_PROPERTY(QString textValue READ textValue NOTIFY changed)
  Q_PROPERTY(QString toggleLabel READ toggleLabel NOTIFY changed)
  Q_PROPERTY(bool toggleValue READ toggleValue NOTIFY changed)
  Q_PROPERTY(quorvel::RowListModel* dividerChips READ dividerChips CONSTANT)
  Q_PROPERTY(bool styled READ styled NOTIFY changed)
  Q_PROPERTY(double sizePosition READ sizePosition NOTIFY changed)
  Q_PROPERTY(int sizeNumber READ sizeNumber NOTIFY changed)
  Q_PROPERTY(bool bold READ bold NOTIFY changed)
  Q_PROPERTY(bool italic READ italic NOTIFY changed)
  Q_PROPERTY(bool underline READ underline NOTIFY changed)
  Q_PROPERTY(bool invert READ invert NOTIFY changed)
  Q_PROPERTY(bool alignable READ alignable NOTIFY changed)
  Q_PROPERTY(int align READ align NOTIFY changed)
  Q_PROPERTY(int previewRevision READ previewRevision NOTIFY previewChanged)
  Q_PROPERTY(QString resetTitle READ resetTitle CONSTANT)
  Q_PROPERTY(QString resetMessage READ resetMessage CONSTANT)

 public:
  SettingsTexts* texts() const { return texts_; }
  explicit ReceiptLayoutScreenModel(QObject* parent = nullptr);
  ~ReceiptLayoutScreenModel() override;

  // The sample print's dispatcher; by default one over this device's printer transport.
  void useDispatcher(std::shared_ptr<const ReceiptJobDispatcher> dispatcher) { dispatcher_ = std::move(dispatcher); }

  AsyncFact* layoutFact() { return &layoutFact_; }
  bool dirty() const { return working_.has_value(); }
  bool saving() const { return saving_; }
  bool printing() const { return printing_; }
  QString testPrintLabel() const;
  static QStringList paperChoices() { return {QStringLiteral("80mm paper"), QStringLiteral("58mm paper")}; }
  int paperIndex() const { return paper_ == PrinterPaperSize::mm58 ? 1 : 0; }
  PrinterPaperSize paper() const { return paper_; }
  double stripWidth() const;
  int selectedSection() const { return selected_ ? int(*selected_) : -1; }
  bool idle() const;
  // Roles label and section.
  RowList<ReceiptSectionChip>* idleChips() const { return idleChips_.get(); }
  QString entryLabel() const;
  QString entryHint() const;
  QString extra() const;
  QString textValue() const;
  QString toggleLabel() const;
  bool toggleValue() const;
  // The five styles in order (roles label, selected).
  RowList<ReceiptDividerChip>* dividerChips() const { return dividerChips_.get(); }
  bool styled() const;
  double sizePosition() const;
  int sizeNumber() const;
  bool bold() const { return style().bold; }
  bool italic() const { return style().italic; }
  bool underline() const { return style().underline; }
  bool invert() const { return style().invert; }
  bool alignable() const;
  int align() const { return int(style().align); }
  int previewRevision() const { return previewRevision_; }
  static QString resetTitle() { return QStringLiteral("Reset receipt layout?"); }
  static QString resetMessage() {
    return QStringLiteral("The editor returns to the default layout. Nothing changes until you tap Save.");
  }

  // The layout being edited: the working copy, else the stored one (default while unknown).
  ReceiptLayoutSettings editedLayout() const;
  const std::optional<ReceiptLayoutSettings>& workingCopy() const { return working_; }
  // The laid-out sample the strip paints; none until everything it needs is known.
  std::shared_ptr<ReceiptRenderLayout> previewLayout() const { return preview_; }

  // The two panes stand side by side from 800 logical pixels, preview and toolbar as 5 : 4.
  Q_INVOKABLE static bool sideBySide(double width) { return width >= 800; }
  static constexpr int kTextRowLimit = 200;

  Q_INVOKABLE void select(int section);
  Q_INVOKABLE void clearSelection() { select(-1); }
  Q_INVOKABLE void choosePaper(int index);
  Q_INVOKABLE QString textRowText(const QString& previousValue, const QString& nextValue, const QString& typed) const {
    return textRowTextAfter(previousValue, nextValue, typed);
  }

  // Toolbar changes: each replaces the working copy with a whole new layout.
  void replaceLayout(ReceiptLayoutSettings layout);
  Q_INVOKABLE void setText(const QString& text);
  Q_INVOKABLE void toggle();
  Q_INVOKABLE void chooseDivider(int style);
  Q_INVOKABLE void moveSize(double position);
  Q_INVOKABLE void toggleBold();
  Q_INVOKABLE void toggleItalic();
  Q_INVOKABLE void toggleUnderline();
  Q_INVOKABLE void toggleInvert();
  Q_INVOKABLE void chooseAlign(int align);

  // "Reset" once its question was confirmed: the working copy becomes the default layout
  // (nothing is saved).
  Q_INVOKABLE void resetConfirmed();
  Q_INVOKABLE void save();
  QCoro::Task<void> saveNow();
  Q_INVOKABLE void testPrint();
  QCoro::Task<void> testPrintNow();
  Q_INVOKABLE void retry();

 Q_SIGNALS:
  void changed();
  void previewChanged();

 private:
  void rebuild();
  void relayout();
  ReceiptSectionStyle style() const;
  void changeStyle(const ReceiptSectionStyle::Changes& changes);
  std::shared_ptr<const ReceiptJobDispatcher> dispatcher();
  void showChips();
  static QCoro::Task<void> runSave(QPointer<ReceiptLayoutScreenModel> self);
  static QCoro::Task<void> runTestPrint(QPointer<ReceiptLayoutScreenModel> self);

  UnsavedDraftRegistration draftRegistration_;
  // The draft is registered in the container followed, before the inputs below are heard.
  ContainerBound draftIn_{*this, [this](ProviderContainer& container) { draftRegistration_.follow(&container); },
                          [this] { draftRegistration_.follow(nullptr); }};
  WatchedOf<decltype(receiptLayoutProvider)> stored_{*this, receiptLayoutProvider, [this] { rebuild(); }};
  WatchedOf<decltype(currentBusinessNameProvider)> businessName_{*this, currentBusinessNameProvider, [this] { rebuild(); }};
  WatchedOf<decltype(knownBusinessSettingsProvider)> settings_{*this, knownBusinessSettingsProvider, [this] { rebuild(); }};
  WatchedOf<decltype(trainingModeProvider)> training_{*this, trainingModeProvider, [this] { rebuild(); }};
  std::optional<ReceiptLayoutSettings> working_;
  std::optional<ReceiptSection> selected_;
  PrinterPaperSize paper_ = PrinterPaperSize::mm80;
  bool saving_ = false;
  bool printing_ = false;
  std::shared_ptr<ReceiptRenderLayout> preview_;
  int previewRevision_ = 0;
  AsyncFact layoutFact_;
  std::shared_ptr<const ReceiptJobDispatcher> dispatcher_;
  std::unique_ptr<RowList<ReceiptSectionChip>> idleChips_;
  std::unique_ptr<RowList<ReceiptDividerChip>> dividerChips_;
  SettingsTexts* texts_ = new SettingsTexts(this);
};

}  // namespace quorvel
