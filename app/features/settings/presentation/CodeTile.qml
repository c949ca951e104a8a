import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Settings

// One code to hand over, with a copy button.
Rectangle {
    id: tile
    property string label: ""
    property string line: ""
    property string code: ""
    property string copyLabel: ""

    implicitHeight: column.implicitHeight + 24
    radius: 14
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.outline

    ClipboardCopier { id: copier }

    Column {
        id: column
        x: 14; y: 12
        width: tile.width - 28 - copyButton.width
        spacing: 2
        Text {
            text: tile.label.toUpperCase()
            font.family: AppTheme.fontFamily; font.pixelSize: 11; font.weight: Font.Bold; font.letterSpacing: 1
            color: AppTheme.muted
        }
        Text {
            width: parent.width
            text: tile.line
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: AppTheme.fontFamily; font.pixelSize: 12
            color: AppTheme.muted
        }
        Text {
            objectName: tile.objectName.length > 0 ? tile.objectName + "Value" : ""
            width: parent.width
            text: tile.code
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: AppTheme.fontFamily; font.pixelSize: 24; font.weight: Font.Bold; font.letterSpacing: 2
            color: AppTheme.teal
        }
    }
    ToolButton {
        id: copyButton
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        ToolTip.visible: hovered
        ToolTip.text: tile.copyLabel
        contentItem: AppIcon { name: "content_copy"; size: 20; color: AppTheme.ink }
        onClicked: copier.copyLabelled(tile.code, tile.label)
    }
}
