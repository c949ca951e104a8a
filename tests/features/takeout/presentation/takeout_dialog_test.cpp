// "Takeout Details": its derived values, the address search in virtual time, Confirm, and the
// dialog rendered offscreen for pickup and for delivery with suggestions.
#include "features/takeout/presentation/takeout_dialog_model.h"

#include "core/data/business/business_settings_provider.h"
#include "core/platform/clock.h"
#include "core/providers/completer.h"
#include "features/auth/providers/member_providers.h"
#include "core/sales_domain/charge_breakdown.h"
#include "features/orders/providers/order_providers.h"
#include "features/takeout/services/google_places_service.h"
#include "core/data/firebase/backend_functions.h"
#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firebase/cloud_auth.h"
#include "core/data/firebase/cloud_backend.h"
#include "core/data/firestore/document_store.h"
#include "support/fake_photon.h"
#include "support/run_task.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/provider_scope.h"
#include "shared/widgets/recording_sink.h"
#include "support/member_fixtures.h"
#include "support/sample_window.h"
#include "support/layout_check.h"
#include "support/test_paths.h"
#include "support/bill_breakdown_rows.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>

namespace quorvel {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// The lookup function as the service calls it: each call waits until the test answers it.
struct FakeLookup {
  // One request as the service sent it, with the completer behind the future it was given. Holding
  // the two together lets a test answer calls in whatever order it needs, or not at all.
  struct Call {
    json request;
    Completer<json> answer;
  };
  // Calls stay here in the order they were made and are not removed, so a test can refer to one by
  // its index even after later calls arrive.
  std::deque<std::shared_ptr<Call>> calls;

