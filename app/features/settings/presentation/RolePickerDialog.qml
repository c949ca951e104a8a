import QtQuick
import Quorvel.Kit
import Quorvel.Settings

// The roles to move a member to; a tap closes it with the role's id.
AppNoticeDialog {
    id: dialog
    property var roles: []

    frameWidth: 360
    dismissStyle: true

    Column {
        width: parent ? parent.width : 0
        spacing: 4
        Repeater {
            model: dialog.roles
            delegate: Rectangle {
                id: roleRow
                required property var modelData
                width: parent ? parent.width : 0
                height: rowTexts.implicitHeight + 20
                radius: 12
                color: tap.hovered ? AppTheme.lightPanel : "transparent"
                Column {
                    id: rowTexts
                    x: 12; y: 10
                    width: parent.width - 24 - 28
                    Text {
                        width: parent.width
                        text: roleRow.modelData.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.family: AppTheme.fontFamily; font.pixelSize: 15; font.weight: Font.DemiBold
                        color: AppTheme.ink
                    }
                    Text {
                        width: parent.width
                        text: roleRow.modelData.line
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        font.family: AppTheme.fontFamily; font.pixelSize: 12
                        color: AppTheme.muted
                    }
                }
                AppIcon {
                    visible: roleRow.modelData.current
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    name: "check"; size: 20; color: AppTheme.teal
                }
                HoverHandler { id: tap }
                TapHandler { onTapped: dialog.finish(roleRow.modelData.id) } // qmllint disable unqualified
            }
        }
    }
}
