/*
 * Checks how stored data is read when part of it is bad: list parsers drop the bad entry and go
 * on, single-document parsers pass the failure on or give nullopt, and an optional field comes
 * back absent, read or unreadable. The required-field readers underneath signal bad data with
 * MissingFieldException. The fixture installs a ReportContexts sink before a test and removes it
 * afterwards, so tests can compare the reports in the order they were made.
 */
#include "support/reporting_sink.h"
#include "core/data/firestore/tolerant_parse.h"

#include "core/reporting/crash_sink.h"
#include "core/reporting/error_reporter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace quorvel::cloud {
namespace {

// Keeps the context of every report while a test runs.
class ReportContexts final : public CrashSink {
 public:
  // Filled by submit and upload alike, so a test need not know which of the two the reporter uses.
  std::vector<std::string> contexts;
  void submit(std::exception_ptr, QString, QString context, bool) override { contexts.push_back(context.toStdString()); }
  QCoro::Task<void> upload(std::exception_ptr, QString, QString context, bool) override {
    contexts.push_back(context.toStdString());
    co_return;
  }
};

// The sink is set outside the fixture object, so TearDown has to clear it or later tests would go
// on reporting into this one. GoogleTest builds a new fixture for each test, so contexts starts
// empty.
struct TolerantParseTest : ::testing::Test {
  std::shared_ptr<ReportContexts> reports = std::make_shared<ReportContexts>();
  void SetUp() override { quorvel::testing::reportToSink(reports); }
  void TearDown() override { quorvel::testing::reportToSink(nullptr); }
};

// Throws when "name" is absent or not a string, which is how the tests below make a document
// malformed.
std::string nameOf(const std::string&, const ValueMap& data) { return requiredString(data, "name"); }

TEST_F(TolerantParseTest, ListsSkipAndReportWhatDoesNotRead) {
  const std::vector<DocumentEntry> entries = {
      {ValueMap{{"name", "Soup"}}, "d1"}, {ValueMap{{"price", 3}}, "d2"}, {ValueMap{{"name", "Tea"}}, "d3"}};
  EXPECT_EQ(parseEach(entries, nameOf, "menu items"), (std::vector<std::string>{"Soup", "Tea"}));
  EXPECT_EQ(reports->contexts, (std::vector<std::string>{"menu items: skipped malformed document d2"}));

  // Every read reports again; an error of any kind is caught.
  const auto throwsOther = [](const std::string& id, const ValueMap&) -> int {
    if (id == "d1") throw std::logic_error("odd");
    return 1;
  };
  // d1 throws, while d2 and d3 give 1 each. d2 reads well this time, since the parse function
  // alone decides what is malformed.
  EXPECT_EQ(parseEach(entries, throwsOther, "rooms"), (std::vector<int>{1, 1}));
  EXPECT_EQ(reports->contexts.back(), "rooms: skipped malformed document d1");

  const QuerySnapshot snapshot({DocumentSnapshot(ResourcePath::parse("b/x/roles/r2"), ValueMap{{"name", true}}, {}),
                                DocumentSnapshot(ResourcePath::parse("b/x/roles/r1"), ValueMap{{"name", "Chef"}}, {})},
                               {});
  // r2 is refused because its name is a bool. The report names it by the last segment of its path,
  // not by "b/x/roles/r2".
  EXPECT_EQ(parseSnapshotDocs(snapshot, nameOf, "roles"), (std::vector<std::string>{"Chef"}));
  EXPECT_EQ(reports->contexts.back(), "roles: skipped malformed document r2");

  const ValueArray tasks = {Value("Mop"), Value(4), Value("Lock up")};
  const auto taskText = [](const Value& entry, int) { return entry.asText(); };
  EXPECT_EQ(parseListEntries(tasks, taskText, "closing tasks"), (std::vector<std::string>{"Mop", "Lock up"}));
  // List entries have no id, so the report gives the zero-based index: the 4 stands at 1.
  EXPECT_EQ(reports->contexts.back(), "closing tasks: skipped malformed entry 1");
  // One report for each of the four skips above; entries that were read add none.
  EXPECT_EQ(reports->contexts.size(), 4u);
}

TEST_F(TolerantParseTest, OneDocumentPassesItsFailureOnOrGivesNone) {
  const ValueMap broken{{"status", 7}};
  const auto status = [&] { return requiredString(broken, "status"); };
  // A try block rather than EXPECT_THROW, because the field inside the exception is checked too.
  // ADD_FAILURE is reached only if nothing was thrown.
  try {
    parseDoc("own1", status, "member");
    ADD_FAILURE() << "read an unreadable document";
  } catch (const MissingFieldException& error) {
    EXPECT_EQ(error.field(), "status");
  }
  EXPECT_EQ(parseDocOrNull("QRV1", status, "invite"), std::nullopt);
  // parseDoc reports before it passes the exception on, so a caller that catches it need not
  // report it again.
  EXPECT_EQ(reports->contexts,
            (std::vector<std::string>{"member: unreadable document own1", "invite: unreadable document QRV1"}));

  EXPECT_EQ(parseDoc("own1", [] { return 5; }, "member"), 5);
  EXPECT_EQ(parseDocOrNull("QRV1", [] { return 5; }, "invite"), 5);
  // Still the two earlier reports: a successful read adds nothing.
  EXPECT_EQ(reports->contexts.size(), 2u);
}

TEST_F(TolerantParseTest, OptionalFieldIsAbsentReadOrUnreadable) {
  const ValueMap table{{"shape", "round"}, {"placement", 3}, {"note", nullptr}};
  const auto text = [](const Value& stored) { return stored.asText(); };
  const auto nullIsNone = [](const Value& stored) { return stored.isNull() ? std::string("none") : stored.asText(); };

  // A missing key is normal for an optional field, so it gives FieldAbsent and no report, unlike
  // the wrong kind stored under "placement" below.
  EXPECT_EQ(parseOptionalField(table, "seats", text, "tables"), (OptionalField<std::string>{FieldAbsent{}}));
  EXPECT_TRUE(reports->contexts.empty());
  EXPECT_EQ(parseOptionalField(table, "shape", text, "tables"), (OptionalField<std::string>{FieldRead<std::string>{"round"}}));
  // A stored null is present: the parse function decides.
  EXPECT_EQ(parseOptionalField(table, "note", nullIsNone, "tables"),
            (OptionalField<std::string>{FieldRead<std::string>{"none"}}));
  EXPECT_EQ(parseOptionalField(table, "placement", text, "tables"), (OptionalField<std::string>{FieldUnreadable{}}));
  EXPECT_EQ(reports->contexts, (std::vector<std::string>{"tables: skipped unreadable field placement"}));
}

// Each required reader against stored values it must accept or refuse; nothing is converted.
TEST_F(TolerantParseTest, RequiredReadersAcceptOnlyTheirKind) {
  const ValueMap stored{{"blank", "  "},        {"padded", " x "},   {"nbsp", "\u00a0"},  {"textNumber", "12"},
                        {"whole", 3},           {"real", 2.9},       {"negative", -2.9},  {"flag", true},
                        {"textFlag", "true"},   {"one", 1},          {"none", nullptr},   {"nan", std::nan("")},
                        {"infinite", std::numeric_limits<double>::infinity()},            {"huge", 1e300}};
  // The spaces come back untrimmed, although a text of nothing but spaces is refused further down.
  EXPECT_EQ(requiredString(stored, "padded"), " x ");
  EXPECT_EQ(requiredNumber(stored, "whole"), 3.0);
  EXPECT_EQ(requiredNumber(stored, "real"), 2.9);
  EXPECT_EQ(requiredInt(stored, "real"), 2);
  // Fractions are cut toward zero: 2.9 gives 2 and -2.9 gives -2, where rounding down would give
  // -3.
  EXPECT_EQ(requiredInt(stored, "negative"), -2);
  EXPECT_EQ(requiredInt(stored, "whole"), 3);
  EXPECT_TRUE(requiredBool(stored, "flag"));

  // Near misses for each reader: the text "12" is no number, 1 is no bool, and a non-breaking
  // space counts as blank. For int, 1e300 is finite but far out of range, so it must be refused
  // before a conversion whose result would be undefined.
  const struct {
    const char* reader;
    const char* key;
  } refused[] = {
      {"string", "blank"},    {"string", "nbsp"},     {"string", "whole"},  {"string", "absent"},
      {"number", "textNumber"}, {"number", "none"},   {"number", "flag"},   {"int", "nan"},
      {"int", "infinite"},    {"int", "huge"},        {"int", "textNumber"}, {"bool", "textFlag"},
      {"bool", "one"},        {"bool", "none"},
  };
  for (const auto& c : refused) {
    try {
      // Held as std::string because == between two char pointers would compare addresses, not
      // text.
      const std::string reader = c.reader;
      if (reader == "string") requiredString(stored, c.key);
      if (reader == "number") requiredNumber(stored, c.key);
      if (reader == "int") requiredInt(stored, c.key);
      if (reader == "bool") requiredBool(stored, c.key);
      ADD_FAILURE() << c.reader << " accepted " << c.key;
    } catch (const MissingFieldException& error) {
      EXPECT_EQ(error.field(), c.key);
      // The message says "missing" even where the key is present with a value of the wrong kind.
      EXPECT_EQ(std::string(error.what()), std::string("missing required field \"") + c.key + "\"");
    }
  }
}

enum class Status { active, inactive };

TEST_F(TolerantParseTest, EnumMatchesNamesExactlyAndTimestampReadsCreatedAt) {
  const std::initializer_list<std::pair<std::string_view, Status>> names = {{"active", Status::active},
                                                                            {"inactive", Status::inactive}};
  EXPECT_EQ(requiredEnum(ValueMap{{"status", "inactive"}}, "status", names), Status::inactive);
  // "Active" differs only in case, and 0 is the underlying value of Status::active; neither may
  // match, as the stored name alone counts.
  for (const Value& bad : {Value("Active"), Value(0), Value()}) {
    EXPECT_THROW(requiredEnum(ValueMap{{"status", bad}}, "status", names), MissingFieldException) << bad.describe();
  }
  // The first equal name wins.
  EXPECT_EQ(requiredEnum<int>(ValueMap{{"s", "a"}}, "s", {{"a", 1}, {"a", 2}}), 1);

  const Instant created = Instant::fromMillisSinceEpoch(1'700'000'000'123);
  // The expected value goes through the same local-time conversion, so the test holds in any time
  // zone.
  EXPECT_EQ(requiredTimestamp(ValueMap{{"createdAt", created}}), created.toLocalDateTime());
  try {
    // requiredTimestamp is given no key and reads "createdAt". The valid instant under "updatedAt"
    // shows that it does not fall back to another field.
    requiredTimestamp(ValueMap{{"updatedAt", created}, {"createdAt", "2024-01-01"}});
    ADD_FAILURE() << "read a text as a timestamp";
  } catch (const MissingFieldException& error) {
    EXPECT_EQ(error.field(), "createdAt");
  }
}

TEST(MissingFieldException, NamesTheFieldWithOrWithoutADetail) {
  // Without a detail the message says the field is missing; with one it says unreadable and
  // appends the detail.
  EXPECT_STREQ(MissingFieldException("status").what(), "missing required field \"status\"");
  const MissingFieldException detailed("seats", "not a whole number from 1 to 20");
  EXPECT_STREQ(detailed.what(), "unreadable field \"seats\": not a whole number from 1 to 20");
  EXPECT_EQ(detailed.field(), "seats");
  // Binds only because MissingFieldException derives from FormatException, so handlers for format
  // errors catch it as well.
  const FormatException& asFormat = detailed;  // a format error, not a friendly message
  EXPECT_EQ(asFormat.what(), detailed.what());
}

}  // namespace
}  // namespace quorvel::cloud