  // The service's callback keeps a pointer to this object, so the fake must stay in place and
  // outlive the service built from it.
  std::shared_ptr<GooglePlacesService> service() {
    return std::make_shared<GooglePlacesService>(
        [this](std::string, json data, QString, std::chrono::milliseconds) -> QCoro::Task<json> {
          auto call = std::make_shared<Call>();
          // The request is stored before the future is returned, so a test can check what was
          // asked while the answer is still open.
          call->request = std::move(data);
          calls.push_back(call);
          return call->answer.future();
        });
  }
  // Builds the lookup's answer with numbered places: suggestions(2, "Park") gives "Park 1" and
  // "Park 2" with the ids "id_Park 1" and "id_Park 2". A count of 0 gives an empty list rather
  // than a missing one, which is the "nothing found" answer.
  static json suggestions(int count, const std::string& prefix = "Place") {
    json list = json::array();
    for (int i = 1; i <= count; ++i) {
      const std::string n = prefix + " " + std::to_string(i);
      list.push_back({{"placePrediction",
                       {{"placeId", "id_" + n},
                        {"text", {{"text", n + ", Leeds"}}},
                        {"structuredFormat", {{"mainText", {{"text", n}}}, {"secondaryText", {{"text", "Leeds"}}}}}}}});
    }
    return {{"suggestions", list}};
  }
  // Builds the details of house number 1 in the given street. The city comes as a postal_town
  // component. Without the country component, the model has to take the country from somewhere
  // else, although the formatted address still ends in "UK".
  static json details(const std::string& street, bool withCountry = true) {
    json components = json::array({{{"longText", "1"}, {"types", {"street_number"}}},
                                   {{"longText", street}, {"types", {"route"}}},
                                   {{"longText", "Leeds"}, {"types", {"postal_town"}}},
                                   {{"longText", "LS1 1AA"}, {"types", {"postal_code"}}}});
    if (withCountry) components.push_back({{"longText", "United Kingdom"}, {"types", {"country"}}});
    return {{"formattedAddress", "1 " + street + ", Leeds LS1 1AA, UK"}, {"addressComponents", components}};
  }
};

// Runs the event loop five times, because handling one event may queue another and a single pass
// could stop halfway through an answer. It does not move the virtual clock, so delays that are
// still running stay where they are.
void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// What a test can vary about its run. Each field has a usable default, so a test names just the
// facts it is about.
struct Facts {
  double bagFee = 0.2;
  // The third argument is the member's discount limit in percent: 10 is accepted in the discount
  // test below and 15 is refused.
  MemberValue member = testing::knownMember(false, "active", 10);
  double subtotal = 12;
  // False puts a null service in the container, which the model shows as address search not being
  // available. It has no effect when makeService is given.
  bool lookup = true;
  // Makes the lookup itself (on the run's clock) in place of the fake one, when given.
  std::function<std::shared_ptr<GooglePlacesService>()> makeService = nullptr;
};

class DialogRun {
 public:
  // Sets up a takeout draft with one item and a container whose providers hold fixed values, then
  // connects the model to it. The opening fee and country are handed over before the container,
  // and match the values in the settings.
  explicit DialogRun(const Facts& facts = {}) {
    BusinessSettings settings;
    settings.currencySymbol = "£";
    // With no tax, the expected totals follow from the subtotal, discount and bags alone.
    settings.taxRate = 0;
    settings.bagFeePerBag = facts.bagFee;
    settings.deliveryFee = 2.5;
    settings.countryName = "United Kingdom";
    OrderModel draft;
    draft.tableId = "takeout";
    OrderItemModel item;
    item.name = "Fish";
    item.quantity = 1;
    item.basePrice = facts.subtotal;
    draft.items.push_back(item);
    // The service is chosen in this order: the test's own makeService, then the fake lookup, then
    // null. makeService runs here, inside the constructor, so whatever it fills in must already
    // exist when the run is created.
    container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        knownBusinessSettingsProvider.overrideWithValue(AsyncValue<BusinessSettings>::data(settings)),
        currentMemberProvider.overrideWithValue(facts.member),
        currentOrderProvider.overrideWithValue(draft),
        googlePlacesServiceProvider.overrideWithValue(facts.makeService ? facts.makeService()
                                                      : facts.lookup      ? lookup.service()
                                                                     : std::shared_ptr<GooglePlacesService>())});
    model = std::make_unique<TakeoutDialogModel>();
    model->setOpeningDeliveryFee(2.5);
    model->setOpeningCountry("United Kingdom");
    model->useContainer(container.get());
  }
  // Takes the run apart in a fixed order: the model, then the open lookup calls, then the
  // container. Calls the test left unanswered get an empty object, so that code still waiting on
  // them can finish while the container exists.
  ~DialogRun() {
    model.reset();  // the dialog closes first: answers still on their way find it gone
    for (const auto& call : lookup.calls) {
      // A call the test has already answered is left alone, so no completer is completed twice.
      if (!call->answer.isCompleted()) call->answer.complete(json::object());
    }
    // Lets the answers just given run to their end before the container is disposed.
    settle();
    container->dispose();
  }
  void type(const QString& text) { model->setSearchText(text); }

  // Members are destroyed in reverse order, so the clock, declared first, is there before the
  // container and model are built and outlives both.
  ScopedVirtualClock clock;
  // Declared before the container, because the service in the container points back at this
  // object.
  FakeLookup lookup;
  std::unique_ptr<ProviderContainer> container;
  std::unique_ptr<TakeoutDialogModel> model;
};

TEST(TakeoutDialog, ReadsTheDeliveryFeeAsTyped) {
  struct Case {
    QString text;
    std::optional<double> fee;
  };
  // Blank text means no fee and is not an error. A comma works as the decimal mark, so "2,50" is
  // 2.5, but "1,234.50" with both marks is refused, as are negative numbers and words.
  const Case cases[] = {{"", 0.0}, {"  ", 0.0}, {"2,50", 2.5}, {"3.75", 3.75}, {"0", 0.0},
                        {"-1", std::nullopt}, {"abc", std::nullopt}, {"1,234.50", std::nullopt}};
  for (const Case& c : cases) {
    DialogRun run;
    // Type 1 is delivery and type 0 is pickup, here and in the tests below.
    run.model->setType(1);
    run.model->setDeliveryFeeText(c.text);
    EXPECT_EQ(run.model->typedDeliveryFee(), c.fee) << c.text.toStdString();
    // Text that can't be read counts as a fee of 0 in the bill, while the error beside the field
    // shows that it was not accepted.
    EXPECT_EQ(run.model->deliveryFee(), c.fee.value_or(0)) << c.text.toStdString();
    EXPECT_EQ(run.model->deliveryFeeError().isEmpty(), c.fee.has_value()) << c.text.toStdString();
    run.model->setType(0);
    EXPECT_EQ(run.model->deliveryFee(), 0) << "pickup never pays a fee";
    // The refused text is still in the field for some cases, but a pickup must not be held up by
    // the error of a field it doesn't use.
    EXPECT_EQ(run.model->deliveryFeeError(), "");
  }
  // Nothing is typed here: the opening fee of 2.5 is shown with two decimals.
  DialogRun opened;
  EXPECT_EQ(opened.model->deliveryFeeText(), "2.50") << "starts from the settings' fee";
}

