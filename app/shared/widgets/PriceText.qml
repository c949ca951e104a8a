import QtQuick
import Quorvel.Kit

// An amount in the restaurant's currency, read from the business settings.
Text {
    id: root
    property real amount: 0
    property bool showPlus: false

    text: KitRules.priceLine(currency.state, currency.symbol, amount, showPlus)
    textFormat: Text.PlainText
    elide: Text.ElideRight
    maximumLineCount: 1
    color: AppTheme.ink
    font.family: AppTheme.fontFamily
    font.pixelSize: AppTheme.bodySize

    BusinessCurrency {
        id: currency
        view: root
    }
}
