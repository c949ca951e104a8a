import QtQuick
import Quorvel.Kit

// One pick among a few options: icon and label; teal when selected.
Rectangle {
    id: tile
    property string label: ""
    property string icon: ""
    property bool selected: false
    signal tapped()

    readonly property color ink: selected ? AppTheme.teal : AppTheme.ink
    implicitWidth: Math.max(120, column.implicitWidth + 24)
    implicitHeight: column.implicitHeight + 28
    radius: 16
    color: selected ? AppTheme.overWhite(AppTheme.teal, 0.08) : AppTheme.surface
    border.width: selected ? 2 : 1
    border.color: selected ? AppTheme.teal : AppTheme.neutralBorder
    Behavior on color { ColorAnimation { duration: 150 } }
    Behavior on border.color { ColorAnimation { duration: 150 } }

    TapHandler { onTapped: tile.tapped() }
    Column {
        id: column
        anchors.centerIn: parent
        width: Math.min(implicitWidth, tile.width - 24)
        spacing: 6
        AppIcon { anchors.horizontalCenter: parent.horizontalCenter; name: tile.icon; size: 24; color: tile.ink; visible: tile.icon.length > 0 }
        Text {
            width: Math.min(implicitWidth, tile.width - 24)
            anchors.horizontalCenter: parent.horizontalCenter
            text: tile.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            horizontalAlignment: Text.AlignHCenter
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            font.weight: Font.Bold
            color: tile.ink
        }
    }
}
