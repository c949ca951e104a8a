/*
 * Exercises the length limits on free text: the check itself, then the table of limits for the
 * fields. An empty optional means the text fits; otherwise the result is the message to show. The
 * message joins the limit's own wording with its number.
 */
#include "core/format/text_limits.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(TextLimits, LongerThanTheLimitSaysSoInTheFieldsWords) {
  constexpr TextLimit note{10, "A note"};
  struct Case {
    const char* what;
    QString text;
    std::optional<QString> problem;
  };
  const QString tooLong = QStringLiteral("A note can be at most 10 characters.");
  const Case cases[] = {
      {"empty", QString(), std::nullopt},
      {"at the limit", QStringLiteral("0123456789"), std::nullopt},
      {"one over", QStringLiteral("0123456789A"), tooLong},
      {"spaces round it are not counted", QStringLiteral("  0123456789 \n"), std::nullopt},
      // Counted as an edit field counts: an emoji is two.
      {"emoji", QString::fromUtf8("012345678\xF0\x9F\x8D\x95"), tooLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(textTooLong(c.text, note), c.problem);
    // The std::string overload must agree with the QString one, though its bytes are UTF-8.
    EXPECT_EQ(textTooLong(c.text.toStdString(), note), c.problem);
  }
}

TEST(TextLimits, EveryFreeTextHasASensibleLimit) {
  // This list is kept by hand, so a new limit is only checked once it is added here.
  for (const TextLimit limit : {textLimits::dishName, textLimits::roomName, textLimits::tableName, textLimits::orderNote,
                                textLimits::lineNote, textLimits::customerName, textLimits::customerPhone,
                                textLimits::address, textLimits::reason, textLimits::personName}) {
    SCOPED_TRACE(limit.what);
    EXPECT_GE(limit.characters, 12);
    EXPECT_LE(limit.characters, 500);
  }
  EXPECT_EQ(textLimitMessage(textLimits::dishName), "An item name can be at most 120 characters.");
  EXPECT_EQ(textLimitMessage(textLimits::orderNote), "An order note can be at most 500 characters.");
}

}  // namespace
}  // namespace quorvel
