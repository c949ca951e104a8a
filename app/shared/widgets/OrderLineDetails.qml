import QtQuick
import Quorvel.Kit

// Under an order line: its options ("+ Large  (+£1.00)") and its note in italics.
Column {
    id: root
    property var options: []
    property string note: ""
    property real textSize: 12

    spacing: 1

    Repeater {
        model: root.options
        Text {
            required property string modelData
            width: root.width // qmllint disable unqualified
            text: modelData
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: AppTheme.fontFamily
            font.pixelSize: root.textSize // qmllint disable unqualified
            color: AppTheme.muted
        }
    }
    Text {
        visible: root.note.length > 0
        width: root.width
        text: root.note
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: AppTheme.fontFamily
        font.pixelSize: root.textSize
        font.italic: true
        color: AppTheme.muted
    }
}
