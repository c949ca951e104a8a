#pragma once

#include <exception>
#include <functional>
#include <string>

namespace quorvel {

// Where the sales layer sends damage it read past and queries that failed (not fatal). Goes to
// the app's error reporter (not fatal); tests install their own receiver to see what was reported.
using SalesErrorReceiver =
    std::function<void(const std::exception_ptr& error, const std::string& stack, const std::string& context)>;

void reportSalesError(const std::exception_ptr& error, const std::string& stack, const std::string& context);

// Replaces the receiver; an empty one restores the default.
void setSalesErrorReceiver(SalesErrorReceiver receiver);

}  // namespace quorvel
