#pragma once

#include <exception>
#include <functional>
#include <string>

namespace quorvel {

// How start-up hands an error to the error reporter: the error, its stack text, a context
// phrase and whether it is fatal.
using StartupReport =
    std::function<void(std::exception_ptr error, const std::string& stack, const std::string& context, bool fatal)>;

}  // namespace quorvel
