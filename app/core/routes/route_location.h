#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace quorvel {

// A location of the router: its path and its query parameters, as written.
struct RouteLocation {
  QString path;
  QList<QPair<QString, QString>> query;

  // "/tables?tableId=t1&action=pay"; percent-encoding is decoded. An empty text is "/".
  static RouteLocation parse(const QString& text);
  // The first value of a query parameter, or an empty text.
  QString queryValue(const QString& key) const;
  bool hasQuery(const QString& key) const;
  QString text() const;

  bool operator==(const RouteLocation&) const = default;
};

}  // namespace quorvel
