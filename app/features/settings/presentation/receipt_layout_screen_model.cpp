/*
 * Holds the receipt layout being edited and turns edits into a redrawn sample, a save or a test
 * print. Until the first edit the stored layout is shown; from then on replaceLayout() keeps a
 * draft in working_, lays out the sample again and emits changed(), which also refreshes the
 * chips. Readers go through editedLayout(), so picture, controls, save and test print agree on one
 * layout. The free section functions say which controls a section has and where its style is kept.
 * Save and test print each set a busy flag and check after their wait that the model still exists.
 */
#include "features/settings/presentation/receipt_layout_screen_model.h"

#include "core/data/business/business_scope.h"
#include "core/data/business/business_settings_provider.h"
#include "core/data/sales/training_mode_provider.h"
#include "core/platform/device_preferences_provider.h"
#include "core/providers/process_state.h"
#include "core/platform/display_metrics.h"
#include "core/providers/known.h"
#include "features/printing/services/device_printer_transport.h"
#include "features/printing/services/receipt_job_dispatcher.h"
#include "features/printing/receipts/receipt_document_builder.h"
#include "features/printing/receipts/receipt_render_spec.h"
#include "features/printing/receipts/receipt_renderer.h"
#include "features/printing/receipts/sample_receipt_order.h"
#include "features/printing/data/print_station_providers.h"
#include "features/printing/providers/receipt_layout_provider.h"
#include "features/settings/providers/settings_writer_provider.h"
#include "features/settings/services/settings_writer.h"
#include "shared/widgets/app_notify.h"


#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

const QString kLayoutSaveFailed = QStringLiteral("Couldn't save the receipt layout. Try again.");
const QString kSamplePrintFailed = QStringLiteral("Couldn't print. Check the printer and try again.");

// Both arguments are held by value in the coroutine's frame, so the save doesn't depend on the
// screen staying open.
QCoro::Task<void> saveLayoutThrough(std::shared_ptr<SettingsWriter> writer, ReceiptLayoutSettings layout) {
  co_await writer->saveReceiptLayout(std::move(layout));
}

// A snapshot of all that a test print needs, taken when it starts. The values stay wrapped as
// AsyncValue so that one which isn't known fails inside the work, where runAndReport can report
// it.
struct SamplePrint {
  std::shared_ptr<const ReceiptJobDispatcher> dispatcher;
  AsyncValue<PrintStationSettings> station;
  AsyncValue<std::string> businessName;
  AsyncValue<BusinessSettings> settings;
  AsyncValue<bool> training;
  ReceiptLayoutSettings layout;
};

QCoro::Task<void> printLayoutSample(SamplePrint job) {
  // The station is checked first, so a device without a printer gets the setup message before a
  // missing name or setting can raise another error.
  const PrintStationSettings station = requireKnown(job.station);
  if (!station.isReady())
    throw FriendlyMessageException("No printer is set up on this device. Choose one in Settings \u203a Printer Setup.");
  const std::string name = requireBusinessName(job.businessName);
  const BusinessSettings settings = requireBusinessSettings(job.settings);
  const bool training = requireTrainingMode(job.training);
  // Uses the same builder and sample order as layoutEditorSample(), so the paper carries the
  // content shown in the editor.
  ReceiptDocument document =
      ReceiptDocumentBuilder().buildOrderReceipt(name, job.layout, sampleReceiptOrder(), settings, training);
  co_await job.dispatcher->printDocument(1, std::move(document), "receipt-layout-sample", station);
}

// Indexed by the number of the ReceiptDividerStyle, so the order must match that enum. A new style
// also needs the loop in showChips() and the upper limit in chooseDivider() raised.
const char* const kDividerLabels[] = {"\u2014 \u2014 \u2014", "\u2550\u2550\u2550", "\u00b7 \u00b7 \u00b7",
                                      "\u2733 \u2733 \u2733", "None"};

}  // namespace