TEST(TakeoutDialog, OffersDiscountAndBagsOnlyWhereTheyApply) {
  {
    // A limit of 0 hides the discount. Text set anyway must change nothing and give no error,
    // since nobody could see the field to correct it.
    DialogRun run({.member = testing::knownMember(false, "active", 0)});
    EXPECT_FALSE(run.model->discountShown());
    run.model->setDiscountText("10");
    EXPECT_EQ(run.model->discountPercent(), 0);
    EXPECT_EQ(run.model->discountError(), "");
  }
  {
    DialogRun run({.member = testing::knownMember(false, "active", 10)});
    EXPECT_TRUE(run.model->discountShown());
    // For a limit of 10 the chips are 5% and 10%. The flag marks the chip that matches the typed
    // discount, so none is marked yet.
    EXPECT_EQ(run.model->discountChips()->rows(), (std::vector<DiscountChip>{{"5%", false}, {"10%", false}}));
    // Picks by position in the chips, not by percent: index 1 is the 10% chip, and picking it
    // writes "10" into the text field.
    run.model->pickDiscount(1);
    EXPECT_EQ(run.model->discountText(), "10");
    EXPECT_EQ(run.model->discountChips()->rows(), (std::vector<DiscountChip>{{"5%", false}, {"10%", true}}));
    EXPECT_EQ(run.model->discountPercent(), 10);
    // 12.00 less 10% is 10.80, or 1080 pence.
    EXPECT_EQ(run.model->totalPence(), 1080);
    run.model->setDiscountText("15");
    EXPECT_FALSE(run.model->discountError().isEmpty()) << "above the member's limit";
  }
  {
    // When bags cost nothing the count is not offered, and a count set anyway reads back as 0, so
    // it can't reach the bill.
    DialogRun run({.bagFee = 0});
    EXPECT_FALSE(run.model->bagsShown());
    run.model->setBagCount(3);
    EXPECT_EQ(run.model->bagCount(), 0);
  }
  {
    DialogRun run({.bagFee = 0.2});
    EXPECT_TRUE(run.model->bagsShown());
    EXPECT_EQ(run.model->bagFeeText(), "£0.20");
    run.model->setBagCount(3);
    // Three bags at 20 pence add 60 to the subtotal of 1200.
    EXPECT_EQ(run.model->totalPence(), 1260);
    // The rows carry amounts in pence. Lines that don't apply, here discount, tax and delivery,
    // are left out rather than shown as zero.
    EXPECT_EQ(testing::breakdownTexts(*run.model->breakdownRows()),
              (std::vector<std::string>{"Subtotal 1200", "Bags x3 60", "Total 1260 (total)"}));
  }
}

