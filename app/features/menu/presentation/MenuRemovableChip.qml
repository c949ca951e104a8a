import QtQuick
import Quorvel.Kit
import Quorvel.Menu

// A tinted label in its colour with an optional icon-only action (normally "remove") after it.
Rectangle {
    id: chip
    property string label: ""
    property color colour: AppTheme.ink
    property AppAction action: null

    implicitWidth: row.implicitWidth + 16 + (action ? 4 : 16)
    implicitHeight: Math.max(34, row.implicitHeight + (action ? 4 + 8 : 16))
    radius: 14
    color: AppTheme.tintOf(colour)
    border.width: 1
    border.color: colour

    Row {
        id: row
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.label
            textFormat: Text.PlainText
            maximumLineCount: 1
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: AppTheme.textOnTint(chip.colour)
        }
        AppActionBar {
            visible: chip.action !== null
            anchors.verticalCenter: parent.verticalCenter
            size: AppActionBarModel.Icons
            actions: chip.action ? [chip.action] : []
        }
    }
}
