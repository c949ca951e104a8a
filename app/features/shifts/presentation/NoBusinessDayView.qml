import QtQuick
import Quorvel.Kit
import Quorvel.Shifts

// Inside Cash Out and End of Day while no day is open.
Rectangle {
    id: panel
    implicitWidth: 480
    implicitHeight: column.implicitHeight + 40
    radius: 16
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.outline

    CashInPlace {
        id: place
        view: panel
        place: CashInPlace.Panel
    }
    Column {
        id: column
        x: 20
        y: 20
        width: panel.width - 40
        spacing: 10
        Text {
            width: parent.width
            text: place.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppTheme.ink
            font.family: AppTheme.fontFamily
            font.pixelSize: 17
            font.weight: Font.Bold
        }
        Text {
            width: parent.width
            text: place.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppTheme.muted
            font.family: AppTheme.fontFamily
            font.pixelSize: 15
        }
        AppActionBar {
            width: parent.width
            alignment: Qt.AlignLeft
            actions: [
                AppAction {
                    label: place.actionLabel
                    kind: AppAction.Main
                    icon: place.actionIcon
                    busy: place.busy
                    handler: place.actionEnabled ? function() { place.press() } : null
                }
            ]
        }
    }
}
