import QtQuick
import Quorvel.Kit

// A small rounded chip; teal when selected.
Rectangle {
    id: chip
    property string label: ""
    property bool selected: false
    property int labelWeight: Font.Bold
    signal tapped()

    implicitWidth: Math.max(44, text.implicitWidth + 28)
    implicitHeight: 38
    radius: 12
    color: selected ? AppTheme.overWhite(AppTheme.teal, 0.12) : "transparent"
    border.width: selected ? 2 : 1
    border.color: selected ? AppTheme.teal : AppTheme.outline
    Behavior on color { ColorAnimation { duration: 150 } }

    TapHandler { onTapped: chip.tapped() }
    Text {
        id: text
        anchors.centerIn: parent
        text: chip.label
        textFormat: Text.PlainText
        font.family: AppTheme.fontFamily
        font.pixelSize: 14
        font.weight: chip.labelWeight
        color: chip.selected ? AppTheme.teal : AppTheme.ink
    }
}
