/*
 * Checks the small readers that fetch one field from a stored map and turn it into text, a time,
 * an enum value, a count, an amount or cash received. The required readers throw when a field is
 * absent or null, the optional ones return an empty optional. A bad value throws
 * StoredFormatException with the key in its message, except that an optional text of the wrong
 * kind throws StoredTypeException. The models' refusal messages take the same form, so a wording
 * changed here shows up in their tests too.
 */
#include "core/sales_domain/stored_fields.h"
#include "throws_message.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quorvel;

namespace {

StoredMap parse(const char* text) { return StoredMap::parse(text); }

}  // namespace

TEST(StoredFields, TextReaders) {
  // Key c holds a no-break space between ordinary ones, so blank has to cover more than plain
  // spaces.
  const StoredMap map = parse(R"({"a": "", "b": "  x ", "c": " \u00a0 ", "d": 5, "e": null})");
  EXPECT_EQ(storedText(map, "a"), "");
  // Blankness is only tested; the text comes back with its spaces, and trimming is left to the
  // caller.
  EXPECT_EQ(storedNonBlankText(map, "b"), "  x ");
  expectThrowsMessage<StoredFormatException>([&] { storedNonBlankText(map, "c"); }, "blank c");
  // A number, a null and an absent key all give the same message from the required readers.
  for (const char* key : {"d", "e", "absent"}) {
    expectThrowsMessage<StoredFormatException>([&] { storedText(map, key); }, std::string("missing ") + key);
    expectThrowsMessage<StoredFormatException>([&] { storedNonBlankText(map, key); }, std::string("missing ") + key);
  }
  EXPECT_EQ(storedOptionalText(map, "e"), std::nullopt);
  EXPECT_EQ(storedOptionalText(map, "absent"), std::nullopt);
  EXPECT_EQ(storedOptionalText(map, "b"), "  x ");
  // The optional reader takes null or absence as empty but does not treat a number that way, so a
  // damaged value is not silently lost.
  EXPECT_THROW(storedOptionalText(map, "d"), StoredTypeException);
  // A map that is not a map at all reads as every key missing.
  expectThrowsMessage<StoredFormatException>([] { storedText(StoredMap::array(), "id"); }, "missing id");
}

TEST(StoredFields, TimeReaders) {
  const StoredMap map = parse(R"({"t": "2024-05-01T18:30:05.123456Z", "local": "2024-05-01T18:30:05",
                                  "n": null, "num": 17})");
  EXPECT_EQ(storedTime(map, "t").toLedgerText(), "2024-05-01T18:30:05.123456Z");
  EXPECT_EQ(storedOptionalTime(map, "n"), std::nullopt);
  EXPECT_EQ(storedOptionalTime(map, "absent"), std::nullopt);
  // Even the optional reader refuses a value that is present but unusable: a time without the
  // closing Z, or a number. For the required reader too, the message names a bad time, not a
  // missing field.
  for (const char* key : {"local", "num"}) {
    expectThrowsMessage<StoredFormatException>([&] { storedOptionalTime(map, key); }, std::string(key) + " is not a UTC time");
    expectThrowsMessage<StoredFormatException>([&] { storedTime(map, key); }, std::string(key) + " is not a UTC time");
  }
  expectThrowsMessage<StoredFormatException>([&] { storedTime(map, "n"); }, "missing n");
  expectThrowsMessage<StoredFormatException>([&] { storedTime(map, "absent"); }, "missing absent");
}

