/*
 * Turns a takeout answer into a QVariantMap and reads it back. The two methods agree only through
 * their key names and value types, so a change to one needs the same change in the other. Enums
 * travel as their int values, and an optional without a value keeps its key with an invalid
 * QVariant.
 */
#include "core/sales_domain/takeout_result.h"

#include <QVariant>

namespace quorvel {

QVariantMap TakeoutResult::toVariantMap() const {
  auto text = [](const std::optional<std::string>& value) {
    return value ? QVariant(QString::fromStdString(*value)) : QVariant();
  };
  // The counts are converted to qint64 because std::int64_t is long on some platforms, a type
  // QVariant has no constructor of its own for.
  return {{QStringLiteral("takeoutType"), int(takeoutType)},
          {QStringLiteral("customerName"), QString::fromStdString(customerName)},
          {QStringLiteral("customerPhone"), text(customerPhone)},
          {QStringLiteral("deliveryAddress"), text(deliveryAddress)},
          {QStringLiteral("placeId"), text(placeId)},
          {QStringLiteral("discountPercent"), discountPercent},
          {QStringLiteral("deliveryFee"), deliveryFee},
          {QStringLiteral("bagCount"), qint64(bagCount)},
          {QStringLiteral("paymentMethod"), int(paymentMethod)},
          {QStringLiteral("cashReceivedPence"), cashReceivedPence ? QVariant(qint64(*cashReceivedPence)) : QVariant()}};
}

TakeoutResult TakeoutResult::fromVariantMap(const QVariantMap& map) {
  auto text = [&map](const char* key) -> std::optional<std::string> {
    const QVariant value = map.value(QString::fromLatin1(key));
    // A missing key also gives an invalid QVariant, so both cases read as none.
    if (!value.isValid() || value.isNull()) return std::nullopt;
    return value.toString().toStdString();
  };
  TakeoutResult result;
  result.takeoutType = TakeoutType(map.value(QStringLiteral("takeoutType")).toInt());
  result.customerName = map.value(QStringLiteral("customerName")).toString().toStdString();
  result.customerPhone = text("customerPhone");
  result.deliveryAddress = text("deliveryAddress");
  result.placeId = text("placeId");
  result.discountPercent = map.value(QStringLiteral("discountPercent")).toDouble();
  result.deliveryFee = map.value(QStringLiteral("deliveryFee")).toDouble();
  result.bagCount = map.value(QStringLiteral("bagCount")).toLongLong();
  result.paymentMethod = PaymentMethod(map.value(QStringLiteral("paymentMethod")).toInt());
  const QVariant cash = map.value(QStringLiteral("cashReceivedPence"));
  // Tested before converting, because toLongLong would turn a missing amount into 0 pence, which
  // differs from none.
  if (cash.isValid() && !cash.isNull()) result.cashReceivedPence = cash.toLongLong();
  return result;
}

}  // namespace quorvel
