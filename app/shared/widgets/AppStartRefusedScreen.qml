import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit

// Shown when the app refuses to start: the reason, selectable so it can be copied. No button.
Rectangle {
    id: screen
    property string message: ""
    color: AppTheme.pageBackground

    AppScrollArea {
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, panel.height + 48)
        Rectangle {
            id: panel
            width: Math.min(560, screen.width - 48)
            height: column.implicitHeight + 48
            anchors.centerIn: parent
            radius: 20
            color: AppTheme.surface
            border.width: 1
            border.color: AppTheme.outline
            Column {
                id: column
                anchors.centerIn: parent
                width: parent.width - 48
                spacing: 14
                AppPanelIcon { anchors.horizontalCenter: parent.horizontalCenter }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: KitTexts.cantStart
                    color: AppTheme.ink
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 15
                    font.weight: Font.Bold
                }
                TextEdit {
                    width: parent.width
                    readOnly: true
                    selectByMouse: true
                    text: screen.message
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    horizontalAlignment: TextEdit.AlignHCenter
                    color: AppTheme.ink
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 15
                }
            }
        }
    }
}
