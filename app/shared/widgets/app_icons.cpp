/*
 * Turns an icon name into a one-character string to be drawn with the icon font. A lookup scans
 * one constant table from the top, and a name missing from it gives an empty string. The name
 * "money" takes a detour first: the currency symbol is mapped to a sign glyph, and the table's own
 * entry serves as the fallback when there is none. No state is kept, so the same name and symbol
 * give the same glyph on every call.
 */
#include "shared/widgets/app_icons.h"

#include <utility>

namespace quorvel {
namespace {

// Kit name -> Material icon codepoint. Outlined variants where the toolkit's look asks for an
// outline (the toasts' status icons, the alert panel's).
constexpr std::pair<const char*, char16_t> kIcons[] = {
    {"error", 0xe001},           {"check", 0xe92d},          {"check_circle", 0xe86c},   {"info", 0xe88f},
    {"warning", 0xf083},         {"refresh", 0xe5d5},        {"cloud_off", 0xe2c1},      {"storage", 0xe623},
    {"sync_problem", 0xe629},    {"wifi", 0xe63e},           {"wifi_off", 0xe648},       {"sparkle", 0xe65f},
    {"logout", 0xe9ba},          {"delete", 0xe92e},         {"hourglass", 0xe88b},      {"storefront", 0xea12},
    {"add", 0xe145},             {"remove", 0xe15b},         {"mail", 0xe0e1},           {"edit", 0xe3c9},
    {"print", 0xe8ad},           {"close", 0xe5cd},          {"lock", 0xe899},           {"key", 0xe0da},
    {"receipt", 0xef6e},         {"table", 0xeac6},          {"cash", 0xef63},           {"money", 0xef63},
    {"card", 0xe870},            {"person", 0xe7ff},         {"group_add", 0xe7f0},      {"bag", 0xf1cc},
    {"chart", 0xe26b},           {"time", 0xe8b5},           {"sun", 0xe430},            {"update", 0xe62a},
    {"download", 0xf090},        {"dashboard", 0xe871},      {"history", 0xe889},        {"menu", 0xe561},
    {"settings", 0xe8b8},        {"event_available", 0xe614}, {"save", 0xe161},          {"bell", 0xe7f5},
    {"bell_active", 0xe7f7},     {"restaurant", 0xe56c},     {"globe", 0xe80b},          {"place", 0xe55f},
    {"visibility", 0xe8f4},      {"visibility_off", 0xe8f5}, {"checklist", 0xe6b1},      {"qr_code", 0xef6b},
    {"chevron_right", 0xe5cc},   {"chevron_left", 0xe5cb},   {"phone", 0xe0cd},          {"calendar", 0xe935},
    {"arrow_back", 0xe5c4},      {"document", 0xe873},       {"undo", 0xe166},           {"battery", 0xe1a4},
    {"battery_low", 0xebe0},     {"battery_alert", 0xe19c},  {"battery_charging", 0xe1a3},
    {"battery_6_bar", 0xebd2},   {"battery_5_bar", 0xebd4},  {"battery_4_bar", 0xebe2},  {"battery_3_bar", 0xebdd},
    {"battery_1_bar", 0xebd9},   {"school", 0xe80c},         {"navigation_menu", 0xe5d2},
    {"check_box", 0xe834},       {"check_box_blank", 0xe835}, {"folder", 0xe2c7},        {"folder_off", 0xeb83},
    {"shield", 0xe9e0},          {"arrow_up", 0xe5d8},       {"arrow_down", 0xe5db},     {"block", 0xe14b},
    {"note_add", 0xe89c},
    {"gavel", 0xe90e},           {"privacy_tip", 0xf0dc},    {"cookie", 0xeaac},         {"handshake", 0xebcb},
    {"code", 0xe86f},            {"mark_email_unread", 0xf18a}, {"person_off", 0xe510},
    {"content_copy", 0xe14d},    {"person_add", 0xe7fe},     {"badge", 0xea67},          {"percent", 0xeb58},
    {"more_vert", 0xe5d4},       {"manage_accounts", 0xf02e}, {"arrow_drop_down", 0xe5c5}, {"business", 0xe0af},
    {"move", 0xe89f},            {"rotate", 0xe41a},         {"move_down", 0xeb61},      {"drag_handle", 0xe945},
    {"shape_round", 0xe40c},     {"shape_square", 0xe3c6},   {"shape_long", 0xe3c3},
    {"usb", 0xe1e0},             {"computer", 0xe30a},       {"print_disabled", 0xe9cf}, {"restart", 0xf053},
    {"align_left", 0xe236},      {"align_center", 0xe234},   {"align_right", 0xe237},    {"expand_more", 0xe5cf},
    {"expand_less", 0xe5ce},     {"help", 0xe8fd},
    {"star", 0xe838},            {"flame", 0xe80e},          {"search", 0xe8b6},
    {"radio_checked", 0xe837},   {"radio_unchecked", 0xe836},
    {"restore", 0xe8b3},         {"delete_sweep", 0xe16c},   {"upload", 0xe2c6},         {"sell", 0xe54e},
    {"looks_one", 0xe400},       {"select_all", 0xe162},     {"format_list_numbered", 0xe242},
    {"remove_circle", 0xe15d},
    {"photo_camera", 0xe412},    {"image", 0xe3f4},          {"folder_open", 0xe2c8},
};

// Currency sign -> its Material glyph. Dollars of every country share the one dollar sign.
char16_t currencyGlyph(const QString& symbol) {
  // A symbol of nothing but spaces trims to empty and gives 0, the value that stands for "no sign
  // glyph".
  const QString sign = symbol.trimmed();
  if (sign.isEmpty()) return 0;
  if (sign.endsWith(QLatin1Char('$'))) return 0xe227;  // "$", "A$", "CA$"
  // Taking the last character needs the non-empty check above. Only that character counts, so a
  // prefixed "CN¥" gets the same glyph as "¥", while "kr" ends in "r" and falls to the default 0.
  const QChar last = sign.back();
  switch (last.unicode()) {
    case 0x00a3: return 0xeaf1;  // £
    case 0x20ac: return 0xea15;  // €
    case 0x00a5: return 0xeafb;  // ¥
    case 0x20b9: return 0xeaf7;  // ₹
    case 0x20ba: return 0xeaef;  // ₺
    case 0x20bd: return 0xeaec;  // ₽
    default: return 0;
  }
}

}  // namespace

// Names come in table order, and two names sharing a glyph, such as "cash" and "money", are both
// listed.
QStringList appIconNames() {
  QStringList names;
  for (const auto& [name, glyph] : kIcons) names.append(QString::fromLatin1(name));
  return names;
}

// "cash" has the same table glyph as "money" but stays fixed whatever the currency.
bool iconFollowsCurrency(const QString& name) { return name == QLatin1String("money"); }

QString iconGlyph(const QString& name, const QString& currencySymbol) {
  if (iconFollowsCurrency(name)) {
    // A zero glyph makes the condition false and control falls through to the table. So "money"
    // with "€" gives 0xea15, while "money" with "kr" or an empty symbol ends at the table's
    // 0xef63.
    if (const char16_t glyph = currencyGlyph(currencySymbol)) return QString(QChar(glyph));
  }
  // The comparison is exact and case-sensitive, so "Check" does not find "check". The first match
  // wins, so a name entered twice would use its earlier glyph.
  for (const auto& [known, glyph] : kIcons) {
    if (name == QLatin1String(known)) return QString(QChar(glyph));
  }
  return QString();
}

}  // namespace quorvel
