import QtQuick
import Quorvel

// A room chip: teal when selected, the open-bill mark, and a drag handle while editing.
Rectangle {
    id: chip
    property string label: ""
    property bool selected: false
    property bool openBill: false
    property string openBillText: ""
    property bool draggableMark: false
    signal tapped()

    implicitWidth: Math.min(row.implicitWidth + 32, 320)
    implicitHeight: 48
    radius: 14
    color: selected ? AppTheme.teal : "white"
    border.width: selected ? 0 : 1
    border.color: AppTheme.outline

    TapHandler { onTapped: chip.tapped() }
    Row {
        id: row
        anchors.centerIn: parent
        width: Math.min(implicitWidth, chip.width - 32)
        spacing: 8
        Text {
            id: labelText
            width: Math.min(implicitWidth, 240)
            anchors.verticalCenter: parent.verticalCenter
            text: chip.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 16
            font.weight: Font.DemiBold
            color: chip.selected ? "white" : AppTheme.ink
        }
        Rectangle {
            visible: chip.openBill
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            radius: 10
            color: "white"
            Accessible.name: chip.openBillText
            Text {
                anchors.centerIn: parent
                text: "i"
                font.bold: true
                font.pixelSize: 13
                color: "#B45309"
            }
        }
        Text {
            visible: chip.draggableMark
            anchors.verticalCenter: parent.verticalCenter
            text: "\u2630"
            font.pixelSize: 14
            color: chip.selected ? "white" : AppTheme.muted
        }
    }
}
