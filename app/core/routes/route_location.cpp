#include "core/routes/route_location.h"

#include <QUrl>
#include <QUrlQuery>

namespace quorvel {

RouteLocation RouteLocation::parse(const QString& text) {
  RouteLocation location;
  const qsizetype mark = text.indexOf(QLatin1Char('?'));
  const QString path = mark < 0 ? text : text.left(mark);
  location.path = path.isEmpty() ? QStringLiteral("/") : QUrl::fromPercentEncoding(path.toUtf8());
  if (mark >= 0) {
    const QUrlQuery query(text.mid(mark + 1));
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) location.query.append({key, value});
  }
  return location;
}

QString RouteLocation::queryValue(const QString& key) const {
  for (const auto& [k, v] : query) {
    if (k == key) return v;
  }
  return {};
}

bool RouteLocation::hasQuery(const QString& key) const {
  for (const auto& item : query) {
    if (item.first == key) return true;
  }
  return false;
}

QString RouteLocation::text() const {
  if (query.isEmpty()) return path;
  QUrlQuery encoded;
  for (const auto& [k, v] : query) encoded.addQueryItem(k, v);
  return path + QLatin1Char('?') + encoded.toString(QUrl::FullyEncoded);
}

}  // namespace quorvel