TEST(TakeoutDialog, SearchesOnce500msAfterTheLastChangeAndKeepsFiveSuggestions) {
  DialogRun run;
  run.model->setType(1);
  run.type("Hig");
  run.type("  Hig  ");  // three characters once trimmed
  // Two seconds is well beyond the 500 ms delay, so a search that had been scheduled would have
  // shown up by now.
  run.clock->advance(2s);
  EXPECT_TRUE(run.lookup.calls.empty()) << "three characters never search";
  EXPECT_FALSE(run.model->showManualEntry()) << "not before four characters while the lookup is there";

  // The changes fall at 0, 300 and 600 ms, and each one restarts the wait. The search is therefore
  // due at 1100 ms: 300 + 300 + 499 stops one millisecond short of it, and the next step reaches
  // it.
  run.type("1 Hig");
  run.clock->advance(300ms);
  run.type("1 High");
  run.clock->advance(300ms);
  run.type("1 High S");
  run.clock->advance(499ms);
  EXPECT_TRUE(run.lookup.calls.empty());
  run.clock->advance(1ms);
  ASSERT_EQ(run.lookup.calls.size(), 1u);
  // The one request carries the text of the last change, with no search for the shorter texts
  // before it.
  EXPECT_EQ(run.lookup.calls[0]->request["input"], "1 High S");
  EXPECT_EQ(run.lookup.calls[0]->request["sessionToken"], run.model->sessionToken());
  EXPECT_TRUE(run.model->searching());
  EXPECT_TRUE(run.model->lookupBusy());
  // Seven places come back so that the cut to five shows. The last row being "Place 5" means the
  // first five were kept in their order.
  run.lookup.calls[0]->answer.complete(FakeLookup::suggestions(7));
  settle();
  EXPECT_FALSE(run.model->searching());
  ASSERT_EQ(run.model->suggestions()->rows().size(), 5u);
  EXPECT_EQ(run.model->suggestions()->rows()[4].main, "Place 5");

  // Back to three characters: the suggestions go.
  run.type("1 H ");
  // Checked without moving the clock or settling: the list has to empty with the change itself,
  // not after the search delay.
  EXPECT_TRUE(run.model->suggestions()->rows().empty());
}

TEST(TakeoutDialog, SaysWhatTheLookupFoundOrWhyItFailed) {
  struct Case {
    json answer;
    QString message;
  };
  // The limits arrive as ordinary answers with a flag and no suggestions, not as thrown errors.
  // Each flag has its own message, and an empty list has a third.
  const Case cases[] = {
      {FakeLookup::suggestions(0), "No address found. Enter it manually."},
      {{{"limitReached", true}}, "Address search limit reached for today. Enter the address by hand."},
      {{{"sessionLimitReached", true}}, "Address search isn't available."},
  };
  for (const Case& c : cases) {
    testing::InstalledRecordingSink reports;
    // A new run for each case, so the message and the call index start from nothing.
    DialogRun run;
    run.model->setType(1);
    run.type("Nowhere Lane");
    run.clock->advance(500ms);
    ASSERT_EQ(run.lookup.calls.size(), 1u);
    run.lookup.calls[0]->answer.complete(c.answer);
    settle();
    EXPECT_EQ(run.model->searchMessage(), c.message);
    EXPECT_TRUE(run.model->suggestions()->rows().empty());
    EXPECT_TRUE(run.model->showManualEntry()) << "manual entry once nothing runs";
  }
}

TEST(TakeoutDialog, DropsTheAnswerOfAnOlderSearch) {
  DialogRun run;
  run.model->setType(1);
  run.type("High Street");
  run.clock->advance(500ms);
  run.type("Park Lane");
  run.clock->advance(500ms);
  // The second search went out although the first had not been answered, so both are now waiting.
  ASSERT_EQ(run.lookup.calls.size(), 2u);
  // The newer search is answered first and the older one after it. The counts differ, 2 against 3,
  // so a late answer that replaced the list would show in its size as well as in its names.
  run.lookup.calls[1]->answer.complete(FakeLookup::suggestions(2, "Park"));
  settle();
  run.lookup.calls[0]->answer.complete(FakeLookup::suggestions(3, "High"));
  settle();
  ASSERT_EQ(run.model->suggestions()->rows().size(), 2u);
  EXPECT_EQ(run.model->suggestions()->rows()[0].main, "Park 1");
}

