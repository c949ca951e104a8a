import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit

// A text link in teal, with an optional icon before it.
Button {
    id: link
    property string label: ""
    property string iconName: ""
    property var handler: null

    enabled: typeof handler === "function"
    onClicked: { const run = link.handler; run() }
    leftPadding: 8
    rightPadding: 8
    implicitHeight: 36
    font.family: AppTheme.fontFamily
    font.pixelSize: 13
    font.weight: Font.DemiBold
    contentItem: Row {
        spacing: 6
        AppIcon {
            visible: link.iconName.length > 0
            anchors.verticalCenter: parent.verticalCenter
            name: link.iconName
            size: 16
            color: AppTheme.teal
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: link.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font: link.font
            color: link.enabled ? AppTheme.teal : AppTheme.muted
        }
    }
    background: Rectangle { radius: 10; color: link.down ? AppTheme.tintOf(AppTheme.teal) : "transparent" }
}
