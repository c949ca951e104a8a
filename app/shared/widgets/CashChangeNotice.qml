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

    // A label and its amount at either end of the body's width.
    component AmountRow: Item {
        id: row
        property string label: ""
        property string amount: ""
        height: rowLabel.implicitHeight
        Text {
            id: rowLabel
            text: row.label
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.bodySize
            color: AppTheme.muted
        }
        Text {
            anchors.right: parent.right
            text: row.amount
            textFormat: Text.PlainText
            font: rowLabel.font
            color: AppTheme.ink
        }
    }

    // Sized by the frame's body alone: two fixed rows, not a repeater whose rows are made and
    // dropped again each time an amount changes (and read their width from a parent they no
    // longer have).
    Column {
        id: body
        width: parent ? parent.width : 0
        spacing: 10
        Rectangle {
            objectName: "cash-change-panel"
            width: body.width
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
        AmountRow {
            width: body.width
            label: "Cash received"
            amount: notice.cashReceivedText
        }
        AmountRow {
            width: body.width
            label: "Total"
            amount: notice.totalText
        }
    }
}
