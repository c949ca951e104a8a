/*
 * Holds the message format to fixed texts: which requests decode, how a refused one is reported,
 * and how answers are built. decodeRequest refuses by throwing a ProtocolError with a code and,
 * where one can be read, the request's id. The nesting check is also run by itself, because
 * brackets inside quoted text must not count towards the depth.
 */
#include "core/data/remote/messages.h"

#include <gtest/gtest.h>

namespace quorvel::cloudserver {
namespace {

TEST(Messages, DecodesAWellFormedRequest) {
  const auto request = decodeRequest(R"({"v":1,"id":7,"op":"get","token":"t","args":{"path":"a/b"}})");
  EXPECT_EQ(request.id, 7);
  EXPECT_EQ(request.op, "get");
  EXPECT_EQ(request.token, "t");
  EXPECT_EQ(request.args, Json::parse(R"({"path":"a/b"})"));
  // Zero is a valid id, and a request may leave out token and args. An absent token decodes to no
  // value, while the table below refuses one given as null.
  EXPECT_FALSE(decodeRequest(R"({"v":1,"id":0,"op":"signIn"})").token.has_value());
}

TEST(Messages, RefusesMalformedRequestsWithAClearCode) {
  struct Case {
    std::string text;
    const char* code;
    std::optional<std::int64_t> id;  // answered with the id when it reads
  };
  // Well-formed JSON of 439 bytes, under the 1024 limit used below, so its depth alone gets it
  // refused: 200 arrays inside args inside the top object.
  const std::string deep = R"({"v":1,"id":1,"op":"get","args":{"a":)" + std::string(200, '[') + std::string(200, ']') + "}}";
  const Case cases[] = {
      {"", "invalid-argument", std::nullopt},
      {"not json", "invalid-argument", std::nullopt},
      {R"([1,2])", "invalid-argument", std::nullopt},
      {R"({"id":3,"op":"get"})", "invalid-argument", 3},
      {R"({"v":"1","id":3,"op":"get"})", "invalid-argument", 3},
      {R"({"v":2,"id":3,"op":"get"})", "unsupported-version", 3},
      {R"({"v":0,"op":"get"})", "unsupported-version", std::nullopt},
      {R"({"v":1,"op":"get"})", "invalid-argument", std::nullopt},
      {R"({"v":1,"id":-1,"op":"get"})", "invalid-argument", std::nullopt},
      {R"({"v":1,"id":1.5,"op":"get"})", "invalid-argument", std::nullopt},
      {R"({"v":1,"id":4})", "invalid-argument", 4},
      {R"({"v":1,"id":4,"op":""})", "invalid-argument", 4},
      {R"({"v":1,"id":4,"op":7})", "invalid-argument", 4},
      {R"({"v":1,"id":4,"op":"get","args":[]})", "invalid-argument", 4},
      {R"({"v":1,"id":4,"op":"get","token":null})", "invalid-argument", 4},
      {R"({"v":1,"id":4,"op":"get","admin":true})", "invalid-argument", 4},
      // Not read whole, yet its id is found where it stands plainly in the top object.
      {deep, "invalid-argument", 1},
      {R"({"v":1,"id":5,"op":"get","args":{"pad":")" + std::string(2000, 'x') + "\"}}", "resource-exhausted", 5},
      {R"({"v":1, "id" : 6 ,"op":"get","args":{"a":tru}})", "invalid-argument", 6},
      {R"({"v":1,"op":"get","args":{"id":7,"a":tru}})", "invalid-argument", std::nullopt},
      {R"({"v":1,"op":"get","args":{"a":"\",\"id\":8"},"x":tru})", "invalid-argument", std::nullopt},
      {R"({"v":1,"id":"9","op":tru})", "invalid-argument", std::nullopt},
      {R"({"v":1,"id":99999999999999999999,"op":tru})", "invalid-argument", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    try {
      decodeRequest(c.text, 1024);
      ADD_FAILURE() << "accepted";
    } catch (const ProtocolError& error) {
      EXPECT_EQ(error.code(), c.code);
      // An empty optional equals only another empty one, so rows without an id also prove that
      // none is taken from inside args or from within a quoted text.
      EXPECT_EQ(error.id(), c.id);
    }
  }
}

TEST(Messages, NestingCountsOnlyOutsideTexts) {
  EXPECT_FALSE(nestsDeeperThan(R"({"s":"[[[[[[[[{{{{{{{{\"[[[["})", 2));
  // Object, outer array and inner array make three levels, one over the limit of 2. In the next
  // line the first array closes before the second opens, so the depth peaks at exactly 2 and
  // passes.
  EXPECT_TRUE(nestsDeeperThan(R"({"a":[[1]]})", 2));
  EXPECT_FALSE(nestsDeeperThan(R"({"a":[1],"b":[2]})", 2));
  // Long texts are passed in runs: what ends a text, or escapes its quote, is found at any place.
  for (std::size_t plain = 0; plain < 20; ++plain) {
    const std::string run(plain, 'x');
    EXPECT_FALSE(nestsDeeperThan(R"({"s":")" + run + R"(\"[[[[","t":"é)" + run + R"("})", 2)) << plain;
    EXPECT_TRUE(nestsDeeperThan(R"({"s":")" + run + R"(","a":[[1]]})", 2)) << plain;
    // Two backslashes are one escaped backslash, so the quote after them ends the text and the
    // arrays count. With three, the last one escapes the quote and the brackets stay text.
    EXPECT_TRUE(nestsDeeperThan(R"({"s":")" + run + R"(\\","a":[[1]]})", 2)) << plain;
    EXPECT_FALSE(nestsDeeperThan(R"({"s":")" + run + R"(\\\"[[[["})", 2)) << plain;
  }
}

TEST(Messages, AnswersCarryVersionIdAndKind) {
  EXPECT_EQ(resultAnswer(3, Json{{"x", 1}}), Json::parse(R"({"v":1,"id":3,"result":{"x":1}})"));
  EXPECT_EQ(errorAnswer(std::nullopt, "invalid-argument", "bad", "auth"),
            Json::parse(R"({"v":1,"id":null,"error":{"code":"invalid-argument","message":"bad","kind":"auth"}})"));
}

}  // namespace
}  // namespace quorvel::cloudserver
