import QtQuick
import Quorvel.Kit

// The change to give after a cash payment, with what was received and the total.
AppNoticeDialog {
    id: notice
    property string changeText: ""
    property string cashReceivedText: ""
    property string totalText: ""

    frameWidth: 420
    buttonLabel: "Done"

    Column {
        width: parent ? parent.width : 0
        spacing: 10
        Rectangle {
            objectName: "cash-change-panel"
            width: parent.width
            height: panel.implicitHeight + 32
            radius: 16
            color: AppTheme.overWhite(AppTheme.teal, 0.10)
            border.color: AppTheme.teal
            Column {
                id: panel
                anchors.centerIn: parent
                spacing: 4
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: KitTexts.changeToGive
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: AppTheme.teal
                }
                Text {
                    objectName: "changeAmount"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: notice.changeText
                    textFormat: Text.PlainText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 36
                    font.bold: true
                    color: AppTheme.ink
                }
            }
        }
        Repeater {
            model: [["Cash received", notice.cashReceivedText], ["Total", notice.totalText]]
            Item {
                id: totalRow
                required property var modelData
                width: parent.width
                height: rowLabel.implicitHeight
                Text {
                    id: rowLabel
                    text: totalRow.modelData[0]
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.bodySize
                    color: AppTheme.muted
                }
                Text {
                    anchors.right: parent.right
                    text: totalRow.modelData[1]
                    textFormat: Text.PlainText
                    font: rowLabel.font
                    color: AppTheme.ink
                }
            }
        }
    }
}
