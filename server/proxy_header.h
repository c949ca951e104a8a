#pragma once

// The PROXY protocol header a load balancer (HAProxy with "send-proxy" or "send-proxy-v2") puts
// before the bytes of each connection it passes on, naming the client it came from: the text
// form ("PROXY TCP4 <source> <destination> <ports>\r\n") and the binary one (a 16-byte prefix
// giving the length of what follows). Read from the bytes a connection has sent so far.

#include <QByteArrayView>
#include <QHostAddress>

namespace quorvel::cloudserver {

struct ProxyHeader {
  enum class Kind {
    needMore,  // the bytes begin a header that is not whole yet
    bad,       // not a header, a malformed one, or one over the size limit
    local,     // the balancer's own connection (a health check), or one that names no TCP client:
               // the connection keeps the balancer's address
    source,    // a client's connection, from `source`
  };
  Kind kind = Kind::needMore;
  // Bytes the header takes, when it is whole; the connection's own bytes follow it.
  qsizetype length = 0;
  QHostAddress source;
};

// The text form's longest line, CRLF included.
constexpr qsizetype kMaxProxyTextHeader = 107;
// Addresses and extensions a binary header may carry after its prefix: room for every address
// family and the balancer's usual extensions.
constexpr qsizetype kMaxProxyBinaryBody = 512;
// No whole header is longer, in either form.
constexpr qsizetype kMaxProxyHeader = 16 + kMaxProxyBinaryBody;

ProxyHeader parseProxyHeader(QByteArrayView bytes);

}  // namespace quorvel::cloudserver