TEST(StoredFields, EnumReaders) {
  const StoredMap map = parse(R"({"s": "paid", "bad": "open", "num": 1, "n": null})");
  EXPECT_EQ(storedEnum<OrderStatus>(map, "s"), OrderStatus::paid);
  EXPECT_EQ(storedOptionalEnum<OrderStatus>(map, "n"), std::nullopt);
  EXPECT_EQ(storedOptionalEnum<OrderStatus>(map, "absent"), std::nullopt);
  // A number where a name is expected is reported as unknown, like a misspelled name; "missing" is
  // kept for null and absent keys.
  for (const char* key : {"bad", "num"}) {
    expectThrowsMessage<StoredFormatException>([&] { storedEnum<OrderStatus>(map, key); }, std::string("unknown ") + key);
    expectThrowsMessage<StoredFormatException>([&] { storedOptionalEnum<OrderStatus>(map, key); }, std::string("unknown ") + key);
  }
  expectThrowsMessage<StoredFormatException>([&] { storedEnum<OrderStatus>(map, "n"); }, "missing n");
  EXPECT_EQ(enumDebugText(OrderStatus::paid), "OrderStatus.paid");
  EXPECT_EQ(enumDebugText(VoidPrintOutcome::mayHavePrinted), "VoidPrintOutcome.mayHavePrinted");
}

TEST(StoredFields, NumberReaders) {
  StoredMap map = parse(R"({"int": 10, "real": 2.5, "whole": 2.0, "neg": -3,
                            "big": 9000000001, "ubig": 18446744073709551615, "text": "1"})");
  // A non-finite value can reach a map built in memory: the field is unreadable, never a crash.
  map["huge"] = std::numeric_limits<double>::infinity();
  EXPECT_EQ(storedCount(map, "int"), 10);
  // The sign is not checked here, so a negative count gets through to the caller.
  EXPECT_EQ(storedCount(map, "neg"), -3);
  EXPECT_EQ(storedNumber(map, "int"), 10.0);
  EXPECT_EQ(storedNumber(map, "real"), 2.5);
  EXPECT_EQ(storedNumber(map, "whole"), 2.0);
  // A count has to be stored as an integer, so 2.0 is refused although it is whole. The value
  // under ubig is the largest unsigned 64-bit integer and does not fit a signed one.
  for (const char* key : {"whole", "real", "huge", "ubig", "text", "absent"}) {
    expectThrowsMessage<StoredFormatException>([&] { storedCount(map, key); }, std::string("missing ") + key);
  }
  // An amount also has a size limit: 9000000001 is refused although a double holds it exactly.
  for (const char* key : {"huge", "big", "ubig", "text", "absent"}) {
    expectThrowsMessage<StoredFormatException>([&] { storedNumber(map, key); }, std::string("missing ") + key);
  }
}

// The amount is checked before the payment method: a stored 0 gives "not an amount" even when the
// payment is not in cash. An absent or null field is fine for either kind of payment and reads as
// empty.
TEST(StoredFields, CashReceived) {
  const struct {
    const char* body;
    bool cash;
    std::optional<double> value;
    // Null when the read has to succeed; then value holds the expected result.
    const char* refusal;
  } cases[] = {
      {R"({})", true, std::nullopt, nullptr},
      {R"({"cashReceived": null})", false, std::nullopt, nullptr},
      {R"({"cashReceived": 20})", true, 20.0, nullptr},
      {R"({"cashReceived": 12.5})", true, 12.5, nullptr},
      {R"({"cashReceived": 20})", false, std::nullopt, "cashReceived on a payment not in cash"},
      {R"({"cashReceived": 0})", true, std::nullopt, "cashReceived is not an amount"},
      {R"({"cashReceived": 0})", false, std::nullopt, "cashReceived is not an amount"},
      {R"({"cashReceived": -1.5})", true, std::nullopt, "cashReceived is not an amount"},
      {R"({"cashReceived": "20"})", true, std::nullopt, "cashReceived is not an amount"},
      {R"({"cashReceived": 9000000000.5})", true, std::nullopt, "cashReceived is not an amount"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const StoredMap map = parse(c.body);
    if (c.refusal) {
      expectThrowsMessage<StoredFormatException>([&] { storedCashReceived(map, c.cash); }, c.refusal);
    } else {
      EXPECT_EQ(storedCashReceived(map, c.cash), c.value);
    }
  }
}
