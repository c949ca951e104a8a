#pragma once

// What one quorvel-cloud instance allows each connection and each address, so that no client,
// slow, silent or hostile, can stop it serving the others. Set in the configuration's "limits"
// (server_config.h); every one has a default.

#include <chrono>
#include <cstddef>

namespace quorvel::cloudserver {

struct ServerLimits {
  // Open connections at once; 0: as many as the open-file limit leaves room for. Over it a new
  // connection is closed at once.
  int maxConnections = 0;
  // Connections from one address still in their TLS handshake or request head at once. Past it
  // a new one is let in only while the address has handshakes to spend: it earns this many a
  // second, up to maxUnprovenPerAddress saved, so a restaurant's tills redialling together get in
  // at once and a stranger gains no more than a steady trickle. Without one to spend it is closed.
  int maxHandshakesPerAddress = 16;
  // Connections from one address that have not proven an account (in their handshake, a plain
  // HTTP request such as a reset form, or a WebSocket not signed in yet); more are closed at once.
  int maxUnprovenPerAddress = 256;
  // Such connections from every address together; 0: a quarter of the connection cap. The rest
  // of the cap is kept for devices that have signed in.
  int maxUnproven = 0;
  // How long a connection may take over its TLS handshake and its request head.
  std::chrono::milliseconds handshakeTimeout{10'000};
  // How long a connection may stay without proving an account (an ID token, a sign-in).
  std::chrono::milliseconds signInTimeout{120'000};
  // Bytes waiting to go to one device; a connection over it is closed (the device dials again
  // and listens again).
  std::size_t maxQueuedBytes = 64 * 1024 * 1024;
  // Bytes waiting to go to one device over which its requests are no longer read (TCP holds its
  // sending back) until what waits is down to half: a device that asks without reading the
  // answers costs neither memory nor time. At most maxQueuedBytes.
  std::size_t pauseReadingAtBytes = 256 * 1024;
  // Listeners one connection may hold at once.
  std::size_t maxListeners = 1000;
  // Threads hashing passwords, and hashes waiting for them; more are refused for the moment.
  int hashWorkers = 2;
  int maxWaitingHashes = 64;
  // Accounts one address may create in an hour.
  int accountsPerAddressPerHour = 20;
};

// Files kept open beside the connections (the database links, logs, the listening port).
constexpr int kReservedFiles = 128;

// The connection cap in force: the configured one, within what the open-file limit allows.
int connectionCap(const ServerLimits& limits);
// How many connections may be open at once without having proven an account.
int unprovenCap(const ServerLimits& limits);

}  // namespace quorvel::cloudserver
