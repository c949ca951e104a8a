#pragma once

// What every harness shares: reading the fuzzer's bytes, and telling a refusal in the system's own
// words (expected for arbitrary input) from anything else, which must reach the fuzzer as a crash.

#include "core/errors/error_types.h"
#include "core/errors/exceptions.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel::fuzz {

inline std::string_view bytesOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Invalid UTF-8 becomes replacement characters, as text typed or read from a file would.
inline QString textOf(std::string_view bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Runs a reader; its refusals (the exceptions the app shows or reports) end the input quietly.
// A std::logic_error, a library's own exception or anything else escapes: a reader that throws
// one has a fault.
template <class Read>
void readOrRefuse(Read&& read) {
  try {
    read();
  } catch (const FormatException&) {
  } catch (const ArgumentError&) {
  } catch (const FriendlyMessageException&) {
  } catch (const CloudException&) {
  }
}

}  // namespace quorvel::fuzz
