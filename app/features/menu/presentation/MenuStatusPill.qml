import QtQuick
import Quorvel.Kit
import Quorvel.Menu

// "Active" in green or "Hidden" in amber, on the same colour at 12%.
Rectangle {
    id: pill
    property bool available: true
    property string text: ""
    readonly property color ink: available ? "#15803D" : "#B45309"

    width: label.implicitWidth + 20
    height: 26
    radius: 13
    color: Qt.rgba(ink.r, ink.g, ink.b, 0.12)
    Text {
        id: label
        anchors.centerIn: parent
        text: pill.text
        font.family: AppTheme.fontFamily; font.pixelSize: 12; font.weight: Font.DemiBold
        color: pill.ink
    }
}
