// The receipt layout editor: toolbar rules, the working copy (dirty, reset, save), the sample
// print, the preview's sizes and taps, and leaving with unsaved changes.
#include "features/settings/presentation/receipt_layout_screen_model.h"

#include "core/sales_domain/order_model.h"
#include "features/printing/receipts/receipt_document_builder.h"
#include "features/printing/receipts/receipt_renderer.h"
#include "features/printing/receipts/sample_receipt_order.h"
#include "features/printing/receipts/thermal_order_print_service.h"
#include "features/settings/presentation/receipt_strip_item.h"
#include "printer_setup_fixtures.h"
#include "support/list_edits.h"
#include "support/loopback_printer.h"
#include "support/run_task.h"

#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace quorvel {
namespace {

using testing::PrinterSetupWorld;

// Moves and stored values follow different rules. A move gives an even size, so 15 becomes 16 and
// 17.2 becomes 18. A stored size is shown as it is, rounded to a whole number, while the knob is
// held between 14 and 96: a stored 120 shows 120 with the knob at 96.
TEST(ReceiptToolbar, TheSizeSliderGivesEvenSizesAndShowsAStoredOddOne) {
  const struct {
    double position, size;
  } moves[] = {{14, 14}, {15, 16}, {17.2, 18}, {57, 58}, {95, 96}, {96, 96}};
  for (const auto& m : moves) {
    EXPECT_EQ(sizeFromSlider(m.position), m.size) << m.position;
    EXPECT_EQ(std::fmod(sizeFromSlider(m.position), 2.0), 0.0);
  }
  const struct {
    double stored, position;
    int shown;
  } stored[] = {{15, 15, 15}, {10, 14, 10}, {120, 96, 120}, {24.6, 24.6, 25}};
  for (const auto& s : stored) {
    EXPECT_EQ(sizeSliderPosition(s.stored), s.position) << s.stored;
    EXPECT_EQ(shownFontSize(s.stored), s.shown) << s.stored;
  }
}

// What decides is whether the value changed, not whether it differs from the typed text. With "Hi"
// before and after, the typed "Hi there" stays; when the value goes from "Hi there" to "", the
// empty text wins, so a reset clears the field.
TEST(ReceiptToolbar, TheTextRowReplacesTypedTextOnlyWithANewValue) {
  const struct {
    const char* what;
    QString previous, next, typed, shown;
  } cases[] = {
      {"own edit comes back", "Hi", "Hi!", "Hi!", "Hi!"},
      {"unchanged value keeps what is typed", "Hi", "Hi", "Hi there", "Hi there"},
      {"reset puts the new value in", "Hi there", "", "Hi there", ""},
      {"another section's value", "Header", "Footer", "Header", "Footer"},
  };
  for (const auto& c : cases) EXPECT_EQ(textRowTextAfter(c.previous, c.next, c.typed), c.shown) << c.what;
}

TEST(ReceiptToolbar, IdleChipsNameHiddenAndEmptyPartsInOrder) {
  ReceiptLayoutSettings layout = ReceiptLayoutSettings::defaults();
  auto labels = [](const ReceiptLayoutSettings& l) {
    QStringList out;
    for (const auto& [label, section] : receiptIdleChips(l)) out << label;
    return out;
  };
  EXPECT_EQ(labels(layout), (QStringList{"Add header note", "Add footer message"}));
  // Changes several parts at once to check the order as well as the wording. The header note is
  // now three spaces and keeps its chip, while the filled footer loses the one it had by default.
  layout = layout.copyWith({.headerNote = std::string("   "),
                            .showCustomerBlock = false,
                            .showCategories = false,
                            .showSubOptions = false,
                            .showDateLine = false,
                            .footerMessage = std::string("Thanks")});
  EXPECT_EQ(labels(layout), (QStringList{"Add header note", "Customer details (hidden)", "Category headers (hidden)",
                                         "Choices (hidden)", "Date line (hidden)"}))
      << "a note of spaces counts as blank";
}

TEST(ReceiptToolbar, SectionsShowOnlyTheirOwnControls) {
  const struct {
    ReceiptSection section;
    bool idle, styled, alignable;
    QString extra;
  } cases[] = {
      {ReceiptSection::restaurantName, false, true, true, ""},
      {ReceiptSection::headerNote, false, true, true, "text"},
      {ReceiptSection::items, false, true, false, ""},
      {ReceiptSection::subOptions, false, true, false, "toggle"},
      {ReceiptSection::totals, false, true, false, ""},
      {ReceiptSection::dateLine, false, false, false, "toggle"},
      {ReceiptSection::divider, false, false, false, "divider"},
      {ReceiptSection::locked, true, false, false, ""},
  };
  // The editor has no container here: which controls a section offers follows from the selection
  // alone. The locked section counts as idle, just as having no selection does after
  // clearSelection().
  ReceiptLayoutScreenModel editor;
  for (const auto& c : cases) {
    editor.select(int(c.section));
    const std::string what(enumName(c.section));
    EXPECT_EQ(editor.idle(), c.idle) << what;
    EXPECT_EQ(editor.styled(), c.styled) << what;
    EXPECT_EQ(editor.alignable(), c.alignable) << what;
    EXPECT_EQ(editor.extra(), c.extra) << what;
  }
  editor.select(int(ReceiptSection::totals));
  EXPECT_EQ(editor.entryHint(), "The TOTAL line always stays bold.");
  editor.clearSelection();
  EXPECT_TRUE(editor.idle());
}

class ReceiptEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    world.place(editor);
    settle();
  }
  void settle() {
    cloud::testing::settle();
    QTest::qWait(5);
  }
  // Asks the container's drafts and not the editor, so it shows whether the editor has reported
  // its unsaved change to the place that guards leaving.
  bool leavingAsks() {
    return world.container->read(unsavedDraftsProvider)->any({UnsavedDraft::receiptLayout});
  }

  // Has to stay above the editor, so that the container it was given is still there when the
  // editor is destroyed.
  PrinterSetupWorld world;
  ReceiptLayoutScreenModel editor;
};

