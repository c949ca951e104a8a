#pragma once

#include <gtest/gtest.h>

#include <string>

// Runs `work` and checks that it throws E with exactly `message`.
template <class E, class Work>
void expectThrowsMessage(Work&& work, const std::string& message) {
  try {
    work();
    ADD_FAILURE() << "expected a throw with: " << message;
  } catch (const E& error) {
    EXPECT_EQ(std::string(error.what()), message);
  } catch (const std::exception& error) {
    ADD_FAILURE() << "threw another kind of error: " << error.what();
  }
}