TEST(TakeoutDialog, OnlyTheLastPickedSuggestionFillsTheAddress) {
  DialogRun run;
  run.model->setType(1);
  run.type("High Street");
  run.clock->advance(500ms);
  run.lookup.calls[0]->answer.complete(FakeLookup::suggestions(3, "High"));
  settle();
  // Taken before the pick, to compare with the token after the details have arrived.
  const std::string firstToken = run.model->sessionToken();
  run.model->pickSuggestion(0);
  EXPECT_TRUE(run.model->loadingDetails());
  // The list closes as soon as a place is picked, before its details are known.
  EXPECT_TRUE(run.model->suggestions()->rows().empty());
  // A new search and a second pick before the first details arrive.
  run.type("Park Lane");
  run.clock->advance(500ms);
  // Three calls: the first search, the details asked for by the first pick, and the second search.
  // The details call at index 1 stays open on purpose.
  ASSERT_EQ(run.lookup.calls.size(), 3u);
  run.lookup.calls[2]->answer.complete(FakeLookup::suggestions(2, "Park"));
  settle();
  run.model->pickSuggestion(1);
  ASSERT_EQ(run.lookup.calls.size(), 4u);
  EXPECT_EQ(run.lookup.calls[3]->request["placeId"], "id_Park 2");
  // These details have no country, so that the fallback to the settings' country can be seen
  // further down.
  run.lookup.calls[3]->answer.complete(FakeLookup::details("Park Lane", /*withCountry=*/false));
  settle();
  // The first pick's details arrive last. They must not overwrite the address of the second pick,
  // which is already filled in.
  run.lookup.calls[1]->answer.complete(FakeLookup::details("High Street"));
  settle();
  EXPECT_EQ(run.model->addressLine(), "1 Park Lane");
  EXPECT_EQ(run.model->city(), "Leeds");
  EXPECT_EQ(run.model->postalCode(), "LS1 1AA");
  EXPECT_EQ(run.model->country(), "United Kingdom") << "the settings' country when the details have none";
  // The search field takes the formatted address from the details, which says "UK", while the
  // separate country field holds the settings' full name.
  EXPECT_EQ(run.model->searchText(), "1 Park Lane, Leeds LS1 1AA, UK");
  EXPECT_TRUE(run.model->addressFieldsShown());
  EXPECT_FALSE(run.model->loadingDetails());
  EXPECT_NE(run.model->sessionToken(), firstToken) << "a new session after the details";
  run.clock->advance(2s);
  EXPECT_EQ(run.lookup.calls.size(), 4u) << "filling in the picked address is not a new search";

  run.model->setCustomerName("  Ada ");
  run.model->setPhone("0113 496 0000");
  // Confirm needs a payment method. Method 0 is cash, so 1 keeps the cash field out of this test.
  run.model->setMethod(1);
  const std::optional<TakeoutResult> result = run.model->submit();
  ASSERT_TRUE(result);
  // The address is put together from the separate fields, not copied from the search text, so it
  // ends in the full country name and has a comma before the postal code.
  EXPECT_EQ(result->deliveryAddress, std::optional<std::string>("1 Park Lane, Leeds, LS1 1AA, United Kingdom"));
  // The id belongs to the pick whose details were used, not to the first one.
  EXPECT_EQ(result->placeId, std::optional<std::string>("id_Park 2"));
  EXPECT_EQ(result->deliveryFee, 2.5);
  EXPECT_EQ(result->customerName, "Ada");
}

TEST(TakeoutDialog, EntersTheAddressByHandAndAsksForEveryPart) {
  DialogRun run({.lookup = false});
  run.model->setType(1);
  EXPECT_FALSE(run.model->lookupAvailable());
  EXPECT_EQ(run.model->searchHelp(), "Address search isn't available.");
  EXPECT_TRUE(run.model->showManualEntry()) << "offered at once without a lookup";
  EXPECT_EQ(run.model->searchError(), "Search for an address or enter it manually.");
  // Clears the country so that the next call can be seen to fill it in again from the settings.
  run.model->setCountry("");
  run.model->enterManually();
  EXPECT_TRUE(run.model->addressFieldsShown());
  EXPECT_EQ(run.model->country(), "United Kingdom");
  // Entering by hand takes the place of the search, so the search error goes and the address parts
  // ask for themselves instead.
  EXPECT_EQ(run.model->searchError(), "");
  EXPECT_EQ(run.model->addressLineError(), "Enter the address line.");
  EXPECT_EQ(run.model->cityError(), "Enter the city.");
  EXPECT_EQ(run.model->postalCodeError(), "Enter the postal code.");
  EXPECT_EQ(run.model->countryError(), "");
  EXPECT_EQ(run.model->phoneError(), "Enter a phone number.");
  EXPECT_EQ(run.model->phoneLabel(), "Phone Number");
  // Each part is trimmed and blank ones are dropped, so the empty second part leaves no double
  // comma.
  EXPECT_EQ(buildDeliveryAddress({" 2 Mill Rd ", "", "York", " YO1 ", "UK"}), "2 Mill Rd, York, YO1, UK");
}