// Describes the controls for a section; the two flags are styled and alignable, in that order.
// styled must be true for exactly the sections that sectionStyleOf() and withSectionStyle()
// handle, because changeStyle() relies on it to let an edit through.
std::optional<ReceiptSectionEntry> receiptSectionEntry(ReceiptSection section) {
  switch (section) {
    case ReceiptSection::restaurantName:
      return ReceiptSectionEntry{QStringLiteral("Restaurant name"),
                                 QStringLiteral("Always printed. The text comes from Business Settings."), true, true};
    case ReceiptSection::headerNote:
      return ReceiptSectionEntry{QStringLiteral("Header note"),
                                 QStringLiteral("Address, phone, VAT number... printed under the name."), true, true};
    case ReceiptSection::orderHeader: return ReceiptSectionEntry{QStringLiteral("Order type / table"), {}, true, true};
    case ReceiptSection::customerBlock: return ReceiptSectionEntry{QStringLiteral("Customer details"), {}, true, true};
    case ReceiptSection::category:
      return ReceiptSectionEntry{QStringLiteral("Category headers"),
                                 QStringLiteral("Printed above each group of items (MAINS, DRINKS...)."), true, true};
    case ReceiptSection::items: return ReceiptSectionEntry{QStringLiteral("Item lines"), {}, true, false};
    case ReceiptSection::subOptions: return ReceiptSectionEntry{QStringLiteral("Choices"), {}, true, false};
    case ReceiptSection::totals:
      return ReceiptSectionEntry{QStringLiteral("Totals block"), QStringLiteral("The TOTAL line always stays bold."),
                                 true, false};
    case ReceiptSection::dateLine:
      return ReceiptSectionEntry{QStringLiteral("Order date line"), QStringLiteral("Shows when the order was placed."),
                                 false, false};
    case ReceiptSection::footerMessage:
      return ReceiptSectionEntry{QStringLiteral("Footer message"),
                                 QStringLiteral("Printed above \"Powered by Quorvel\"."), true, true};
    case ReceiptSection::divider: return ReceiptSectionEntry{QStringLiteral("Divider lines"), {}, false, false};
    // A locked section has no entry, and idle() treats that like having nothing selected.
    case ReceiptSection::locked: return std::nullopt;
  }
  // Reached just for a number outside the enum. The switch has no default, so a compiler can warn
  // when a new section is left out.
  return std::nullopt;
}

// Date line, divider and locked sections have no style of their own and give nullopt. Each case
// here needs its twin in withSectionStyle(), or a style could be read but not changed.
std::optional<ReceiptSectionStyle> sectionStyleOf(const ReceiptLayoutSettings& layout, ReceiptSection section) {
  switch (section) {
    case ReceiptSection::restaurantName: return layout.restaurantName;
    case ReceiptSection::headerNote: return layout.headerNoteStyle;
    case ReceiptSection::orderHeader: return layout.orderHeader;
    case ReceiptSection::customerBlock: return layout.customerBlock;
    case ReceiptSection::category: return layout.category;
    case ReceiptSection::items: return layout.items;
    case ReceiptSection::subOptions: return layout.subOptions;
    case ReceiptSection::totals: return layout.totals;
    case ReceiptSection::footerMessage: return layout.footerMessageStyle;
    default: return std::nullopt;
  }
}

// Works on a copy: one field is set in changes and copyWith() carries the rest over. A section
// without a style gives the layout back unchanged.
ReceiptLayoutSettings withSectionStyle(const ReceiptLayoutSettings& layout, ReceiptSection section,
                                       const ReceiptSectionStyle& style) {
  ReceiptLayoutSettings::Changes changes;
  switch (section) {
    case ReceiptSection::restaurantName: changes.restaurantName = style; break;
    case ReceiptSection::headerNote: changes.headerNoteStyle = style; break;
    case ReceiptSection::orderHeader: changes.orderHeader = style; break;
    case ReceiptSection::customerBlock: changes.customerBlock = style; break;
    case ReceiptSection::category: changes.category = style; break;
    case ReceiptSection::items: changes.items = style; break;
    case ReceiptSection::subOptions: changes.subOptions = style; break;
    case ReceiptSection::totals: changes.totals = style; break;
    case ReceiptSection::footerMessage: changes.footerMessageStyle = style; break;
    default: return layout;
  }
  return layout.copyWith(changes);
}

