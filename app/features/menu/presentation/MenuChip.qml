import QtQuick
import Quorvel.Kit
import Quorvel.Menu

// A rounded label that can be selected: filled with its colour when selected, white otherwise.
Rectangle {
    id: chip
    property string label: ""
    property bool selected: false
    property color colour: AppTheme.ink
    property bool enabled: true
    signal tapped()

    implicitWidth: text.implicitWidth + 28
    implicitHeight: 34
    radius: 14
    color: selected ? colour : "white"
    border.width: 1
    border.color: selected ? colour : AppTheme.outline
    opacity: enabled ? 1 : 0.6
    Accessible.role: Accessible.CheckBox
    Accessible.name: label
    Accessible.checked: selected

    Text {
        id: text
        anchors.centerIn: parent
        width: Math.min(implicitWidth, chip.width - 28)
        text: chip.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.family: AppTheme.fontFamily
        font.pixelSize: 14
        font.weight: Font.DemiBold
        color: chip.selected ? AppTheme.textOn(chip.colour) : AppTheme.ink
    }
    TapHandler {
        enabled: chip.enabled
        onTapped: chip.tapped()
    }
}
