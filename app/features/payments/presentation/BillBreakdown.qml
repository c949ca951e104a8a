import QtQuick
import Quorvel

// The bill's rows as the caller's view model gives them ({label, amount, total}): grey rows,
// the total in bold.
Column {
    id: root
    property var rows: []
    property real textSize: 0

    spacing: 4

    Repeater {
        model: root.rows
        Item {
            id: billRow
            required property var modelData
            width: root.width // qmllint disable unqualified
            height: Math.max(label.implicitHeight, amount.implicitHeight)
            Text {
                id: label
                anchors.left: parent.left
                anchors.right: amount.left
                anchors.rightMargin: 12
                text: billRow.modelData.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: AppTheme.fontFamily
                font.pixelSize: root.textSize > 0 ? root.textSize : AppTheme.bodySize // qmllint disable unqualified
                font.bold: billRow.modelData.total
                color: billRow.modelData.total ? AppTheme.ink : AppTheme.muted
            }
            Text {
                id: amount
                anchors.right: parent.right
                text: billRow.modelData.amount
                textFormat: Text.PlainText
                font: label.font
                color: label.color
            }
        }
    }
}