// Lists the sections whose text is blank or which are switched off, so they can still be picked. A
// section appears at most once, which lets its number serve as the row key in idleChips_.
std::vector<std::pair<QString, ReceiptSection>> receiptIdleChips(const ReceiptLayoutSettings& layout) {
  std::vector<std::pair<QString, ReceiptSection>> chips;
  // Trimmed first, so a note made of spaces alone counts as missing.
  if (QString::fromStdString(layout.headerNote).trimmed().isEmpty())
    chips.emplace_back(QStringLiteral("Add header note"), ReceiptSection::headerNote);
  if (!layout.showCustomerBlock)
    chips.emplace_back(QStringLiteral("Customer details (hidden)"), ReceiptSection::customerBlock);
  if (!layout.showCategories) chips.emplace_back(QStringLiteral("Category headers (hidden)"), ReceiptSection::category);
  if (!layout.showSubOptions) chips.emplace_back(QStringLiteral("Choices (hidden)"), ReceiptSection::subOptions);
  if (!layout.showDateLine) chips.emplace_back(QStringLiteral("Date line (hidden)"), ReceiptSection::dateLine);
  if (QString::fromStdString(layout.footerMessage).trimmed().isEmpty())
    chips.emplace_back(QStringLiteral("Add footer message"), ReceiptSection::footerMessage);
  return chips;
}

// Keeps the slider within its ends for a stored size outside the range. sizeNumber() still shows
// the stored size, rounded but not clamped.
double sizeSliderPosition(double fontSize) {
  return std::clamp(fontSize, ReceiptSectionStyle::kMinFontSize, ReceiptSectionStyle::kMaxFontSize);
}

// Snaps to even sizes: 23.4 is halved to 11.7, rounds to 12 and gives 24. Halves round away from
// zero, so 21 becomes 22. The result isn't clamped, so the position must already be in range.
double sizeFromSlider(double position) { return 2 * std::round(position / 2); }

int shownFontSize(double fontSize) { return int(std::lround(fontSize)); }

// Decides what a text row shows after the model's value may have changed. Typing "AB" after "A"
// brings "AB" back as the next value, which equals the typed text, so the field is left alone. A
// reset from "AB" to an empty value differs from both, so it replaces the text. With an unchanged
// value the typed text stays.
QString textRowTextAfter(const QString& previousValue, const QString& nextValue, const QString& typedText) {
  if (nextValue != previousValue && nextValue != typedText) return nextValue;
  return typedText;
}

double paperPixelsPerMillimetre(std::optional<double> physicalDpi, std::optional<double> pixelRatio) {
  // Dots per inch divided by the pixel ratio gives logical pixels per inch, and 25.4 millimetres
  // make an inch. 320 dpi at ratio 2 is 160 per inch, about 6.3 pixels per millimetre. A missing
  // or non-positive input takes the fallback, which also avoids dividing by zero.
  if (physicalDpi && pixelRatio && *physicalDpi > 0 && *pixelRatio > 0) return *physicalDpi / *pixelRatio / 25.4;
  return 160.0 / 25.4;
}

// Lays the sample out at the paper's print width in dots, so line breaks follow the chosen paper.
// An exception from the builder passes through; relayout() catches it.
ReceiptRenderLayout layoutEditorSample(const std::string& businessName, const ReceiptLayoutSettings& layout,
                                       const BusinessSettings& settings, bool training, PrinterPaperSize paper) {
  const ReceiptDocument document =
      ReceiptDocumentBuilder().buildOrderReceipt(businessName, layout, sampleReceiptOrder(), settings, training);
  return ReceiptRenderer().layoutDocument(document, ReceiptRenderSpec::printWidthDots(paper, std::nullopt));
}

// The draft check counts the layout as unsaved for as long as working_ holds a value. Divider
// chips are keyed by their label, so the five labels must stay distinct.
ReceiptLayoutScreenModel::ReceiptLayoutScreenModel(QObject* parent)
    : ScreenModel(parent),
      draftRegistration_(UnsavedDraft::receiptLayout, DraftCheck{this, [this] { return working_.has_value(); }}),
      idleChips_(std::make_unique<RowList<ReceiptSectionChip>>(
          std::vector<RowRole<ReceiptSectionChip>>{
              {"label", [](const ReceiptSectionChip& chip) { return QVariant(chip.label); }},
              {"section", [](const ReceiptSectionChip& chip) { return QVariant(chip.section); }}},
          [](const ReceiptSectionChip& chip) { return QString::number(chip.section); }, this)),
      dividerChips_(std::make_unique<RowList<ReceiptDividerChip>>(
          std::vector<RowRole<ReceiptDividerChip>>{
              {"label", [](const ReceiptDividerChip& chip) { return QVariant(chip.label); }},
              {"selected", [](const ReceiptDividerChip& chip) { return QVariant(chip.selected); }}},
          [](const ReceiptDividerChip& chip) { return chip.label; }, this)) {
  layoutFact_.setLoading();
  // The layout being edited changes only with a `changed`.
  connect(this, &ReceiptLayoutScreenModel::changed, this, &ReceiptLayoutScreenModel::showChips);
  // The connection covers later signals only, so the chips are filled once by hand.
  showChips();
}