TEST(TakeoutDialog, APickupAnswersWithoutDeliveryFieldsAndShortCashBlocksConfirm) {
  DialogRun run;
  run.model->setType(1);
  run.model->enterManually();
  run.model->setAddressLine("2 Mill Rd");
  run.model->setCity("York");
  run.model->setPostalCode("YO1");
  // Switches to pickup after a whole address was entered. What was typed for the delivery must
  // neither raise errors nor end up in the result.
  run.model->setType(0);
  EXPECT_EQ(run.model->phoneLabel(), "Phone Number (optional)");
  EXPECT_EQ(run.model->phoneError(), "");
  EXPECT_EQ(run.model->addressLineError(), "");
  run.model->setCustomerName("Bo");
  // No method yet, then short cash: the dialog stays open.
  ToastOverlay toasts;
  // The name is filled in and a pickup needs no phone, so the missing payment method is what stops
  // this.
  EXPECT_FALSE(run.model->submit());
  run.model->setMethod(0);
  // 10.00 in cash against a bill of 12.00 is too little, so Confirm refuses it.
  run.model->setCashText("10");
  EXPECT_FALSE(run.model->submit());
  run.model->setCashText("");
  const std::optional<TakeoutResult> empty = run.model->submit();
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->cashReceivedPence, std::nullopt) << "no cash typed, none received";
  // Submitting has not used the model up: the same one can be changed and submitted again. The
  // typed 20 becomes 2000 pence.
  run.model->setCashText("20");
  const std::optional<TakeoutResult> result = run.model->submit();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->takeoutType, TakeoutType::pickup);
  EXPECT_EQ(result->deliveryAddress, std::nullopt);
  EXPECT_EQ(result->placeId, std::nullopt);
  EXPECT_EQ(result->deliveryFee, 0);
  // The phone was left blank, and the result has no phone rather than an empty text.
  EXPECT_EQ(result->customerPhone, std::nullopt);
  EXPECT_EQ(result->cashReceivedPence, std::optional<std::int64_t>(2000));
  EXPECT_EQ(result->paymentMethod, PaymentMethod::cash);
  EXPECT_EQ(run.model->nameError(), "");
  // Spaces alone do not count as a name.
  run.model->setCustomerName("  ");
  EXPECT_EQ(run.model->nameError(), "Enter the customer's name.");
}

TEST(TakeoutDialog, WaitsForTheSettingsBeforeAnyOrderDataCanBeEntered) {
  // A failed load must keep the dialog from being ready just as one still running does, with the
  // state telling the two apart.
  for (const bool failed : {false, true}) {
    ProviderContainer container({knownBusinessSettingsProvider.overrideWithValue(
                                     failed ? AsyncValue<BusinessSettings>::error(
                                                  std::make_exception_ptr(std::runtime_error("offline")))
                                            : AsyncValue<BusinessSettings>::loading()),
                                 currentMemberProvider.overrideWithValue(testing::knownMember(false, "active")),
                                 currentOrderProvider.overrideWithValue(OrderModel{}),
                                 googlePlacesServiceProvider.overrideWithValue(std::shared_ptr<GooglePlacesService>())});
    {
      // Lives in a scope of its own so that it is gone before the container is disposed.
      TakeoutDialogModel model;
      model.useContainer(&container);
      EXPECT_FALSE(model.ready()) << failed;
      EXPECT_EQ(model.settings()->state(), failed ? AsyncFact::Failed : AsyncFact::Loading);
      // The title does not depend on the settings, so the dialog has its heading while it waits or
      // after a failure.
      EXPECT_EQ(model.title(), "Takeout Details");
    }
    container.dispose();
  }
}

