import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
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
    // A type of its own: ids inside a control's deferred content would force it to be built at once.
    contentItem: BellFace { shell: bell.shell }
    onClicked: bell.opened()

    component BellFace: Item {
        id: face
        property AppShellModel shell: null
        AppIcon {
            anchors.centerIn: parent
            name: face.shell ? face.shell.bellIcon : "bell"
            size: 20
            color: face.shell ? face.shell.bellColour : AppTheme.muted
        }
        Rectangle {
            visible: face.shell !== null && face.shell.bellBadge > 0
            x: parent.width / 2 + 2
            y: 4
            width: Math.max(18, badgeText.implicitWidth + 8)
            height: 18
            radius: 9
            color: face.shell ? face.shell.bellColour : "transparent"
            Text {
                id: badgeText
                anchors.centerIn: parent
                text: face.shell ? String(face.shell.bellBadge) : ""
                color: "white"
                font.family: AppTheme.fontFamily
                font.pixelSize: 11
                font.bold: true
            }
        }
    }
}