// Runs on each changed(), so it must not emit that signal itself or it would call itself without
// end.
void ReceiptLayoutScreenModel::showChips() {
  const ReceiptLayoutSettings layout = editedLayout();
  std::vector<ReceiptSectionChip> idle;
  for (const auto& [label, section] : receiptIdleChips(layout)) idle.push_back({label, int(section)});
  idleChips_->replace(std::move(idle));
  std::vector<ReceiptDividerChip> dividers;
  for (int i = 0; i < 5; ++i)
    dividers.push_back({QString::fromUtf8(kDividerLabels[i]), i == int(layout.dividerStyle)});
  dividerChips_->replace(std::move(dividers));
}

ReceiptLayoutScreenModel::~ReceiptLayoutScreenModel() = default;

void ReceiptLayoutScreenModel::rebuild() {
  const FactState states[] = {factState(stored_.value()), factState(businessName_.value()), factState(settings_.value())};
  // Failures are tested before loading, so one failed value shows its error even while another
  // still loads. With several failures the first in this order is shown. The training value takes
  // no part, so the editor opens without it.
  if (factState(stored_.value()) == FactState::failed) {
    layoutFact_.setFailed(stored_->error().error);
  } else if (factState(businessName_.value()) == FactState::failed) {
    layoutFact_.setFailed(businessName_->error().error);
  } else if (factState(settings_.value()) == FactState::failed) {
    layoutFact_.setFailed(settings_->error().error);
  } else if (std::any_of(std::begin(states), std::end(states), [](FactState s) { return s == FactState::loading; })) {
    layoutFact_.setLoading();
  } else {
    layoutFact_.setKnown(true);
  }
  // Picture first, then changed(), so handlers of that signal find a sample made from the new
  // values.
  relayout();
  Q_EMIT changed();
}

void ReceiptLayoutScreenModel::relayout() {
  // While one of these is missing, the last picture stays up instead of going blank.
  if (!stored_->hasValue() || !businessName_->hasValue() || !settings_->hasValue()) return;
  // Training shows only while its current value is true.
  const bool training = training_->hasValue() && training_->value();
  try {
    // A new object is made each time and the old one isn't altered, so whoever still holds the
    // earlier picture keeps a whole one.
    preview_ = std::make_shared<ReceiptRenderLayout>(
        layoutEditorSample(businessName_->value(), editedLayout(), settings_->value(), training, paper_));
  } catch (...) {
    // A sample the builder refuses leaves the last picture; the print would say why.
    return;
  }
  // Counts up just for a new picture; the early returns above leave both the number and the signal
  // alone.
  ++previewRevision_;
  Q_EMIT previewChanged();
}

// The draft comes first, then the stored layout, then the defaults while nothing is loaded. The
// result is a copy, so a caller can build an edit from it without touching the draft.
ReceiptLayoutSettings ReceiptLayoutScreenModel::editedLayout() const {
  if (working_) return *working_;
  if (stored_->hasValue()) return stored_->value();
  return ReceiptLayoutSettings::defaults();
}

QString ReceiptLayoutScreenModel::testPrintLabel() const {
  return printing_ ? QStringLiteral("Printing...") : QStringLiteral("Test Print");
}

double ReceiptLayoutScreenModel::stripWidth() const {
  const double perMillimetre = paperPixelsPerMillimetre(DisplayMetrics::physicalXdpi(), std::nullopt);
  return perMillimetre * (paper_ == PrinterPaperSize::mm58 ? 58 : 80);
}