TEST_F(ReceiptEditor, AnyChangeKeepsAWorkingCopyUntilAConfirmedSave) {
  ASSERT_EQ(editor.layoutFact()->state(), AsyncFact::Known);
  EXPECT_FALSE(editor.dirty()) << "Save starts disabled";
  EXPECT_FALSE(leavingAsks());

  // Dirty means that a working copy exists, not that it differs from the stored layout. Reset
  // therefore makes the editor dirty although the copy equals the defaults, and the two bold
  // toggles further down do the same.
  editor.resetConfirmed();
  EXPECT_TRUE(editor.dirty()) << "Reset on the default layout still makes a working copy";
  EXPECT_EQ(*editor.workingCopy(), ReceiptLayoutSettings::defaults());
  EXPECT_TRUE(leavingAsks());

  // A stored size of 15 shows as 15 until the slider moves; moving it gives an even size.
  ReceiptLayoutScreenModel fresh;
  // This second editor is not placed in the world. It is handed its layout directly, so its odd
  // size can be tested without touching the first editor's working copy.
  fresh.replaceLayout(ReceiptLayoutSettings::defaults().copyWith(
      {.items = ReceiptSectionStyle{.fontSize = 15, .bold = true}}));
  fresh.select(int(ReceiptSection::items));
  EXPECT_EQ(fresh.sizeNumber(), 15);
  fresh.moveSize(15);
  EXPECT_EQ(fresh.workingCopy()->items.fontSize, 16);

  // A change undone by hand is still a change.
  editor.select(int(ReceiptSection::items));
  editor.toggleBold();
  editor.toggleBold();
  EXPECT_EQ(*editor.workingCopy(), ReceiptLayoutSettings::defaults());
  EXPECT_TRUE(editor.dirty());

  editor.select(int(ReceiptSection::headerNote));
  editor.setText("12 Mill Lane");
  editor.select(int(ReceiptSection::divider));
  // The chosen style's chip lights and the one before goes out; no chip comes or goes.
  testing::ListEdits dividerEdits(editor.dividerChips());
  // The enum's value is also the chip's row, so starred lights the fourth of five. The rows
  // reported as changed are that one and dashed, the style lit until now.
  editor.chooseDivider(int(ReceiptDividerStyle::starred));
  std::vector<bool> lit;
  for (const ReceiptDividerChip& chip : editor.dividerChips()->rows()) lit.push_back(chip.selected);
  EXPECT_EQ(lit, (std::vector<bool>{false, false, false, true, false}));
  EXPECT_FALSE(dividerEdits.reshaped());
  EXPECT_EQ(dividerEdits.changedRows(), (std::set<int>{int(ReceiptDividerStyle::dashed), int(ReceiptDividerStyle::starred)}));
  // A copy is kept because the working copy goes away with a successful save, and the stored
  // layout is compared with it at the end.
  const ReceiptLayoutSettings edited = *editor.workingCopy();
  EXPECT_EQ(edited.headerNote, "12 Mill Lane");
  EXPECT_EQ(edited.dividerStyle, ReceiptDividerStyle::starred);

  // The same edit is saved three times: offline, online with an inactive account, and with both in
  // order. Each refusal has its own toast and leaves the working copy, so the user can try again
  // without redoing the edit.
  world.online = false;
  testing::runTask(editor.saveNow());
  EXPECT_EQ(world.toast(), "No internet connection. Check your network and try again.");
  EXPECT_TRUE(editor.dirty()) << "a refused save keeps the working copy";
  EXPECT_FALSE(editor.saving());

  world.online = true;
  world.memberActive = false;
  testing::runTask(editor.saveNow());
  EXPECT_TRUE(editor.dirty());
  EXPECT_EQ(world.toast(),
            "Can't access the business settings: your account is not active in this restaurant. Ask the owner.");

  world.memberActive = true;
  testing::runTask(editor.saveNow());
  EXPECT_EQ(world.toast(), "Receipt layout saved. All devices now use it.");
  EXPECT_FALSE(editor.dirty());
  EXPECT_FALSE(leavingAsks());
  settle();
  EXPECT_EQ(editor.editedLayout(), edited) << "the stored layout shows once the working copy goes";
}

