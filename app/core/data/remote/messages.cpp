#include "core/data/remote/messages.h"

#include "core/format/json_text.h"
#include "core/data/remote/json_reader.h"

namespace quorvel::cloudserver {

bool nestsDeeperThan(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  const char* const end = text.data() + text.size();
  for (const char* at = text.data(); at != end; ++at) {
    if (inString) {
      // A text's plain runs hold no quote or backslash: passed eight bytes at a time.
      while (!escaped && end - at >= 8 && !anyNotPlain(at)) at += 8;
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

Request decodeRequest(std::string_view text, std::size_t maxBytes) {
  if (text.size() > maxBytes)
    throw ProtocolError("resource-exhausted",
                        "The message is larger than this cloud accepts (" + std::to_string(maxBytes) + " bytes).");
  if (nestsDeeperThan(text, kMaxNesting)) throw ProtocolError("invalid-argument", "The message nests too deeply.");
  Json json = readJson(text);
  if (json.is_discarded() || !json.is_object())
    throw ProtocolError("invalid-argument", "The message is not a JSON object.");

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
  answer["id"] = id ? Json(*id) : Json(nullptr);
  answer["error"] = Json{{"code", code}, {"message", message}, {"kind", kind}};
  return answer;
}

}  // namespace quorvel::cloudserver