// When this is false, selected_ is set and its entry exists. The getters below count on that when
// they dereference both without another check.
bool ReceiptLayoutScreenModel::idle() const { return !selected_ || !receiptSectionEntry(*selected_); }

QString ReceiptLayoutScreenModel::entryLabel() const {
  if (idle()) return {};
  return receiptSectionEntry(*selected_)->label;
}

QString ReceiptLayoutScreenModel::entryHint() const {
  if (idle()) return {};
  return receiptSectionEntry(*selected_)->hint;
}

// Names the additional control a section needs. The four "toggle" sections must be the same ones
// that toggleLabel(), toggleValue() and toggle() handle.
QString ReceiptLayoutScreenModel::extra() const {
  if (idle()) return {};
  switch (*selected_) {
    case ReceiptSection::headerNote:
    case ReceiptSection::footerMessage: return QStringLiteral("text");
    case ReceiptSection::customerBlock:
    case ReceiptSection::category:
    case ReceiptSection::subOptions:
    case ReceiptSection::dateLine: return QStringLiteral("toggle");
    case ReceiptSection::divider: return QStringLiteral("divider");
    default: return {};
  }
}

QString ReceiptLayoutScreenModel::textValue() const {
  if (!selected_) return {};
  const ReceiptLayoutSettings layout = editedLayout();
  if (*selected_ == ReceiptSection::headerNote) return QString::fromStdString(layout.headerNote);
  if (*selected_ == ReceiptSection::footerMessage) return QString::fromStdString(layout.footerMessage);
  return {};
}

QString ReceiptLayoutScreenModel::toggleLabel() const {
  if (!selected_) return {};
  switch (*selected_) {
    case ReceiptSection::customerBlock: return QStringLiteral("Show customer / table details");
    case ReceiptSection::category: return QStringLiteral("Show category headers");
    case ReceiptSection::subOptions: return QStringLiteral("Show choices");
    case ReceiptSection::dateLine: return QStringLiteral("Show order date line");
    default: return {};
  }
}

// False also stands for a section without a switch, so the result alone doesn't show whether there
// is one.
bool ReceiptLayoutScreenModel::toggleValue() const {
  if (!selected_) return false;
  const ReceiptLayoutSettings layout = editedLayout();
  switch (*selected_) {
    case ReceiptSection::customerBlock: return layout.showCustomerBlock;
    case ReceiptSection::category: return layout.showCategories;
    case ReceiptSection::subOptions: return layout.showSubOptions;
    case ReceiptSection::dateLine: return layout.showDateLine;
    default: return false;
  }
}

bool ReceiptLayoutScreenModel::styled() const { return !idle() && receiptSectionEntry(*selected_)->styled; }

bool ReceiptLayoutScreenModel::alignable() const { return !idle() && receiptSectionEntry(*selected_)->alignable; }

// Falls back to a default style for no selection or an unstyled section, so the size and style
// getters have something to read.
ReceiptSectionStyle ReceiptLayoutScreenModel::style() const {
  if (!selected_) return {};
  return sectionStyleOf(editedLayout(), *selected_).value_or(ReceiptSectionStyle{});
}

double ReceiptLayoutScreenModel::sizePosition() const { return sizeSliderPosition(style().fontSize); }

int ReceiptLayoutScreenModel::sizeNumber() const { return shownFontSize(style().fontSize); }

void ReceiptLayoutScreenModel::select(int section) {
  std::optional<ReceiptSection> next;
  // A number outside the enum, such as -1, clears the selection. The upper bound relies on locked
  // being the last section; locked itself can be selected, but idle() stays true for it.
  if (section >= 0 && section <= int(ReceiptSection::locked)) next = ReceiptSection(section);
  // Picking the same section again emits nothing. The sample isn't laid out again either, since
  // the selection is no part of it.
  if (next == selected_) return;
  selected_ = next;
  Q_EMIT changed();
}

// Index 0 is 80 mm and 1 is 58 mm. The paper belongs to the preview and not to the layout, so
// changing it creates no draft.
void ReceiptLayoutScreenModel::choosePaper(int index) {
  if (index < 0 || index > 1) return;
  const PrinterPaperSize next = index == 1 ? PrinterPaperSize::mm58 : PrinterPaperSize::mm80;
  if (next == paper_) return;
  paper_ = next;
  relayout();
  Q_EMIT changed();
}

