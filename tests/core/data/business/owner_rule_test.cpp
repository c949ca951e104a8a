/*
 * Checks that isOwnerUid accepts a uid equal to the restaurant's id and refuses a different or
 * absent one.
 */
#include "core/data/business/owner_rule.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(OwnerRule, OwnerIsTheUidTheRestaurantIsNamedBy) {
  EXPECT_TRUE(isOwnerUid("u1", "u1"));
  EXPECT_FALSE(isOwnerUid("u1", "u2"));
  EXPECT_FALSE(isOwnerUid("", ""));
  EXPECT_FALSE(isOwnerUid(std::nullopt, ""));
  EXPECT_FALSE(isOwnerUid(std::nullopt, "u1"));
}

}  // namespace
}  // namespace quorvel
