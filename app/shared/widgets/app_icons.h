#pragma once

#include <QString>
#include <QStringList>

namespace quorvel {

// The icons screens name, each a glyph of the bundled Material icon font. "money" is the
// restaurant's money: its currency's sign where the font has one (iconGlyph with the symbol).
QStringList appIconNames();
// The glyph of a named icon; empty for a name the kit does not know. `currencySymbol` is the
// restaurant's (empty while unknown) and matters only for "money".
QString iconGlyph(const QString& name, const QString& currencySymbol = {});
// Whether the icon changes with the restaurant's currency.
bool iconFollowsCurrency(const QString& name);

}  // namespace quorvel
