/*
 * Cuts an id to its tail, counting UTF-16 units after decoding UTF-8.
 */
#include "core/sales_domain/short_order_id.h"

namespace quorvel {

QString shortOrderId(const std::string& id) {
  const QString text = QString::fromStdString(id);
  return text.size() <= 14 ? text : text.right(14);
}

}  // namespace quorvel
