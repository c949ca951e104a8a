#include "core/errors/exceptions.h"
#include "core/ledger/canonical_json.h"
#include "core/ledger/ledger_event_hash.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <string>

using nlohmann::ordered_json;
using quorvel::ArgumentError;
using quorvel::canonicalJson;
using quorvel::canonicalReal;

TEST(CanonicalJson, SortsKeysAtEveryDepthAndKeepsListOrder) {
  ordered_json payload;
  payload["uid"] = "u1";
  payload["dayId"] = "2025-03-07";
  payload["actorName"] = "Ann";
  payload["nested"] = ordered_json{{"z", 1}, {"a", ordered_json::array({3, 1, 2})}, {"m", nullptr}};
  payload["list"] = ordered_json::array({ordered_json{{"b", true}, {"a", false}}, "x"});
  EXPECT_EQ(canonicalJson(payload),
            R"({"actorName":"Ann","dayId":"2025-03-07","list":[{"a":false,"b":true},"x"],)"
            R"("nested":{"a":[3,1,2],"m":null,"z":1},"uid":"u1"})");
}

TEST(CanonicalJson, KeysCompareByUtf16CodeUnits) {
  // U+FF61 sorts after a surrogate pair in UTF-16 though its UTF-8 bytes sort first.
  ordered_json payload = {{"\xEF\xBD\xA1", 1}, {"\xF0\x9F\x98\x80", 2}, {"B", 3}, {"a", 4}};
  EXPECT_EQ(canonicalJson(payload), "{\"B\":3,\"a\":4,\"\xF0\x9F\x98\x80\":2,\"\xEF\xBD\xA1\":1}");
}

TEST(CanonicalJson, EscapesOnlyWhatJsonNeeds) {
  // The last character is U+0000, kept by giving the length.
  const ordered_json payload = {{"t", std::string("q\"b\\ \b\t\n\f\r \x01\x1f\x7f caf\xC3\xA9 /", 23)}};
  EXPECT_EQ(canonicalJson(payload), "{\"t\":\"q\\\"b\\\\ \\b\\t\\n\\f\\r \\u0001\\u001f\x7f caf\xC3\xA9 /\\u0000\"}");
  // Plain runs are copied whole: an escape first, last, alone or beside another, and in a key.
  const struct {
    std::string text;
    const char* json;
  } cases[] = {
      {"", R"("")"},           {"\"", R"("\"")"},        {"\"abc", R"("\"abc")"}, {"abc\\", R"("abc\\")"},
      {"a\n\nb", R"("a\n\nb")"}, {"\x1f\x01", R"("\u001f\u0001")"}, {"plain text", R"("plain text")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(canonicalJson(ordered_json{{"v", c.text}}), std::string(R"({"v":)") + c.json + "}") << c.json;
    EXPECT_EQ(canonicalJson(ordered_json{{c.text, 1}}), std::string("{") + c.json + ":1}") << c.json;
  }
}

