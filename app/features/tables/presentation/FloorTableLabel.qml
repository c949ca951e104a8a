import QtQuick
import Quorvel

// A drawn table's label: its name (bold, one line, cut with an ellipsis) over its live status,
// scaled down as needed to fit the box inside the table's top. It ignores the pointer.
Item {
    id: area
    property rect box: Qt.rect(0, 0, 1, 1)
    property string tableId: ""
    property string name: ""

    x: box.x
    y: box.y
    width: box.width
    height: box.height
    enabled: false

    Column {
        id: label
        anchors.centerIn: parent
        spacing: 2
        readonly property real fit: Math.min(1, area.height / Math.max(1, implicitHeight))
        scale: fit
        Text {
            width: Math.min(implicitWidth, area.width / label.fit)
            anchors.horizontalCenter: parent.horizontalCenter
            text: area.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            horizontalAlignment: Text.AlignHCenter
            font.family: AppTheme.fontFamily
            font.bold: true
            font.pixelSize: 16
            color: AppTheme.ink
        }
        TableLiveStatus {
            anchors.horizontalCenter: parent.horizontalCenter
            tableId: area.tableId
            centred: true
        }
    }
}
