import QtQuick
import Quorvel.Kit
import Quorvel.Compliance

// The records of a business day that could not be read, with what can be done about each.
AppNoticeDialog {
    id: dialog
    property string dayId: ""
    title: records.texts.damagedRecordsTitle
    buttonLabel: records.texts.close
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
                id: recordRow
                required title
                required actionLabel
                required property string detail
                required property int index
                width: parent.width
                icon: "warning"
                color: AppTheme.warning
                subtitle: detail
                action: actionLabel.length > 0 ? function() { records.act(recordRow.index) } : null
            }
        }
    }
}
