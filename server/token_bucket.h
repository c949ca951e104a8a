#pragma once

// An allowance that refills with time: `most` to spend at once, earning `perSecond` more up to
// `most` again. What a client may do past its steady share (handshakes, pings) is spent from one.

#include <QtGlobal>

#include <algorithm>

namespace quorvel::cloudserver {

class TokenBucket {
 public:
  TokenBucket(double most, double perSecond) : most_(most), perSecond_(perSecond), spare_(most) {}

  // Spends `count` at `nowMs` (any steady clock in milliseconds) when that much is left; false,
  // spending nothing, when not.
  bool take(qint64 nowMs, double count = 1) {
    if (earnedAtMs_ >= 0) spare_ = std::min(most_, spare_ + double(nowMs - earnedAtMs_) * perSecond_ / 1000.0);
    earnedAtMs_ = nowMs;
    if (spare_ < count) return false;
    spare_ -= count;
    return true;
  }

 private:
  double most_;
  double perSecond_;
  double spare_;
  qint64 earnedAtMs_ = -1;
};

}  // namespace quorvel::cloudserver
