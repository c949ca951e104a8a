import QtQuick
import Quorvel.Kit

// An answer's own price beside the dish's default price, both signed, in the restaurant's currency.
Text {
    id: root
    property real ownPrice: 0
    property real defaultPrice: 0

    text: KitRules.ownPriceLine(currency.state, currency.symbol, ownPrice, defaultPrice)
    textFormat: Text.PlainText
    elide: Text.ElideRight
    maximumLineCount: 1
    color: AppTheme.ink
    font.family: AppTheme.fontFamily
    font.pixelSize: AppTheme.bodySize
    font.weight: Font.DemiBold

    BusinessCurrency {
        id: currency
        view: root
    }
}
