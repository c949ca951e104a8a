import QtQuick
import Quorvel

// An answer's own price beside the dish's default price, both signed.
Text {
    property real ownPrice: 0
    property real defaultPrice: 0
    property AsyncFact currency: null

    text: currency ? KitRules.ownPriceLine(currency.state, String(currency.value), ownPrice, defaultPrice) : ""
    textFormat: Text.PlainText
    elide: Text.ElideRight
    maximumLineCount: 1
    color: AppTheme.ink
    font.family: AppTheme.fontFamily
    font.weight: Font.DemiBold
}
