import QtQuick
import QtQuick.Controls.Basic
import Quorvel

// An entry of AppMenu: its text and, when given, a grey line under it; at the touch height,
// tinted teal while highlighted.
MenuItem {
    id: entry
    property string detail: ""

    implicitHeight: Math.max(48, contentItem.implicitHeight + 16)
    leftPadding: 14
    rightPadding: 14
    font.family: AppTheme.fontFamily
    font.pixelSize: 15

    contentItem: Item {
        implicitWidth: lines.implicitWidth
        implicitHeight: lines.implicitHeight
        Column {
            id: lines
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                text: entry.text
                textFormat: Text.PlainText
                font: entry.font
                color: entry.enabled ? AppTheme.ink : AppTheme.muted
            }
            Text {
                visible: entry.detail.length > 0
                text: entry.detail
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                color: AppTheme.muted
            }
        }
    }
    background: Rectangle {
        radius: 10
        color: entry.highlighted ? AppTheme.tintOf(AppTheme.teal) : "transparent"
    }
}
