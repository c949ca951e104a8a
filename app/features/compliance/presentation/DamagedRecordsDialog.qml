import QtQuick
import Quorvel

// The records of a business day that could not be read, with what can be done about each.
AppNoticeDialog {
    id: dialog
    property string dayId: ""
    title: "Records that could not be read"
    buttonLabel: "Close"
    dismissStyle: true
    frameWidth: 420

    DamagedRecordsModel {
        id: records
        view: dialog.contentItem
        dayId: dialog.dayId
    }

    Column {
        width: parent ? parent.width : 0
        spacing: 4
        Text {
            width: parent.width
            visible: records.stateText.length > 0
            text: records.stateText
            wrapMode: Text.Wrap
            color: AppTheme.muted
            font.family: AppTheme.fontFamily
        }
        Repeater {
            model: records.rows
            delegate: StatusRow {
                required property var modelData
                required property int index
                width: parent.width
                icon: "warning"
                color: AppTheme.warning
                title: modelData.title
                subtitle: modelData.detail
                actionLabel: modelData.actionLabel
                action: modelData.actionLabel.length > 0 ? function() { records.act(index) } : null
            }
        }
    }
}