TEST_F(ReceiptEditor, LeavingWithChangesAsksToDiscard) {
  const auto question = leaveQuestionFor("/receipt-layout");
  ASSERT_TRUE(question);
  std::vector<QString> asked;
  // Stands in for the dialog: it notes the title and answers no. The question is taken by value,
  // so the coroutine holds its own copy, and the callback stays in a local that outlives each task
  // run with it.
  ConfirmLeave confirm = [&asked](LeaveQuestion q) -> QCoro::Task<bool> {
    asked.push_back(q.title);
    co_return false;
  };
  auto drafts = world.container->read(unsavedDraftsProvider);
  // With nothing unsaved, leaving is allowed and the question is not put, even though this
  // callback would have refused. After the toggle the same call asks once and its answer keeps the
  // user on the page.
  EXPECT_TRUE(testing::runTask(leaveUnlessUnsaved(drafts, *question, confirm)));
  EXPECT_TRUE(asked.empty());
  editor.select(int(ReceiptSection::customerBlock));
  editor.toggle();
  EXPECT_FALSE(editor.workingCopy()->showCustomerBlock);
  EXPECT_FALSE(testing::runTask(leaveUnlessUnsaved(drafts, *question, confirm)));
  EXPECT_EQ(asked, std::vector<QString>{"Discard unsaved changes?"});
}

TEST_F(ReceiptEditor, TestPrintSendsOneCopyOfTheWorkingCopyToAReadyStation) {
  testing::runTask(editor.testPrintNow());
  EXPECT_EQ(world.toast(), "No printer is set up on this device. Choose one in Settings \u203a Printer Setup.");
  EXPECT_FALSE(editor.printing());

  testing::LoopbackRecorder printer;
  ASSERT_TRUE(printer.listening);
  NetworkPrinterChoice choice;
  choice.address = "127.0.0.1";
  choice.port = printer.port();
  choice.paperSize = "mm80";
  // The three copies belong to real receipts on this station. The sample must ignore them, which
  // the single connection and the exact bytes below confirm.
  choice.printCopyCount = 3;
  choice.printerConfigId = "p1";
  choice.printerName = "Kitchen";
  world.stationController()->setThermalNetworkPrinter(choice);
  world.stationController()->setEnabled(true);
  editor.select(int(ReceiptSection::footerMessage));
  editor.setText("See you soon");
  testing::runTask(editor.testPrintNow());
  EXPECT_EQ(world.toast(), "Sample receipt sent to the printer.");
  // The toast can come before the recorder has read everything. This runs the event loop until the
  // sender hangs up, for about half a second at most, so that the bytes are compared once they are
  // complete.
  for (int i = 0; i < 50 && printer.hangUps == 0; ++i) QTest::qWait(10);
  // The expected bytes are built apart from the editor, from the same working copy, sample order
  // and business settings. The fixture's restaurant name and settings must match what its
  // container gives the editor, or the two would differ.
  const ReceiptDocument sample = ReceiptDocumentBuilder().buildOrderReceipt(
      "The Olive Tree", *editor.workingCopy(), sampleReceiptOrder(), testing::sampleBusinessSettings(), false);
  EXPECT_EQ(printer.connections, 1);
  EXPECT_EQ(printer.received, ThermalOrderPrintService().buildDocumentBytes(sample, std::nullopt, PrinterPaperSize::mm80))
      << "one copy of the working copy, whatever the station's count";
}