// Every edit enters here, which keeps draft, picture and signal in step. There is no comparison
// with the stored layout, so an edit that leads back to the stored values still counts as a draft.
void ReceiptLayoutScreenModel::replaceLayout(ReceiptLayoutSettings layout) {
  working_ = std::move(layout);
  relayout();
  Q_EMIT changed();
}

void ReceiptLayoutScreenModel::setText(const QString& text) {
  if (!selected_) return;
  ReceiptLayoutSettings::Changes changes;
  // The limit counts UTF-16 units before the conversion, so the stored UTF-8 can have more bytes:
  // ten "é" are 10 units but 20 bytes.
  const std::string limited = text.left(kTextRowLimit).toStdString();
  if (*selected_ == ReceiptSection::headerNote) changes.headerNote = limited;
  else if (*selected_ == ReceiptSection::footerMessage) changes.footerMessage = limited;
  else return;
  replaceLayout(editedLayout().copyWith(changes));
}

void ReceiptLayoutScreenModel::toggle() {
  if (!selected_) return;
  // Read before the switch, which then sets the one matching field. A section without a switch
  // leaves at default, so no draft is made.
  const bool next = !toggleValue();
  ReceiptLayoutSettings::Changes changes;
  switch (*selected_) {
    case ReceiptSection::customerBlock: changes.showCustomerBlock = next; break;
    case ReceiptSection::category: changes.showCategories = next; break;
    case ReceiptSection::subOptions: changes.showSubOptions = next; break;
    case ReceiptSection::dateLine: changes.showDateLine = next; break;
    default: return;
  }
  replaceLayout(editedLayout().copyWith(changes));
}

void ReceiptLayoutScreenModel::chooseDivider(int style) {
  // The number is cast straight to the enum below, so it has to be one of the five styles, 0 to 4.
  if (style < 0 || style > 4) return;
  ReceiptLayoutSettings::Changes changes;
  changes.dividerStyle = ReceiptDividerStyle(style);
  replaceLayout(editedLayout().copyWith(changes));
}

void ReceiptLayoutScreenModel::changeStyle(const ReceiptSectionStyle::Changes& changes) {
  // Guards the dereference of selected_ below, and keeps unstyled sections from creating a draft
  // that changes nothing.
  if (!styled()) return;
  replaceLayout(withSectionStyle(editedLayout(), *selected_, style().copyWith(changes)));
}

// The position is rounded to an even size before it is stored, so the slider moves in steps of 2.
void ReceiptLayoutScreenModel::moveSize(double position) {
  ReceiptSectionStyle::Changes changes;
  changes.fontSize = sizeFromSlider(position);
  changeStyle(changes);
}

// Like the other three style toggles, it flips the value now shown and sends that field alone.
// With an unstyled section it flips a default, and changeStyle() drops the result.
void ReceiptLayoutScreenModel::toggleBold() {
  ReceiptSectionStyle::Changes changes;
  changes.bold = !style().bold;
  changeStyle(changes);
}

void ReceiptLayoutScreenModel::toggleItalic() {
  ReceiptSectionStyle::Changes changes;
  changes.italic = !style().italic;
  changeStyle(changes);
}

void ReceiptLayoutScreenModel::toggleUnderline() {
  ReceiptSectionStyle::Changes changes;
  changes.underline = !style().underline;
  changeStyle(changes);
}

void ReceiptLayoutScreenModel::toggleInvert() {
  ReceiptSectionStyle::Changes changes;
  changes.invert = !style().invert;
  changeStyle(changes);
}

void ReceiptLayoutScreenModel::chooseAlign(int align) {
  // Item lines, choices and totals are styled but not alignable, so the check in changeStyle()
  // wouldn't stop them. Alignments are numbered 0 to 2.
  if (!alignable() || align < 0 || align > 2) return;
  ReceiptSectionStyle::Changes changes;
  changes.align = ReceiptAlign(align);
  changeStyle(changes);
}

// Makes the defaults the draft; the stored layout stays as it is until save().
void ReceiptLayoutScreenModel::resetConfirmed() { replaceLayout(ReceiptLayoutSettings::defaults()); }

