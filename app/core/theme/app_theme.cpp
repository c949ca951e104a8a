/*
 * Answers QML's theme lookups by passing each one on: fixed colours are converted from the
 * palette's ARGB constants, fonts come from the app font functions, and computed colours and the
 * scale come from the colour rules and UiScale. The class holds no state, and its properties are
 * declared CONSTANT, so these getters must return the same value for the whole run.
 */
#include "core/theme/app_theme.h"

#include "core/theme/app_fonts.h"
#include "core/theme/color_rules.h"
#include "core/theme/palette.h"
#include "core/theme/display_scale.h"

namespace quorvel {

QColor AppTheme::teal() { return QColor::fromRgba(palette::teal); }
QColor AppTheme::ink() { return QColor::fromRgba(palette::ink); }
QColor AppTheme::muted() { return QColor::fromRgba(palette::muted); }
QColor AppTheme::outline() { return QColor::fromRgba(palette::outline); }
QColor AppTheme::pageBackground() { return QColor::fromRgba(palette::pageBackground); }
QColor AppTheme::lightPanel() { return QColor::fromRgba(palette::lightPanel); }
// The palette names this colour for its value, white, while the theme names it for its use.
QColor AppTheme::surface() { return QColor::fromRgba(palette::white); }
QColor AppTheme::destructive() { return QColor::fromRgba(palette::destructive); }
QColor AppTheme::risky() { return QColor::fromRgba(palette::risky); }
QColor AppTheme::riskyBorder() { return QColor::fromRgba(palette::riskyBorder); }
// Not a plain palette entry: the colour rules give the base colour 18 % opacity, so what lies
// beneath shows through.
QColor AppTheme::dangerIconSurface() { return colors::dangerIconSurface(); }
QColor AppTheme::error() { return QColor::fromRgba(palette::error); }
QColor AppTheme::warning() { return QColor::fromRgba(palette::warning); }
QColor AppTheme::success() { return QColor::fromRgba(palette::success); }
QColor AppTheme::information() { return QColor::fromRgba(palette::information); }
QColor AppTheme::actionIcon() { return QColor::fromRgba(palette::actionIcon); }
QColor AppTheme::actionIconSurface() { return QColor::fromRgba(palette::actionIconSurface); }
QColor AppTheme::neutralBorder() { return QColor::fromRgba(palette::neutralBorder); }
QColor AppTheme::iconTileInk() { return QColor::fromRgba(palette::iconTileInk); }
QColor AppTheme::warningNoticeFill() { return QColor::fromRgba(palette::warningNoticeFill); }
QString AppTheme::fontFamily() { return textFontFamily(); }
// The namespace is needed here: unqualified, the name would find this member first and call itself
// without end.
QString AppTheme::iconFontFamily() { return quorvel::iconFontFamily(); }
QFont AppTheme::bodyFont() { return quorvel::bodyFont(); }
int AppTheme::bodySize() { return kBodyTextPixelSize; }

double AppTheme::contrastRatio(const QColor& a, const QColor& b) const { return colors::contrastRatio(a, b); }
QColor AppTheme::textOn(const QColor& color) const { return colors::textOn(color); }
QColor AppTheme::tintOf(const QColor& color) const { return colors::tintOf(color); }
QColor AppTheme::textOnTint(const QColor& color) const { return colors::textOnTint(color); }
QColor AppTheme::restingChipFill(const QColor& color) const { return colors::restingChipFill(color); }
QColor AppTheme::cardChipFill(const QColor& color) const { return colors::cardChipFill(color); }
QColor AppTheme::customRoleColor(const QString& key) const { return colors::customRoleColor(key); }
QColor AppTheme::busyFill(const QColor& color) const { return colors::busyFill(color); }
QColor AppTheme::overWhite(const QColor& color, double opacity) const { return colors::overWhite(color, opacity); }
// Width and height may be swapped, as the shorter one decides: 1920 by 1080 gives 1.2, 1280 by 800
// gives 1.0.
double AppTheme::uiScale(double width, double height) const { return UiScale::of(QSizeF(width, height)).factor; }

}  // namespace quorvel
