import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit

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

    // A type of its own: ids inside a control's deferred content would force it to be built at once.
    contentItem: EntryLines { text: entry.text; detail: entry.detail; font: entry.font; enabled: entry.enabled }
    background: Rectangle {
        radius: 10
        color: entry.highlighted ? AppTheme.tintOf(AppTheme.teal) : "transparent"
    }

    component EntryLines: Item {
        id: face
        property string text
        property string detail
        property font font

        implicitWidth: lines.implicitWidth
        implicitHeight: lines.implicitHeight
        Column {
            id: lines
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                text: face.text
                textFormat: Text.PlainText
                font: face.font
                color: face.enabled ? AppTheme.ink : AppTheme.muted
            }
            Text {
                visible: face.detail.length > 0
                text: face.detail
                textFormat: Text.PlainText
                font.family: AppTheme.fontFamily
                font.pixelSize: 12
                color: AppTheme.muted
            }
        }
    }
}
