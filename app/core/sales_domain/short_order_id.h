#pragma once

#include <QString>

#include <string>

namespace quorvel {

// The last 14 characters of an order's id (all of a shorter one), as tickets and lists show it.
QString shortOrderId(const std::string& id);

}  // namespace quorvel
