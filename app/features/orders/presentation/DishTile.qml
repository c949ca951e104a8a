import QtQuick
import Quorvel.Kit
import Quorvel.Orders

// One dish of the grid in its category's colour: the category pill, the name, the price, the
// "Choices" marker and the popular and favourite badges. A tap adds it; holding 900 ms toggles
// it as a favourite.
Item {
    id: tile
    required property string dishId
    required property string name
    required property real price
    required property string pill
    required property color fill
    required property color textColor
    required property color pillFill
    required property bool hasChoices
    required property bool popular
    required property bool favourite
    property string choicesLabel: ""
    signal tapped(string dishId)
    signal held(string dishId)

    Rectangle {
        id: card
        anchors.fill: parent
        radius: 16
        color: tile.fill
        border.width: 1
        border.color: tile.fill

        Column {
            x: 14
            y: 14
            width: card.width - 28
            spacing: 8
            Rectangle {
                visible: tile.pill.length > 0
                width: Math.min(pillText.implicitWidth + 16, parent.width)
                height: 24
                radius: 12
                color: tile.pillFill
                Text {
                    id: pillText
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, parent.width - 16)
                    text: tile.pill
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: tile.textColor
                }
            }
            Text {
                width: parent.width
                text: tile.name
                textFormat: Text.PlainText
                // The tile is 190 high: a name past three lines is cut.
                readonly property bool elideAllowed: true
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                font.family: AppTheme.fontFamily
                font.pixelSize: 17
                font.weight: Font.Bold
                color: tile.textColor
            }
        }
        Row {
            x: 14
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 14
            width: card.width - 28
            spacing: 8
            PriceText {
                amount: tile.price
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: tile.textColor
            }
            Text {
                visible: tile.hasChoices
                anchors.verticalCenter: parent.verticalCenter
                text: tile.choicesLabel
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                color: tile.textColor
            }
        }
        TapHandler {
            longPressThreshold: 0.9
            onTapped: tile.tapped(tile.dishId)
            onLongPressed: tile.held(tile.dishId)
        }
    }
    // Badges over the top right corner; they take no taps. Made only on the tiles that wear one.
    Row {
        anchors.right: parent.right
        anchors.rightMargin: -6
        y: -8
        spacing: 4
        Loader {
            active: tile.popular
            visible: active
            sourceComponent: Badge { icon: "flame"; tint: "#E0632F" }
        }
        Loader {
            active: tile.favourite
            visible: active
            sourceComponent: Badge { icon: "star"; tint: "#E6A817" }
        }
    }

    component Badge: Rectangle {
        id: badge
        property string icon
        property color tint
        width: 26
        height: 26
        radius: 13
        color: "white"
        border.width: 1
        border.color: AppTheme.outline
        AppIcon {
            anchors.centerIn: parent
            name: badge.icon
            size: 16
            color: badge.tint
        }
    }
}
