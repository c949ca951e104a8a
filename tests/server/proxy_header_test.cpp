// The PROXY header a balancer puts before a connection's bytes: what it names, how long it is,
// and which byte sequences are not yet whole, or never a header at all.

#include "proxy_header.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <string>

namespace quorvel::cloudserver {
namespace {

using Kind = ProxyHeader::Kind;

// A binary header: the signature, version 2 with `command`, `familyAndProtocol`, then `body`
// under its length.
QByteArray binary(unsigned command, unsigned familyAndProtocol, const QByteArray& body) {
  // The explicit size is needed because the signature holds a zero byte: taken as a C string it
  // would stop after the first four bytes.
  QByteArray header("\r\n\r\n\0\r\nQUIT\n", 12);
  // The high half of the byte is the version and the low half the command, so command 1 gives 0x21
  // and command 0 gives 0x20.
  header.append(char(0x20 | command));
  header.append(char(familyAndProtocol));
  // The length goes out high byte first in two bytes, so a body must stay within 65535. The 12
  // bytes of kIpv4Body become 00 0c.
  header.append(char(body.size() >> 8));
  header.append(char(body.size() & 0xFF));
  return header + body;
}
// Source and destination addresses, then their ports.
const QByteArray kIpv4Body = QByteArray::fromHex("cb007107" "0a000002" "c822" "20fb");
// 16 + 16 + 2 + 2 = 36 bytes, against 12 for IPv4. The ports are those of the text lines below:
// c822 is 51234 and 20fb is 8443.
const QByteArray kIpv6Body = QByteArray::fromHex("20010db8000000000000000000000007"
                                                 "20010db8000000000000000000000001" "c822" "20fb");
// What follows the header on the wire: the first bytes of a TLS ClientHello.
const QByteArray kTlsStart = QByteArray::fromHex("1603010200");

const QByteArray kTextIpv4 = "PROXY TCP4 203.0.113.7 10.0.0.2 51234 8443\r\n";
const QByteArray kTextIpv6 = "PROXY TCP6 2001:db8::7 2001:db8::1 51234 8443\r\n";
// The longest line the text form allows: 107 bytes.
const QByteArray kTextLongest =
    "PROXY UNKNOWN ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff 65535 65535\r\n";

// One row of the table below. A row expecting needMore or bad leaves length and source at their
// defaults, since the loop does not compare them there.
struct Case {
  const char* name;
  QByteArray bytes;
  Kind kind;
  qsizetype length = 0;  // when whole
  const char* source = "";
};

TEST(ProxyHeader, ReadsWhatEachFormNamesAndNoMore) {
  // 0x11 stands for TCP over IPv4 and 0x21 for TCP over IPv6. The prefix of 16 bytes plus the body
  // gives whole lengths of 28 and 52.
  const QByteArray v2Ipv4 = binary(1, 0x11, kIpv4Body);
  const QByteArray v2Ipv6 = binary(1, 0x21, kIpv6Body);
  const QByteArray v2Local = binary(0, 0x00, {});
  // The extension is a type byte, a two-byte length of 2 and two bytes of value. Its five bytes
  // count in the header's length, 16 + 12 + 5 = 33, but leave the source address as it was.
  const QByteArray withExtension = binary(1, 0x11, kIpv4Body + QByteArray::fromHex("0400021234"));
  // Whole headers come first, then cut ones, then bytes that can no longer become a header. Where
  // kTlsStart follows a header, the expected length leaves it out. Two rows mark the text form's
  // bound: 106 bytes without a line end still wait, 107 are refused. A binary length over
  // kMaxProxyBinaryBody is refused from the first 16 bytes, before the body arrives.
  const Case cases[] = {
      {"text IPv4", kTextIpv4 + kTlsStart, Kind::source, kTextIpv4.size(), "203.0.113.7"},
      {"text IPv6", kTextIpv6 + kTlsStart, Kind::source, kTextIpv6.size(), "2001:db8::7"},
      {"text UNKNOWN", "PROXY UNKNOWN\r\n" + kTlsStart, Kind::local, 15},
      {"text UNKNOWN at the longest", kTextLongest, Kind::local, 107},
      {"binary IPv4", v2Ipv4 + kTlsStart, Kind::source, 28, "203.0.113.7"},
      {"binary IPv6", v2Ipv6 + kTlsStart, Kind::source, 52, "2001:db8::7"},
      {"binary IPv4 with an extension", withExtension, Kind::source, 33, "203.0.113.7"},
      {"binary LOCAL (a health check)", v2Local + kTlsStart, Kind::local, 16},
      {"binary LOCAL carrying addresses", binary(0, 0x11, kIpv4Body), Kind::local, 28},
      {"binary PROXY naming no family", binary(1, 0x00, {}), Kind::local, 16},
      {"binary UDP client", binary(1, 0x12, kIpv4Body), Kind::local, 28},

      {"nothing yet", "", Kind::needMore},
      {"text cut in its start", "PRO", Kind::needMore},
      {"text cut after its start", "PROXY ", Kind::needMore},
      {"text cut in an address", kTextIpv4.left(20), Kind::needMore},
      {"text cut between CR and LF", kTextIpv4.left(kTextIpv4.size() - 1), Kind::needMore},
      {"binary cut in its signature", v2Ipv4.left(5), Kind::needMore},
      {"binary cut after its signature", v2Ipv4.left(12), Kind::needMore},
      {"binary cut in its length", v2Ipv4.left(15), Kind::needMore},
      {"binary cut after its prefix", v2Ipv4.left(16), Kind::needMore},
      {"binary cut in its addresses", v2Ipv6.left(40), Kind::needMore},
      {"text of 106 bytes so far", kTextLongest.left(106), Kind::needMore},

      {"a TLS handshake at once", kTlsStart, Kind::bad},
      {"an HTTP request", "GET /health HTTP/1.1\r\n\r\n", Kind::bad},
      {"text in lower case", "proxy TCP4 203.0.113.7 10.0.0.2 51234 8443\r\n", Kind::bad},
      {"binary signature off by one byte", QByteArray("\r\n\r\n\0\r\nQUIT\r", 12) + v2Ipv4.mid(12), Kind::bad},
      {"binary version 1", QByteArray(v2Ipv4).replace(12, 1, "\x11"), Kind::bad},
      {"binary command 2", QByteArray(v2Ipv4).replace(12, 1, "\x22"), Kind::bad},
      {"binary length over the limit", binary(1, 0x11, QByteArray(kMaxProxyBinaryBody + 1, '\0')).left(16), Kind::bad},
      {"binary IPv4 too short for its addresses", binary(1, 0x11, kIpv4Body.left(8)), Kind::bad},
      {"binary family 4", binary(1, 0x41, kIpv4Body), Kind::bad},
      {"text without CRLF in 107 bytes", kTextLongest.left(105) + "  ", Kind::bad},
      {"text ending in a bare LF", "PROXY TCP4 203.0.113.7 10.0.0.2 51234 8443\n", Kind::bad},
      {"text with a CR inside", "PROXY TCP4 203.0.113.7\r 10.0.0.2", Kind::bad},
      {"text TCP4 naming an IPv6 address", "PROXY TCP4 2001:db8::7 10.0.0.2 51234 8443\r\n", Kind::bad},
      {"text short IPv4 address", "PROXY TCP4 203.0.113 10.0.0.2 51234 8443\r\n", Kind::bad},
      {"text port over 65535", "PROXY TCP4 203.0.113.7 10.0.0.2 65536 8443\r\n", Kind::bad},
      {"text missing a port", "PROXY TCP4 203.0.113.7 10.0.0.2 51234\r\n", Kind::bad},
      {"text with two spaces", "PROXY TCP4  203.0.113.7 10.0.0.2 51234 8443\r\n", Kind::bad},
      {"text of another protocol", "PROXY UDP4 203.0.113.7 10.0.0.2 51234 8443\r\n", Kind::bad},
      {"text with nothing after PROXY", "PROXY \r\n", Kind::bad},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProxyHeader header = parseProxyHeader(c.bytes);
    EXPECT_EQ(header.kind, c.kind);
    // A local header names no source but still has a length, because the connection's own bytes
    // begin after it.
    if (c.kind == Kind::local || c.kind == Kind::source) {
      EXPECT_EQ(header.length, c.length);
    }
    if (c.kind == Kind::source) {
      EXPECT_EQ(header.source.toString().toStdString(), c.source);
    }
  }
}

// Every way of cutting a whole header short is "not yet whole", never a header or a refusal, so
// a balancer's header that arrives a few bytes at a time is read the same.
TEST(ProxyHeader, EveryCutOfAWholeHeaderWaitsForMore) {
  // None of these carries bytes after the header, so each array's size is exactly the header's
  // length and a shorter piece is a true cut.
  for (const QByteArray& whole : {kTextIpv4, kTextIpv6, kTextLongest, binary(1, 0x11, kIpv4Body),
                                  binary(1, 0x21, kIpv6Body), binary(0, 0x00, {})}) {
    // Starts at the empty array and stops one byte short of the whole: the bare LOCAL header of 16
    // bytes is tried at 0 to 15.
    for (qsizetype cut = 0; cut < whole.size(); ++cut) {
      SCOPED_TRACE(whole.toHex().toStdString() + " cut at " + std::to_string(cut));
      EXPECT_EQ(parseProxyHeader(whole.left(cut)).kind, Kind::needMore);
    }
  }
}

}  // namespace
}  // namespace quorvel::cloudserver
