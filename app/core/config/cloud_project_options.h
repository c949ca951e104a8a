#pragma once

#include <string>

namespace quorvel {

// The cloud project this till belongs to. Compiled into the app; the entry point hands them to
// the start sequence through a function.
struct CloudProjectOptions {
  std::string apiKey;
  std::string appId;
  std::string messagingSenderId;
  std::string projectId;
  std::string authDomain;
  std::string storageBucket;
  std::string measurementId;
  bool operator==(const CloudProjectOptions&) const = default;
};

}  // namespace quorvel
