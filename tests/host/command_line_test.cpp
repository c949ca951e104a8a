/*
 * Checks how a program's arguments become UTF-8 strings, both from UTF-16 text and from raw argv
 * bytes. Text that isn't well formed is expected to become an empty string, not a partly repaired
 * one. In an argument list that empty string keeps its place, so the arguments after it don't
 * shift.
 */
#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using quorvel::host::argumentsUtf8;
using quorvel::host::commandLineUtf8;
using quorvel::host::utf16ToUtf8;

TEST(Utf16ToUtf8, ConvertsEveryLengthOfSequenceAndEmptiesMalformedText) {
  struct Case {
    std::u16string input;
    std::string expected;
  };
  // A hex escape takes in the hex digits that follow it, so one literal below is split in two:
  // joined, "\xac" and "5" would be read as a single escape.
  const std::vector<Case> cases = {
      {u"", ""},
      {u"till", "till"},
      {u"caf\u00e9", "caf\xc3\xa9"},                  // two bytes
      {u"\u20ac5", "\xe2\x82\xac" "5"},              // three bytes
      {u"\U0001F37D plate", "\xf0\x9f\x8d\xbd plate"},  // a surrogate pair becomes four bytes
      {u"\uffff", "\xef\xbf\xbf"},
      {std::u16string(u"a") + char16_t(0xD83C), ""},            // high surrogate at the end
      {std::u16string(u"a") + char16_t(0xD83C) + u"b", ""},     // high surrogate without its pair
      {std::u16string(1, char16_t(0xDF7D)) + u"x", ""},         // low surrogate alone
      {std::u16string(u"a\0b", 3), std::string("a\0b", 3)},     // an embedded nul is text too
  };
  for (const Case& c : cases) EXPECT_EQ(utf16ToUtf8(c.input), c.expected) << "case of length " << c.input.size();
  EXPECT_EQ(utf16ToUtf8(static_cast<const char16_t*>(nullptr)), "");
}

TEST(ArgumentsUtf8, DropsTheProgramNameAndKeepsTheirPlaces) {
  EXPECT_TRUE(argumentsUtf8({u"quorvel.exe"}).empty());
  EXPECT_TRUE(argumentsUtf8({}).empty());
  // A high surrogate alone can't be converted, so the second list below expects an empty string
  // between its two good arguments.
  const std::u16string unpaired(1, char16_t(0xD800));
  EXPECT_EQ(argumentsUtf8({u"quorvel.exe", u"--flag", u"two words"}),
            (std::vector<std::string>{"--flag", "two words"}));
  EXPECT_EQ(argumentsUtf8({u"quorvel.exe", u"first", unpaired, u"\u00fcber"}),
            (std::vector<std::string>{"first", "", "\xc3\xbc" "ber"}));
}

TEST(CommandLineUtf8, ReadsArgumentBytesStrictlyAsUtf8) {
  std::string program = "quorvel", good = "caf\xc3\xa9", bad = "\xff\xfe", spaced = "two words";
  // The closing null pointer follows the argv convention and isn't counted, so the count passed
  // below is 4.
  char* argv[] = {program.data(), good.data(), bad.data(), spaced.data(), nullptr};
  EXPECT_EQ(commandLineUtf8(4, argv), (std::vector<std::string>{"caf\xc3\xa9", "", "two words"}));
  EXPECT_TRUE(commandLineUtf8(1, argv).empty());
}