TEST(CanonicalJson, ChecksUtf8WhereverItStandsBesideEscapes) {
  // Multi-byte characters first, last, between escapes and next to each other stay as they are.
  const struct {
    std::string text;
    std::string json;
  } kept[] = {
      {"\xC3\xA9", "\"\xC3\xA9\""},
      {"\n\xE2\x82\xAC\t", "\"\\n\xE2\x82\xAC\\t\""},
      {"\xF0\x9F\x98\x80\"", "\"\xF0\x9F\x98\x80\\\"\""},
      {"\x01\xF4\x8F\xBF\xBF", "\"\\u0001\xF4\x8F\xBF\xBF\""},
      {"a\xC2\x80\xDF\xBF\xEF\xBF\xBFz", "\"a\xC2\x80\xDF\xBF\xEF\xBF\xBFz\""},
  };
  for (const auto& c : kept) {
    EXPECT_EQ(canonicalJson(ordered_json{{"v", c.text}}), "{\"v\":" + c.json + "}") << c.json;
    EXPECT_EQ(canonicalJson(ordered_json{{c.text, 1}}), "{" + c.json + ":1}") << c.json;
  }
  // Broken sequences are refused in a value and in a key, also after an escape or a good character.
  const std::string refused[] = {
      "\x80",             // a continuation byte alone
      "a\n\xBF",          // the same after an escape
      "\xC0\xAF",         // an overlong '/'
      "\xE0\x80\xAF",     // an overlong '/' in three bytes
      "\xF4\x90\x80\x80", // beyond U+10FFFF
      "\xC3\xA9\xE2\x82", // cut short at the end, after a good character
      "\xE2\x82\n",       // cut short by an escape
      "\xF8\x88\x80\x80\x80",  // a five-byte form
  };
  for (const auto& text : refused) {
    EXPECT_THROW(canonicalJson(ordered_json{{"v", text}}), ArgumentError) << ::testing::PrintToString(text);
    EXPECT_THROW(canonicalJson(ordered_json{{text, 1}}), ArgumentError) << ::testing::PrintToString(text);
  }
}

TEST(CanonicalJson, KeepsIntegersApartFromReals) {
  const ordered_json payload = {{"i", 12}, {"r", 12.0}, {"n", -7}, {"u", std::uint64_t(18446744073709551615ULL)}};
  EXPECT_EQ(canonicalJson(payload), R"({"i":12,"n":-7,"r":12.0,"u":18446744073709551615})");
}

TEST(CanonicalJson, RealsUseTheShortestRoundTripText) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {12.0, "12.0"},          {12.5, "12.5"},         {0.1, "0.1"},
      {-1.5, "-1.5"},          {0.0, "0.0"},           {1.0 / 3, "0.3333333333333333"},
      {0.000001, "0.000001"},  {0.0000001, "1e-7"},    {1.5e-7, "1.5e-7"},
      {1e20, "100000000000000000000.0"}, {1e21, "1e+21"}, {1.2345e22, "1.2345e+22"},
      {123456789.125, "123456789.125"}, {19.99, "19.99"},
  };
  for (const auto& c : cases) EXPECT_EQ(canonicalReal(c.value), c.text) << c.value;
}

TEST(CanonicalJson, RefusesWhatHasNoJsonForm) {
  EXPECT_THROW(canonicalJson(ordered_json{{"x", std::numeric_limits<double>::infinity()}}), ArgumentError);
  EXPECT_THROW(canonicalJson(ordered_json{{"x", std::nan("")}}), ArgumentError);
  EXPECT_THROW(canonicalJson(ordered_json{{"x", std::string("\xC3")}}), ArgumentError);
  EXPECT_THROW(canonicalJson(ordered_json{{"x", std::string("\xED\xA0\x80")}}), ArgumentError);  // a lone surrogate
  EXPECT_THROW(canonicalJson(ordered_json{{"x", ordered_json::binary({1, 2})}}), ArgumentError);
}

TEST(LedgerEventHash, HashesTheEightFieldsJoinedByNul) {
  // Expected digests were computed outside this code base from the joined UTF-8 bytes.
  EXPECT_EQ(quorvel::ledgerEventHash(1, "genesis", "2025-03-07T18:04:09.000250Z", "device_abc", std::nullopt, "biz_1",
                                     R"({"a":1})", quorvel::kLedgerGenesisPrevHash),
            "730fe57a401f5665733f6ac38cfe689dc818efe1d46d4c4ef0d989900132284e");
  EXPECT_EQ(quorvel::ledgerEventHash(2, "day_cashed_in", "2025-03-07T18:04:09.000250Z", "device_abc",
                                     std::string("uid_\xC3\xA9"), "2025-03-07", "{\"x\":\"\xC3\xA9\"}",
                                     std::string(64, 'f')),
            "d5f8c6f9786e176079c8843bdfeaae4aec4360c9be331b07811e6d54317a2d2e");
  // No actor hashes exactly as an empty actor.
  EXPECT_EQ(quorvel::ledgerEventHash(1, "k", "t", "r", std::nullopt, "x", "{}", "p"),
            quorvel::ledgerEventHash(1, "k", "t", "r", std::string(), "x", "{}", "p"));
}