void ReceiptLayoutScreenModel::save() { saveNow(); }

QCoro::Task<void> ReceiptLayoutScreenModel::saveNow() {
  // Without a draft there is nothing to save. QCoro tasks run at once up to their first wait, so
  // saving_ is already set when a second press arrives.
  if (saving_ || !working_) co_return;
  co_await runSave(QPointer<ReceiptLayoutScreenModel>(this));
}

// Works through self instead of this, because the model can be destroyed while the save waits and
// the pointer then turns null.
QCoro::Task<void> ReceiptLayoutScreenModel::runSave(QPointer<ReceiptLayoutScreenModel> self) {
  ProviderContainer* found = self->container();
  // Leaves before saving_ is set, so a missing container or business can't leave the screen stuck
  // in its saving state.
  if (!found || found->read(currentBusinessIdProvider).empty()) co_return;
  const std::shared_ptr<SettingsWriter> writer = found->read(settingsWriterProvider);
  // The work gets its own copy, so edits made during the save don't alter what is being written.
  const ReceiptLayoutSettings layout = self->editedLayout();
  self->saving_ = true;
  Q_EMIT self->changed();
  AppNotifier::Work work = [writer, layout] { return saveLayoutThrough(writer, layout); };
  auto running = runAndReport(viewOf(self), std::move(work), kLayoutSaveFailed,
                              QStringLiteral("Receipt layout saved. All devices now use it."));
  const bool saved = co_await std::move(running);
  // Must come before any use of self after the wait.
  if (!self) co_return;
  // A failed save keeps the draft, so the edits aren't lost and can be saved again.
  if (saved) self->working_.reset();
  self->saving_ = false;
  // With the draft gone, editedLayout() reads the stored value, so the picture has to be made
  // again.
  self->relayout();
  Q_EMIT self->changed();
}

// Built on first use and kept for later prints. It is null without a container, which
// runTestPrint() has ruled out before it calls this.
std::shared_ptr<const ReceiptJobDispatcher> ReceiptLayoutScreenModel::dispatcher() {
  if (dispatcher_) return dispatcher_;
  ProviderContainer* found = container();
  if (!found) return nullptr;
  dispatcher_ = std::make_shared<ReceiptJobDispatcher>(found->read(processStateProvider),
                                                       DevicePrinterTransport::forDevice(),
                                                       found->read(devicePreferencesProvider));
  return dispatcher_;
}

void ReceiptLayoutScreenModel::testPrint() { testPrintNow(); }

QCoro::Task<void> ReceiptLayoutScreenModel::testPrintNow() {
  // One test print at a time; further presses are ignored until the running one has ended.
  if (printing_) co_return;
  co_await runTestPrint(QPointer<ReceiptLayoutScreenModel>(this));
}

QCoro::Task<void> ReceiptLayoutScreenModel::runTestPrint(QPointer<ReceiptLayoutScreenModel> self) {
  ProviderContainer* found = self->container();
  if (!found) co_return;
  self->printing_ = true;
  Q_EMIT self->changed();
  // Braces fill the fields in the order SamplePrint declares them. The layout comes from
  // editedLayout(), so unsaved edits are printed too. The station is read now, so the print uses
  // the one in force at the press.
  SamplePrint job{self->dispatcher(), found->read(printStationSettingsProvider), self->businessName_.value(),
                  self->settings_.value(), self->training_.value(), self->editedLayout()};
  AppNotifier::Work work = [job] { return printLayoutSample(job); };
  auto running = runAndReport(viewOf(self), std::move(work), kSamplePrintFailed,
                              QStringLiteral("Sample receipt sent to the printer."));
  co_await std::move(running);
  // A destroyed model has no flag left to clear; otherwise printing_ is cleared whether or not the
  // print succeeded.
  if (!self) co_return;
  self->printing_ = false;
  Q_EMIT self->changed();
}

// Reloads the three values whose failure rebuild() reports. The draft isn't touched, so unsaved
// edits survive a retry.
void ReceiptLayoutScreenModel::retry() {
  ProviderContainer* found = container();
  if (!found) return;
  found->invalidate(receiptLayoutProvider);
  found->invalidate(currentBusinessNameProvider);
  found->invalidate(businessSettingsProvider);
}

}  // namespace quorvel
