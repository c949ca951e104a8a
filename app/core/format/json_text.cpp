/*
 * Scans the text while `run` marks the first byte not yet written, and flushes that run only at a
 * byte needing an escape or at the end. Multi-byte characters are checked by utf8SequenceAt and
 * stay in the run.
 */
#include "core/format/json_text.h"

#include "core/format/utf8_sequence.h"

namespace quorvel {

bool appendJsonText(std::string& out, std::string_view text) {
  out.push_back('"');
  const char* const end = text.data() + text.size();
  const char* run = text.data();
  const char* at = run;
  while (at != end) {
    // The length test must come first, since anyNotPlain reads eight bytes and could otherwise
    // pass the end.
    if (end - at >= 8 && !anyNotPlain(at)) {
      at += 8;
      continue;
    }
    const auto c = static_cast<unsigned char>(*at);
    if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
      ++at;
      continue;
    }
    if (c >= 0x80) {
      const std::size_t length = utf8SequenceAt(at, end);
      if (length == 0) return false;
      at += length;
      continue;
    }
    out.append(run, static_cast<std::size_t>(at - run));
    switch (c) {
      case '"': out.append("\\\"", 2); break;
      case '\\': out.append("\\\\", 2); break;
      case '\b': out.append("\\b", 2); break;
      case '\t': out.append("\\t", 2); break;
      case '\n': out.append("\\n", 2); break;
      case '\f': out.append("\\f", 2); break;
      case '\r': out.append("\\r", 2); break;
      default: {
        static constexpr char hex[] = "0123456789abcdef";
        const char escaped[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
        out.append(escaped, sizeof escaped);
      }
    }
    run = ++at;
  }
  out.append(run, static_cast<std::size_t>(end - run));
  out.push_back('"');
  return true;
}

}  // namespace quorvel
