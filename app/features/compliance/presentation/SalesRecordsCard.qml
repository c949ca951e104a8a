import QtQuick
import QtQuick.Controls.Basic
import Quorvel.Kit
import Quorvel.Compliance

// The sales sheets saved to Documents, and "Export Records" of every day.
Rectangle {
    id: card
    objectName: "end-of-day-sales-records"
    required property EndOfDayModel endOfDay

    implicitHeight: column.implicitHeight + 40
    radius: 16
    color: AppTheme.surface
    border.width: 1
    border.color: AppTheme.outline

    Column {
        id: column
        x: 20
        y: 20
        width: card.width - 40
        spacing: 10

        Item {
            width: parent.width
            height: Math.max(titleText.implicitHeight, exportButton.height)
            Text {
                id: titleText
                anchors.verticalCenter: parent.verticalCenter
                text: card.endOfDay.texts.salesRecords
                color: AppTheme.ink
                font.family: AppTheme.fontFamily
                font.pixelSize: 20
                font.bold: true
            }
            ToolButton {
                id: exportButton
                objectName: "end-of-day-export-records"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                ToolTip.visible: hovered && !exportMenu.visible
                ToolTip.text: card.endOfDay.texts.salesRecordsTip
                contentItem: AppIcon { name: "download"; size: 22; color: AppTheme.ink }
                onClicked: exportMenu.open()
                AppMenu {
                    id: exportMenu
                    objectName: "end-of-day-export-menu"
                    x: exportButton.width - width
                    y: exportButton.height
                    AppMenuItem {
                        text: card.endOfDay.texts.exportRecords
                        detail: card.endOfDay.texts.allDays
                        onTriggered: card.endOfDay.exportRecords()
                    }
                }
            }
        }
        Text {
            visible: card.endOfDay.recordsState === 0
            text: card.endOfDay.texts.checkingExportFolder
            color: AppTheme.muted
            font.family: AppTheme.fontFamily
        }
        Column {
            width: parent.width
            spacing: 6
            visible: card.endOfDay.recordsState === 2
            Text {
                text: card.endOfDay.texts.exportFolderUnreadable
                color: AppTheme.ink
                font.family: AppTheme.fontFamily
            }
            AppActionBar {
                width: parent.width
                size: AppActionBarModel.Compact
                alignment: Qt.AlignLeft
                actions: [ AppAction { label: card.endOfDay.texts.tryAgain; kind: AppAction.Action; icon: "refresh"; handler: function() { card.endOfDay.retryRecords() } } ]
            }
        }
        Column {
            width: parent.width
            spacing: 8
            visible: card.endOfDay.recordsState === 1
            Row {
                width: parent.width
                spacing: 8
                AppIcon { name: "folder"; size: 18; color: AppTheme.muted }
                Text {
                    width: parent.width - 26
                    text: card.endOfDay.recordsLocation
                    textFormat: Text.PlainText
                    wrapMode: Text.WrapAnywhere
                    color: AppTheme.muted
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                }
            }
            Text {
                width: parent.width
                visible: card.endOfDay.recordsEmpty.length > 0
                text: card.endOfDay.recordsEmpty
                wrapMode: Text.Wrap
                color: AppTheme.muted
                font.family: AppTheme.fontFamily
            }
            Repeater {
                model: card.endOfDay.recordFiles
                delegate: Column {
                    id: recordFile
                    required property string name
                    required property string detail
                    width: column.width // qmllint disable unqualified
                    Text {
                        width: parent.width
                        text: recordFile.name
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        color: AppTheme.ink
                        font.family: AppTheme.fontFamily
                    }
                    Text {
                        text: recordFile.detail
                        color: AppTheme.muted
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 13
                    }
                }
            }
            Text {
                visible: card.endOfDay.recordsMore.length > 0
                text: card.endOfDay.recordsMore
                color: AppTheme.muted
                font.family: AppTheme.fontFamily
            }
        }
    }
}
