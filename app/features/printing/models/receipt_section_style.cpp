/*
 * Reads, writes and edits the text style of one receipt section. fromMap merges a stored map over
 * a fallback field by field, so one bad entry costs only that field. toMap writes every field
 * under the keys that fromMap reads.
 */
#include "features/printing/models/receipt_section_style.h"

#include "core/data/firestore/value.h"

#include <cmath>

namespace quorvel {

namespace {

bool boolOr(const cloud::ValueMap& map, std::string_view key, bool fallback) {
  const cloud::Value* value = map.find(key);
  return value && value->isBool() ? value->asBool() : fallback;
}

}  // namespace

// A missing value, or one that is not a map, gives the fallback whole. With a fallback of size 48,
// bold and centred, a map holding only "bold" = false gives 48, not bold, centred.
ReceiptSectionStyle ReceiptSectionStyle::fromMap(const cloud::Value* value, const ReceiptSectionStyle& fallback) {
  const cloud::ValueMap* map = value ? value->mapOrNull() : nullptr;
  if (!map) return fallback;
  ReceiptSectionStyle style = fallback;
  // A size outside the limits is ignored, not clamped to the nearest one; both limits themselves
  // are allowed.
  if (const cloud::Value* size = map->find("fontSize"); size && size->isNumber()) {
    const double number = size->asNumber();
    // NaN fails both comparisons and keeps the fallback.
    if (number >= kMinFontSize && number <= kMaxFontSize) style.fontSize = number;
  }
  style.bold = boolOr(*map, "bold", fallback.bold);
  style.italic = boolOr(*map, "italic", fallback.italic);
  style.underline = boolOr(*map, "underline", fallback.underline);
  style.invert = boolOr(*map, "invert", fallback.invert);
  if (const cloud::Value* align = map->find("align"); align && align->isText()) {
    if (auto parsed = enumByName<ReceiptAlign>(align->asText())) style.align = *parsed;
  }
  return style;
}

cloud::ValueMap ReceiptSectionStyle::toMap() const {
  return cloud::ValueMap{
      {"fontSize", cloud::Value(double(fontSize))},
      {"bold", cloud::Value(bold)},
      {"italic", cloud::Value(italic)},
      {"underline", cloud::Value(underline)},
      {"invert", cloud::Value(invert)},
      {"align", cloud::Value(enumName(align))},
  };
}

// The size is taken as given; the limits are applied only in fromMap.
ReceiptSectionStyle ReceiptSectionStyle::copyWith(const Changes& changes) const {
  ReceiptSectionStyle style = *this;
  if (changes.fontSize) style.fontSize = *changes.fontSize;
  if (changes.bold) style.bold = *changes.bold;
  if (changes.italic) style.italic = *changes.italic;
  if (changes.underline) style.underline = *changes.underline;
  if (changes.invert) style.invert = *changes.invert;
  if (changes.align) style.align = *changes.align;
  return style;
}

}  // namespace quorvel
