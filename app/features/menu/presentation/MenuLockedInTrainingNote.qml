import QtQuick
import Quorvel.Kit
import Quorvel.Menu

// "Leave training mode to edit the menu." beside an academic cap, never wider than its text.
Row {
    id: note
    property real maxWidth: -1
    readonly property color trainingPink: "#C2185B"

    spacing: 8
    AppIcon {
        anchors.verticalCenter: parent.verticalCenter
        name: "school"
        size: 18
        color: note.trainingPink
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        width: note.maxWidth > 0 ? Math.min(implicitWidth, note.maxWidth - 26) : implicitWidth
        text: MenuKit.trainingText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        font.family: AppTheme.fontFamily
        font.pixelSize: 13
        color: AppTheme.muted
    }
}
