import QtQuick
import QtQuick.Controls.Basic
import Quorvel

// The header's bell: its colour is the worst alert's, its badge the count.
ToolButton {
    id: bell
    property AppShellModel shell: null
    signal opened()

    objectName: "alertsBell"
    implicitWidth: 44
    implicitHeight: 44
    ToolTip.visible: hovered
    ToolTip.text: shell ? shell.bellTooltip : ""
    background: Item {}
    contentItem: Item {
        AppIcon {
            anchors.centerIn: parent
            name: bell.shell ? bell.shell.bellIcon : "bell"
            size: 20
            color: bell.shell ? bell.shell.bellColour : AppTheme.muted
        }
        Rectangle {
            visible: bell.shell !== null && bell.shell.bellBadge > 0
            x: parent.width / 2 + 2
            y: 4
            width: Math.max(18, badgeText.implicitWidth + 8)
            height: 18
            radius: 9
            color: bell.shell ? bell.shell.bellColour : "transparent"
            Text {
                id: badgeText
                anchors.centerIn: parent
                text: bell.shell ? String(bell.shell.bellBadge) : ""
                color: "white"
                font.family: AppTheme.fontFamily
                font.pixelSize: 11
                font.bold: true
            }
        }
    }
    onClicked: bell.opened()
}
