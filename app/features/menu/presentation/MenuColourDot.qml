import QtQuick

// A category's colour: 40 px across with 14 px after it when large, else 14 px with 12 after.
Item {
    id: dot
    property color colour: "#9CA3AF"
    property bool large: false
    readonly property real across: large ? 40 : 14

    implicitWidth: across + (large ? 14 : 12)
    implicitHeight: across
    Rectangle {
        width: dot.across
        height: dot.across
        radius: dot.across / 2
        color: dot.colour
    }
}