TEST_F(ReceiptEditor, ThePreviewFollowsThePaperAndTapsSelectSections) {
  ASSERT_TRUE(editor.previewLayout());
  EXPECT_EQ(editor.previewLayout()->width, 576);
  // The preview is laid out in printer dots and shown at 160 pixels an inch: 80 mm has 576 dots
  // and about 503.9 pixels, 58 mm has 384 dots and about 365.4.
  EXPECT_NEAR(editor.stripWidth(), 80 * 160 / 25.4, 1e-9);
  editor.choosePaper(1);
  EXPECT_EQ(editor.previewLayout()->width, 384);
  EXPECT_NEAR(editor.stripWidth(), 58 * 160 / 25.4, 1e-9);
  EXPECT_FALSE(editor.dirty()) << "the paper is not part of the layout";
  editor.choosePaper(0);

  ReceiptStripItem strip;
  strip.setEditor(&editor);
  // The strip takes the available width up to the paper's own. Zero and NaN, which an unfinished
  // layout can give, fall back to the paper's width and so don't make the scale zero or NaN. At
  // 300 pixels the scale is 300 / 576, about 0.52.
  const struct {
    double available, width;
  } widths[] = {{300, 300}, {2000, 80 * 160 / 25.4}, {0, 80 * 160 / 25.4}, {std::nan(""), 80 * 160 / 25.4}};
  for (const auto& w : widths) {
    strip.setAvailableWidth(w.available);
    EXPECT_NEAR(strip.implicitWidth(), w.width, 1e-9) << w.available;
    EXPECT_NEAR(strip.scale(), w.width / 576, 1e-9);
    EXPECT_NEAR(strip.implicitHeight(), editor.previewLayout()->height * strip.scale(), 1e-9);
  }

  // Taps at the narrow width land on the same sections as at full size.
  strip.setAvailableWidth(300);
  const ReceiptRenderLayout& layout = *editor.previewLayout();
  const auto items = layout.rectsFor(ReceiptSection::items);
  ASSERT_FALSE(items.empty());
  const double scale = strip.scale();
  // Block positions are in the layout's dots while a tap arrives in the strip's pixels, so the
  // position is multiplied by the scale. tapAt has to undo this to find the block.
  strip.tapAt(items.front().center().y() * scale);
  EXPECT_EQ(editor.selectedSection(), int(ReceiptSection::items));
  const struct {
    const char* what;
    double y;
  } clears[] = {
      {"above the first block", 2},
      {"below the last block", layout.height - 1},
      {"on the locked footer", layout.rectsFor(ReceiptSection::locked).back().center().y()},
      {"between two blocks", layout.placed[0].rect.bottom() + ReceiptRenderer::kBlockSpacing / 2},
  };
  for (const auto& c : clears) {
    // Items is selected again before each tap, so the -1 afterwards comes from this tap and not
    // from the one before.
    editor.select(int(ReceiptSection::items));
    strip.tapAt(c.y * scale);
    EXPECT_EQ(editor.selectedSection(), -1) << c.what;
  }

  // The strip draws a picture of its own, so a replaced layout is let go at once; the strip
  // repaints only for a real change.
  std::weak_ptr<ReceiptRenderLayout> replaced = editor.previewLayout();
  const ReceiptRenderLayout* before = editor.previewLayout().get();
  editor.select(int(ReceiptSection::orderHeader));
  editor.toggleBold();
  EXPECT_NE(editor.previewLayout().get(), before);
  EXPECT_TRUE(replaced.expired());
  // The first row repeats the drawn layout, scale 0.5 and section 1, and needs no repaint. The
  // other rows each change one of the three, so a comparison that left one out would fail on its
  // own row.
  const struct {
    const char* what;
    const ReceiptRenderLayout* layout;
    double scale;
    int section;
    bool repaint;
  } repaints[] = {
      {"nothing changed", before, 0.5, 1, false},
      {"another layout", editor.previewLayout().get(), 0.5, 1, true},
      {"another scale", before, 0.6, 1, true},
      {"another selection", before, 0.5, -1, true},
  };
  for (const auto& r : repaints)
    EXPECT_EQ(stripNeedsRepaint(before, 0.5, 1, r.layout, r.scale, r.section), r.repaint) << r.what;
}

}  // namespace
}  // namespace quorvel
