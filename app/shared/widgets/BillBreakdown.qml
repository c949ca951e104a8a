import QtQuick
import Quorvel.Kit

// The bill's rows as the caller's view model gives them (a breakdown list: label, amount,
// total): grey rows, the total in bold.
Column {
    id: root
    property RowListModel rows: null
    property real textSize: 0

    spacing: 4

    Repeater {
        model: root.rows
        Item {
            id: billRow
            required property string label
            required property string amount
            required property bool total
            width: root.width // qmllint disable unqualified
            height: Math.max(labelText.implicitHeight, amountText.implicitHeight)
            Text {
                id: labelText
                anchors.left: parent.left
                anchors.right: amountText.left
                anchors.rightMargin: 12
                text: billRow.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: AppTheme.fontFamily
                font.pixelSize: root.textSize > 0 ? root.textSize : AppTheme.bodySize // qmllint disable unqualified
                font.bold: billRow.total
                color: billRow.total ? AppTheme.ink : AppTheme.muted
            }
            Text {
                id: amountText
                anchors.right: parent.right
                text: billRow.amount
                textFormat: Text.PlainText
                font: labelText.font
                color: labelText.color
            }
        }
    }
}
