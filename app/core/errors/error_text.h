#pragma once

#include <QString>

#include <exception>

namespace quorvel {

// The text an error gives of itself: what() of a standard exception, a fixed text otherwise.
QString errorText(const std::exception_ptr& error);

}  // namespace quorvel
