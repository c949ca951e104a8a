import QtQuick
import Quorvel.Kit

// A section's title on one line, with an optional trailing part after it.
Item {
    id: title
    property string text: ""
    property Component trailing: null

    implicitWidth: label.implicitWidth + (tail.active ? tail.implicitWidth + 12 : 0)
    implicitHeight: Math.max(label.implicitHeight, tail.active ? tail.implicitHeight : 0)

    Text {
        id: label
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, title.width - (tail.active ? tail.width + 12 : 0))
        text: title.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.family: AppTheme.fontFamily
        font.pixelSize: 18
        font.weight: Font.Bold
        color: AppTheme.ink
    }
    Loader {
        id: tail
        active: title.trailing !== null
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: title.trailing
    }
}