// ---- Offscreen ----

class DialogRender : public ::testing::TestWithParam<int> {};

// The dialog in an offscreen window `width` wide, over the run's container.
struct ShownDialog {
  // Declared before the root so that it is destroyed after it: QML objects must not outlive their
  // engine.
  QQmlEngine engine;
  std::unique_ptr<QObject> root;
  QQuickWindow* window = nullptr;
  QObject* dialog = nullptr;
  TakeoutDialogModel* model = nullptr;
  // The running task of the open dialog. It is optional because there is no task until open() has
  // built the window to show it in.
  std::optional<QCoro::Task<std::optional<QVariant>>> opening;

  // Builds the window, shows the dialog in it and finds the model the dialog made for itself,
  // which is not the run's own model. A failed ASSERT here leaves just this function, so callers
  // must check that model is set before they go on.
  void open(DialogRun& run, int width) {
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(testing::sampleWindowQml(width, 720, "Item { objectName: 'context'; anchors.fill: parent }").toUtf8(),
                      QUrl(QStringLiteral("file:///dialog.qml")));
    root.reset(component.beginCreate(engine.rootContext()));
    ASSERT_TRUE(root) << component.errorString().toStdString();
    window = qobject_cast<QQuickWindow*>(root.get());
    // Installed between beginCreate and completeCreate, so that the container can already be found
    // when the window's items complete.
    provider_scope::install(*window, [&run] { return run.container.get(); });
    component.completeCreate();
    auto* context = root->findChild<QQuickItem*>(QStringLiteral("context"));
    opening.emplace(showAppDialog(context, {QStringLiteral("Quorvel.Takeout"), QStringLiteral("TakeoutDetailsDialog")},
                                  QVariantMap{{QStringLiteral("openingDeliveryFee"), 2.5},
                                              {QStringLiteral("openingCountry"), QStringLiteral("United Kingdom")}}));
    // The dialog may not be open yet when showAppDialog returns, so this waits for it, for at most
    // two seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return openDialogOf(context) != nullptr; }, 2000));
    dialog = openDialogOf(context);
    model = dialog->findChild<TakeoutDialogModel*>();
  }
};

TEST_P(DialogRender, ShowsPickupAndDeliveryWithSuggestions) {
  DialogRun run;
  ShownDialog shown;
  shown.open(run, GetParam());
  ASSERT_NE(shown.model, nullptr);
  QQuickWindow* window = shown.window;
  QObject* dialog = shown.dialog;
  TakeoutDialogModel* model = shown.model;
  std::unique_ptr<QObject>& root = shown.root;
  auto save = [&](const char* name) {
    // Real time, not the run's clock: the window needs a moment to draw. The width in the file
    // name keeps the two runs from overwriting each other's pictures.
    QTest::qWait(200);
    quorvel::testing::saveRenderShot(window, QStringLiteral("takeout_dialog_%1_%2.png").arg(name).arg(GetParam()));
  };
  // The tags in the name let the picture show how the field treats text that looks like markup.
  model->setCustomerName("Ada <b>Lovelace</b>");
  model->setMethod(0);
  // 5.00 is less than the bill of 12.00, so the picture shows the form with too little cash.
  model->setCashText("5");
  save("pickup");
  // The bill and the cash field at the end of the form.
  auto* form = dialog->findChild<QQuickItem*>(QStringLiteral("takeoutForm"));
  ASSERT_NE(form, nullptr);
  // Scrolls to the end of the form. When the content is shorter than the view the difference is
  // negative, and the lower bound of 0 keeps it at the top.
  form->setProperty("contentY", std::max(0.0, form->property("contentHeight").toDouble() - form->height()));
  save("pickup_bill_and_cash");
  form->setProperty("contentY", 0.0);
  model->setType(1);
  model->setSearchText("1 High Street");
  // The dialog's own model waits on the same virtual clock, so its search delay passes at once
  // here too.
  run.clock->advance(500ms);
  ASSERT_EQ(run.lookup.calls.size(), 1u);
  run.lookup.calls[0]->answer.complete(FakeLookup::suggestions(5, "High Street"));
  settle();
  save("delivery_suggestions");
  model->pickSuggestion(0);
  run.lookup.calls[1]->answer.complete(FakeLookup::details("High Street"));
  settle();
  save("delivery_address");
  // Closes the dialog with an empty result, then gives it a moment to go before the window is
  // destroyed.
  QMetaObject::invokeMethod(dialog, "finish", Q_ARG(QVariant, QVariant()));
  QTest::qWait(50);
  // The window's scope reads the container through the run, so the window goes while the run still
  // exists.
  root.reset();
}

