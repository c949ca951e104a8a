import QtQuick
import Quorvel.Kit
import Quorvel

// One entry of the sidebar: teal when selected; the icon alone when collapsed.
Rectangle {
    id: tile
    property string icon: ""
    property string label: ""
    property bool selected: false
    property bool collapsed: false
    property bool emphasised: false
    property color accent: "transparent"
    property real scale: 1
    signal tapped()

    readonly property color contentColour: selected || accent.a === 0 ? "white" : accent

    height: 48 * scale
    radius: 10
    color: selected ? "#11817B" : (hover.hovered ? "#1E293B" : "transparent")

    HoverHandler { id: hover }
    TapHandler { onTapped: tile.tapped() }

    Row {
        anchors.verticalCenter: parent.verticalCenter
        anchors.horizontalCenter: tile.collapsed || tile.emphasised ? parent.horizontalCenter : undefined
        x: tile.collapsed || tile.emphasised ? (tile.width - width) / 2 : 14
        width: tile.collapsed ? implicitWidth : (tile.emphasised ? implicitWidth : tile.width - 28)
        spacing: 12
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: tile.icon
            size: 20 * tile.scale
            color: tile.contentColour
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: !tile.collapsed
            width: tile.emphasised ? implicitWidth : parent.width - 20 * tile.scale - 12
            text: tile.label
            elide: Text.ElideRight
            maximumLineCount: 1
            color: tile.contentColour
            font.family: AppTheme.fontFamily
            font.pixelSize: 15 * tile.scale
            font.weight: Font.DemiBold
        }
    }
}
