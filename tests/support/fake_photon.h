#pragma once

// A geocoder on 127.0.0.1 speaking Photon's search API (GET /api?q=...&limit=N, answered with a
// GeoJSON FeatureCollection), for tests. Its answers are canned by the search text:
//   "10 downing"  a house with its number, street, postcode, city and country
//   "high street" a street without a house number, and a house on it
//   "the ritz"    a named building (a premise) with no street
//   "北京"        non-Latin names
//   "nowhere"     no features
//   "broken"      a body that is not JSON
//   "fail"        HTTP 500
//   "hang"        no answer at all
// Anything else: no features. Each request's search text is kept.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTcpServer>

namespace quorvel::testing {

class FakePhoton {
 public:
  FakePhoton();
  QString searchAddress() const;  // "http://127.0.0.1:<port>/api"
  const QStringList& searches() const { return searches_; }

 private:
  QTcpServer server_;
  QStringList searches_;
};

}  // namespace quorvel::testing
