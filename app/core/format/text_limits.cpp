/*
 * Measures typed text in UTF-16 code units and words the refusal; the UTF-8 overload converts and
 * hands over to the QString one.
 */
#include "core/format/text_limits.h"

namespace quorvel {

int textLength(std::string_view text) {
  return int(QString::fromUtf8(text.data(), qsizetype(text.size())).size());
}

QString textLimitMessage(TextLimit limit) {
  return QString::fromLatin1(limit.what) + QStringLiteral(" can be at most ") + QString::number(limit.characters) +
         QStringLiteral(" characters.");
}

std::optional<QString> textTooLong(const QString& text, TextLimit limit) {
  // White space at the ends does not count, and a text exactly at the limit passes.
  if (text.trimmed().size() <= limit.characters) return std::nullopt;
  return textLimitMessage(limit);
}

std::optional<QString> textTooLong(std::string_view text, TextLimit limit) {
  return textTooLong(QString::fromUtf8(text.data(), qsizetype(text.size())), limit);
}

}  // namespace quorvel
