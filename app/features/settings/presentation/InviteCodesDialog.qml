import QtQuick
import Quorvel.Kit
import Quorvel.Settings

// Both codes a new member needs: the restaurant's join code and their own invite code.
AppNoticeDialog {
    id: dialog
    property string businessLabel: ""
    property string businessLine: ""
    property string joinCode: ""
    property string inviteLabel: ""
    property string inviteLine: ""
    property string inviteCode: ""
    property string signInLine: ""
    property string copyLabel: ""

    frameWidth: 480
    icon: "check_circle"
    iconColor: "#15803D"

    Column {
        width: parent ? parent.width : 0
        spacing: 12
        CodeTile { objectName: "joinCodeTile"; width: parent.width; label: dialog.businessLabel; line: dialog.businessLine; code: dialog.joinCode; copyLabel: dialog.copyLabel }
        CodeTile { objectName: "inviteCodeTile"; width: parent.width; label: dialog.inviteLabel; line: dialog.inviteLine; code: dialog.inviteCode; copyLabel: dialog.copyLabel }
        Rectangle {
            width: parent.width
            height: info.implicitHeight + 20
            radius: 12
            color: AppTheme.lightPanel
            Row {
                x: 12; y: 10
                spacing: 8
                AppIcon { name: "info"; size: 18; color: AppTheme.muted }
                Text {
                    id: info
                    width: dialog.width - 48 - 12 - 26 - 24
                    text: dialog.signInLine
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: AppTheme.fontFamily; font.pixelSize: 13
                    color: AppTheme.ink
                }
            }
        }
    }
}