// The search through the real lookup: the embedded backend's addressLookup over a fake Photon
// geocoder on a loopback port, signed in as the restaurant's owner.
TEST_P(DialogRender, SuggestionsFromTheGeocoderFillTheAddress) {
  // Declared first so that it is still answering until the backend that calls it is gone.
  testing::FakePhoton photon;
  std::shared_ptr<cloud::CloudBackend> backend;
  std::unique_ptr<ProviderContainer> cloudSide;
  // Called once, while the run is being constructed. The backend and its container are declared
  // outside because the service needs them for the whole test, and before the run so that they
  // outlive it.
  DialogRun run({.makeService = [&] {
    backend = cloud::CloudBackend::inMemory();
    backend->functions()->setAddressLookup(cloud::AddressLookupSettings{QUrl(photon.searchAddress()), 100, 20});
    auto owner = backend->connectDevice();
    testing::runTask(owner->auth()->createUserWithEmailAndPassword("owner@example.com", "correct horse battery"));
    const std::string uid = owner->auth()->currentUser()->uid;
    // The user's record names their own uid as the business, which makes this account the owner.
    backend->documents()->adminCommit({cloud::WriteOperation{cloud::WriteOperation::Kind::set,
                                                             cloud::ResourcePath::parse("users/" + uid),
                                                             cloud::ValueMap{{"businessId", uid}}}});
    // A second container in which just the cloud app is replaced. Reading the service from it
    // builds the real one, which is then placed in the run's container.
    cloudSide = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{cloudAppProvider.overrideWithValue(owner)});
    return cloudSide->read(googlePlacesServiceProvider);
  }});
  ShownDialog shown;
  shown.open(run, GetParam());
  ASSERT_NE(shown.model, nullptr);
  QQuickWindow* window = shown.window;
  QObject* dialog = shown.dialog;
  TakeoutDialogModel* model = shown.model;
  std::unique_ptr<QObject>& root = shown.root;
  model->setType(1);
  model->setSearchText("High Street");
  run.clock->advance(500ms);
  // The virtual clock covers the search delay alone. The answer crosses a real loopback
  // connection, so it is waited for in real time instead of with settle().
  ASSERT_TRUE(QTest::qWaitFor([&] { return !model->suggestions()->rows().empty(); }, 5000));
  EXPECT_EQ(model->suggestions()->rows().size(), 2u);
  EXPECT_EQ(model->suggestions()->rows()[1].main, QStringLiteral("52 High Street"));
  QTest::qWait(200);
  testing::saveRenderShot(window, QStringLiteral("takeout_dialog_geocoder_suggestions_%1.png").arg(GetParam()));
  model->pickSuggestion(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return model->addressLine() == QStringLiteral("52 High Street"); }, 5000));
  // One search reached the geocoder in all: the details of the picked place came without asking it
  // again.
  EXPECT_EQ(photon.searches(), QStringList{QStringLiteral("High Street")});
  QTest::qWait(200);
  testing::saveRenderShot(window, QStringLiteral("takeout_dialog_geocoder_address_%1.png").arg(GetParam()));
  QMetaObject::invokeMethod(dialog, "finish", Q_ARG(QVariant, QVariant()));
  QTest::qWait(50);
  root.reset();
  // Disposed after the window, whose dialog used the service read from this container.
  cloudSide->dispose();
}

// One wide and one narrow window, so both render tests run at each width.
INSTANTIATE_TEST_SUITE_P(Widths, DialogRender, ::testing::Values(1280, 400));

}  // namespace
}  // namespace quorvel
