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

// Each part encoded on its own, so a '?', '&', '=' or '%' inside a path, key or value reads back
// as that character and not as a delimiter or an escape.
QString RouteLocation::text() const {
  QString written = QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
  QChar separator = QLatin1Char('?');
  for (const auto& [k, v] : query) {
    written += separator + QString::fromLatin1(QUrl::toPercentEncoding(k)) + QLatin1Char('=') +
               QString::fromLatin1(QUrl::toPercentEncoding(v));
    separator = QLatin1Char('&');
  }
  return written;
}

}  // namespace quorvel
