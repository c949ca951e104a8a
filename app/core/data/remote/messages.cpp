/*
 * Checks one incoming JSON text and turns it into a request, and builds the answers that go back.
 * decodeRequest bounds size and nesting before it parses, then checks id, version and the
 * remaining keys, so that a refusal can carry the id wherever one was read. The nesting check and
 * the id search walk the raw text without building a tree, so they also work on text the parser
 * refuses.
 */
#include "core/data/remote/messages.h"

#include "core/format/json_text.h"
#include "core/data/remote/json_reader.h"

#include <limits>

namespace quorvel::cloudserver {

// Stops at the first bracket past the limit: with limit 2, [[1]] gives false and [[[ is already
// enough for true.
bool nestsDeeperThan(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  const char* const end = text.data() + text.size();
  for (const char* at = text.data(); at != end; ++at) {
    if (inString) {
      // A text's plain runs hold no quote or backslash: passed eight bytes at a time.
      while (!escaped && end - at >= 8 && !anyNotPlain(at)) at += 8;
      // The eight-byte steps can land exactly on the end, where there is no byte to read.
      if (at == end) break;
      const char c = *at;
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    const char c = *at;
    if (c == '"') inString = true;
    else if (c == '{' || c == '[') {
      if (++depth > limit) return true;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return false;
}

std::optional<std::int64_t> idInText(std::string_view text) {
  int depth = 0;
  bool expectKey = false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '"') {
      const std::size_t start = at + 1;
      bool escaped = false;
      // A backslash escapes only the byte after it: the quote in \" stays inside the text, the one
      // in \\" closes it.
      for (++at; at < text.size() && (escaped || text[at] != '"'); ++at) escaped = !escaped && text[at] == '\\';
      if (at >= text.size()) return std::nullopt;
      // Only a key of the top object counts: in {"op":"id","id":7} the first id is a value, read
      // after "op" has cleared expectKey, and is passed over.
      const bool key = depth == 1 && expectKey;
      expectKey = false;
      if (!key || text.substr(start, at - start) != "id") continue;
      std::size_t next = text.find_first_not_of(" \t\r\n", at + 1);
      if (next == std::string_view::npos || text[next] != ':') return std::nullopt;
      next = text.find_first_not_of(" \t\r\n", next + 1);
      std::int64_t id = 0;
      std::size_t digits = 0;
      for (; next < text.size() && text[next] >= '0' && text[next] <= '9'; ++next, ++digits) {
        // Tested before multiplying, as signed overflow is undefined: after 922337203685477580 a 7
        // still fits and gives the largest value, while an 8 returns none.
        if (id > (std::numeric_limits<std::int64_t>::max() - (text[next] - '0')) / 10) return std::nullopt;
        id = id * 10 + (text[next] - '0');
      }
      // The byte after the digits must be able to end the number: 7.5 gives none, and so does 12
      // at the very end, where a cut text may have lost more digits.
      if (digits == 0 || next >= text.size() || std::string_view(" \t\r\n,}").find(text[next]) == std::string_view::npos)
        return std::nullopt;
      return id;
    }
    if (c == '{' || c == '[') {
      ++depth;
      expectKey = depth == 1 && c == '{';
    } else if (c == '}' || c == ']') {
      --depth;
    } else if (c == ',' && depth == 1) {
      expectKey = true;
    }
  }
  return std::nullopt;
}

Request decodeRequest(std::string_view text, std::size_t maxBytes) {
  // A message refused whole is answered with its id when one can be read, so the device can tell
  // which of its requests failed.
  if (text.size() > maxBytes)
    throw ProtocolError("resource-exhausted",
                        "The message is larger than this cloud accepts (" + std::to_string(maxBytes) + " bytes).",
                        idInText(text.substr(0, kIdSearchBytes)));
  if (nestsDeeperThan(text, kMaxNesting))
    throw ProtocolError("invalid-argument", "The message nests too deeply.", idInText(text));
  Json json = readJson(text);
  if (json.is_discarded() || !json.is_object())
    throw ProtocolError("invalid-argument", "The message is not a JSON object.", idInText(text));

  // Read before the version so that a version error can name its request. A negative, real or text
  // id counts as none.
  std::optional<std::int64_t> id;
  if (const auto it = json.find("id"); it != json.end() && it->is_number_integer() && it->get<std::int64_t>() >= 0)
    id = it->get<std::int64_t>();
  const auto version = json.find("v");
  if (version == json.end() || !version->is_number_integer())
    throw ProtocolError("invalid-argument", "The message has no version.", id);
  if (version->get<std::int64_t>() != kProtocolVersion)
    throw ProtocolError("unsupported-version",
                        "This cloud speaks message version " + std::to_string(kProtocolVersion) +
                            "; the device sent version " + std::to_string(version->get<std::int64_t>()) +
                            ". Update the till or the cloud so they match.",
                        id);
  if (!id) throw ProtocolError("invalid-argument", "The message has no id.");

  Request request;
  request.id = *id;
  // Runs after the version check, so a device of another version is told of the version and not of
  // a key unknown here. A null token is refused too; one left out is accepted.
  for (auto& [key, value] : json.items()) {
    if (key == "v" || key == "id") continue;
    if (key == "op" && value.is_string()) request.op = std::move(value.get_ref<std::string&>());
    else if (key == "token" && value.is_string()) request.token = std::move(value.get_ref<std::string&>());
    else if (key == "args" && value.is_object()) request.args = std::move(value);
    else throw ProtocolError("invalid-argument", "The message has an unexpected or malformed \"" + key + "\".", id);
  }
  if (request.op.empty()) throw ProtocolError("invalid-argument", "The message names no operation.", id);
  return request;
}

Json resultAnswer(std::int64_t id, Json result) {
  // Moved in, not listed: a braced list would copy the result (whole documents).
  Json answer{{"v", kProtocolVersion}, {"id", id}};
  answer["result"] = std::move(result);
  return answer;
}

Json errorAnswer(std::optional<std::int64_t> id, const std::string& code, const std::string& message,
                 const std::string& kind) {
  Json answer{{"v", kProtocolVersion}};
  // The key is present either way; null says that no id could be read.
  answer["id"] = id ? Json(*id) : Json(nullptr);
  answer["error"] = Json{{"code", code}, {"message", message}, {"kind", kind}};
  return answer;
}

}  // namespace quorvel::cloudserver