TEST(LedgerEventHash, AnyPayloadLengthHashesAsTheFieldsFedOneByOne) {
  // Payloads of every length over three blocks, so the joined text ends on each side of SHA-256's
  // 64-byte block edges and its 56-byte length slot: the digest stays that of the fields and
  // their separators fed in turn.
  const std::string prev(64, 'a');
  for (std::size_t length = 0; length <= 200; ++length) {
    const std::string payload(length, 'p');
    QCryptographicHash fed(QCryptographicHash::Sha256);
    bool first = true;
    for (const std::string& field : {std::string("7"), std::string("order_submitted"),
                                     std::string("2025-03-07T18:04:09.000250Z"), std::string("device_abc"),
                                     std::string("uid_1"), std::string("order_1"), payload, prev}) {
      if (!first) fed.addData(QByteArrayView("\0", 1));
      first = false;
      fed.addData(QByteArrayView(field.data(), qsizetype(field.size())));
    }
    EXPECT_EQ(quorvel::ledgerEventHash(7, "order_submitted", "2025-03-07T18:04:09.000250Z", "device_abc",
                                       std::string("uid_1"), "order_1", payload, prev),
              fed.result().toHex().toStdString())
        << length;
  }
}

TEST(LedgerEventHash, ChainIdIsTheFirstEightDigitsOfTheGenesisHash) {
  EXPECT_EQ(quorvel::ledgerChainId("730fe57a401f5665733f6ac38cfe689dc818efe1d46d4c4ef0d989900132284e"), "730fe57a");
  for (const char* bad : {"abc", "730FE57A401f", "730fe57/../x"})
    EXPECT_THROW(quorvel::ledgerChainId(bad), quorvel::FormatException) << bad;
}

// A stored body (the map's JSON in its own key order) against the canonical payload of the same
// map: equal whatever its key order or token form, unequal once any value differs.
TEST(CanonicalJson, AStoredBodyMatchesThePayloadOfTheSameMapOnly) {
  ordered_json map;
  map["id"] = "order_1";
  map["items"] = ordered_json::array({{{"name", "Soup"}, {"basePrice", 4.5}, {"quantity", 2}, {"options", {}}},
                                      {{"name", "Tea \"hot\"\n"}, {"basePrice", 2.0}, {"quantity", 1}}});
  map["note"] = nullptr;
  map["paid"] = false;
  map["tiny"] = 1e-7;
  map["ünïcode"] = "£";
  map["emoji 😀"] = "key outside the basic plane";
  map["\u00e9"] = "after the emoji in UTF-8, before it in UTF-16";
  const std::string payload = canonicalJson(map);
  const struct {
    const char* name;
    std::string body;
    bool matches;
  } cases[] = {
      {"the map's own order", map.dump(), true},
      {"the canonical text itself", payload, true},
      {"written with white space", map.dump(2), true},
      {"a price changed", map.dump().replace(map.dump().find("4.5"), 3, "0.5"), false},
      {"an item's name changed", map.dump().replace(map.dump().find("Soup"), 4, "Soap"), false},
      {"not JSON", "{\"id\":", false},
      {"not UTF-8", map.dump().replace(map.dump().find("Soup"), 1, "\xFF"), false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quorvel::matchesCanonicalJson(c.body, payload), c.matches) << c.name;
  }
  ordered_json withoutPaid = map;
  withoutPaid.erase("paid");
  EXPECT_FALSE(quorvel::matchesCanonicalJson(withoutPaid.dump(), payload)) << "a member missing";
  EXPECT_TRUE(quorvel::matchesCanonicalJson(R"({"b":1,"a":"x\/y"})", R"({"a":"x/y","b":1})")) << "an escaped slash";
}
