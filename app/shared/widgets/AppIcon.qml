import QtQuick
import Quorvel.Kit

// A named icon from the bundled Material icon font; "money" follows the restaurant's currency.
Text {
    id: root
    property string name: ""
    property real size: 18

    text: KitRules.iconGlyph(name, currency.symbol)
    textFormat: Text.PlainText
    font.family: AppTheme.iconFontFamily
    font.pixelSize: size
    width: size
    height: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter

    BusinessCurrency {
        id: currency
        view: root
        active: KitRules.iconFollowsCurrency(root.name)
    }
}
