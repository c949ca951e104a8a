/*
 * Tells from the bytes received so far whether a connection opens with a whole PROXY header, an
 * unfinished one or neither. Nothing is kept between calls, so after needMore the caller passes
 * the bytes again from the connection's start. The opening bytes pick the binary or the text
 * parser, and each parser relies on that check. Both bound the header's size, so needMore cannot
 * go on without end.
 */
#include "proxy_header.h"

#include <arpa/inet.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::cloudserver {
namespace {

// The length is given because the signature holds a zero byte, where a plain C string would end
// after four characters.
constexpr std::string_view kBinarySignature("\r\n\r\n\0\r\nQUIT\n", 12);
constexpr std::string_view kTextStart = "PROXY ";
constexpr qsizetype kBinaryPrefix = 16;

ProxyHeader needMore() { return {}; }
ProxyHeader bad() { return {ProxyHeader::Kind::bad, 0, {}}; }
ProxyHeader local(qsizetype length) { return {ProxyHeader::Kind::local, length, {}}; }
ProxyHeader source(qsizetype length, QHostAddress address) {
  return {ProxyHeader::Kind::source, length, std::move(address)};
}

// Whether `bytes` and `start` agree as far as both go.
bool agrees(std::string_view bytes, std::string_view start) {
  const std::size_t common = std::min(bytes.size(), start.size());
  return bytes.substr(0, common) == start.substr(0, common);
}

ProxyHeader parseBinary(std::string_view bytes) {
  if (bytes.size() < std::size_t(kBinaryPrefix)) return needMore();
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
  const unsigned versionAndCommand = byte(12);
  const unsigned familyAndProtocol = byte(13);
  // High byte first: 0x00, 0x0C is a body of 12, so the whole header takes 28 bytes.
  const qsizetype bodyLength = qsizetype(byte(14)) << 8 | byte(15);
  if (versionAndCommand >> 4 != 2) return bad();
  const unsigned command = versionAndCommand & 0x0F;
  if (command > 1) return bad();
  // Refused before the wait for the body, which could otherwise claim up to 65535 bytes.
  if (bodyLength > kMaxProxyBinaryBody) return bad();
  const qsizetype length = kBinaryPrefix + bodyLength;
  if (qsizetype(bytes.size()) < length) return needMore();

  const unsigned family = familyAndProtocol >> 4;
  const unsigned protocol = familyAndProtocol & 0x0F;
  if (family > 3 || protocol > 2) return bad();
  // The addresses each family takes: source and destination, then their ports (none for UNIX).
  constexpr qsizetype kAddressBytes[] = {0, 12, 36, 216};
  // A longer body is accepted: its extra bytes are not read, but count in the header's length and
  // so are skipped with it.
  if (bodyLength < kAddressBytes[family]) return bad();
  // LOCAL is the balancer's own connection; an unspecified, UDP or UNIX client has no address
  // this server can count by.
  if (command == 0 || protocol != 1 || family == 0 || family == 3) return local(length);
  const auto* body = reinterpret_cast<const quint8*>(bytes.data() + kBinaryPrefix);
  if (family == 1) return source(length, QHostAddress(quint32(body[0]) << 24 | quint32(body[1]) << 16 |
                                                      quint32(body[2]) << 8 | quint32(body[3])));
  return source(length, QHostAddress(body));
}

bool isPort(std::string_view text) {
  // Five digits at most, so the sum cannot overflow; 70000 gets through the loop and fails the
  // range check.
  if (text.empty() || text.size() > 5) return false;
  unsigned value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + unsigned(c - '0');
  }
  return value <= 65535;
}

// An address in its family's usual form, or a null one.
QHostAddress addressIn(int family, std::string_view text) {
  // inet_pton needs a terminating zero, which a view into the line does not have.
  const std::string terminated(text);
  unsigned char raw[16] = {};
  if (inet_pton(family, terminated.c_str(), raw) != 1) return {};
  return family == AF_INET ? QHostAddress(quint32(raw[0]) << 24 | quint32(raw[1]) << 16 | quint32(raw[2]) << 8 |
                                          quint32(raw[3]))
                           : QHostAddress(raw);
}

ProxyHeader parseText(std::string_view bytes) {
  const std::size_t lineEnd = bytes.find("\r\n");
  if (lineEnd == std::string_view::npos) {
    // A line feed without its carriage return, or a carriage return followed by anything else,
    // ends no header.
    const std::size_t carriageReturn = bytes.find('\r');
    if (bytes.find('\n') != std::string_view::npos ||
        (carriageReturn != std::string_view::npos && carriageReturn + 1 != bytes.size()))
      return bad();
    // At 107 bytes with no line end yet, the finished line would have to exceed the limit.
    return qsizetype(bytes.size()) >= kMaxProxyTextHeader ? bad() : needMore();
  }
  const qsizetype length = qsizetype(lineEnd) + 2;
  if (length > kMaxProxyTextHeader) return bad();
  const std::string_view line = bytes.substr(kTextStart.size(), lineEnd - kTextStart.size());
  std::vector<std::string_view> fields;
  for (std::size_t from = 0;;) {
    const std::size_t space = line.find(' ', from);
    // Two spaces in a row give an empty field, so a line with doubled spaces fails the checks
    // below.
    fields.push_back(line.substr(from, space == std::string_view::npos ? std::string_view::npos : space - from));
    if (space == std::string_view::npos) break;
    from = space + 1;
  }
  // Whatever follows UNKNOWN is not read: the balancer names no client.
  if (fields[0] == "UNKNOWN") return local(length);
  if (fields.size() != 5 || !isPort(fields[3]) || !isPort(fields[4])) return bad();
  int family = 0;
  if (fields[0] == "TCP4") family = AF_INET;
  else if (fields[0] == "TCP6") family = AF_INET6;
  else return bad();
  const QHostAddress client = addressIn(family, fields[1]);
  // The destination must be valid in the same family, though only the client's address is handed
  // on.
  if (client.isNull() || addressIn(family, fields[2]).isNull()) return bad();
  return source(length, client);
}

}  // namespace

ProxyHeader parseProxyHeader(QByteArrayView bytes) {
  const std::string_view seen(bytes.data(), std::size_t(bytes.size()));
  // No bytes would agree with both forms; from the first byte on, at most one can match.
  if (seen.empty()) return needMore();
  if (agrees(seen, kBinarySignature)) return parseBinary(seen);
  if (agrees(seen, kTextStart)) return seen.size() <= kTextStart.size() ? needMore() : parseText(seen);
  return bad();
}

}  // namespace quorvel::cloudserver
