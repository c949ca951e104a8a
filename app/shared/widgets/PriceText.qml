import QtQuick
import Quorvel

// An amount in the restaurant's currency; `currency` is the business settings' symbol.
Text {
    property real amount: 0
    property bool showPlus: false
    property AsyncFact currency: null

    text: currency ? KitRules.priceLine(currency.state, String(currency.value), amount, showPlus) : ""
    textFormat: Text.PlainText
    elide: Text.ElideRight
    maximumLineCount: 1
    color: AppTheme.ink
    font.family: AppTheme.fontFamily
}
