#pragma once

// The versioned messages between a device and quorvel-cloud, one JSON object per WebSocket text
// message:
//   request  {"v": 1, "id": 7, "op": "get", "token": "<ID token>", "args": {...}}
//   answer   {"v": 1, "id": 7, "result": {...}}  or  {"v": 1, "id": 7, "error": {"code", "message", "kind"}}
//   event    {"v": 1, "event": "snapshot" | "listenError", "listen": 3, ...}
// Requests come from the network: their size and nesting are bounded before parsing, and any
// key, type or version this server does not know is refused with a clear error answer.

#include "core/data/remote/wire_codec.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quorvel::cloudserver {

inline constexpr int kProtocolVersion = 1;
// Default bound of one message: a commit of many documents of up to 1 MiB each fits.
inline constexpr std::size_t kDefaultMaxMessageBytes = 16 * 1024 * 1024;
// Nesting of objects and lists in one message (a stored map nests two levels per map level).
inline constexpr int kMaxNesting = 96;

struct Request {
  std::int64_t id = 0;
  std::string op;
  std::optional<std::string> token;
  Json args = Json::object();
};

// A request that cannot be served as sent; answered with its code and message.
class ProtocolError : public std::runtime_error {
 public:
  ProtocolError(std::string code, const std::string& message, std::optional<std::int64_t> id = std::nullopt)
      : std::runtime_error(message), code_(std::move(code)), id_(id) {}
  const std::string& code() const { return code_; }
  const std::optional<std::int64_t>& id() const { return id_; }

 private:
  std::string code_;
  std::optional<std::int64_t> id_;
};

// "resource-exhausted" over `maxBytes`; "unsupported-version" for another version (with the id
// when it reads); "invalid-argument" for anything else malformed.
Request decodeRequest(std::string_view text, std::size_t maxBytes = kDefaultMaxMessageBytes);

// Whether `text` nests objects and lists deeper than `limit` (strings are skipped).
bool nestsDeeperThan(std::string_view text, int limit);
// The whole number under the top object's "id" key, read from a message that is not whole JSON;
// none when there is no such key or it is not a plain whole number.
std::optional<std::int64_t> idInText(std::string_view text);
// How much of an oversized message is searched for its id.
inline constexpr std::size_t kIdSearchBytes = 64 * 1024;

Json resultAnswer(std::int64_t id, Json result);
Json errorAnswer(std::optional<std::int64_t> id, const std::string& code, const std::string& message,
                 const std::string& kind = "cloud");

}  // namespace quorvel::cloudserver
