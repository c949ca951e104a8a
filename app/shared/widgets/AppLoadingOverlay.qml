import QtQuick
import Quorvel.Kit

// Blocks its content while busy: a dim layer that takes every tap and key, with the loading
// panel on it. Not busy, the content alone, with every tap let through.
Item {
    id: root
    property bool busy: false
    property string message: ""
    default property alias content: holder.data

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
    }
    Rectangle {
        visible: root.busy
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.22)
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onWheel: function(wheel) { wheel.accepted = true }
        }
        Keys.onPressed: function(event) { event.accepted = true }
        focus: root.busy
        AppLoadingPanel { anchors.centerIn: parent; message: root.message }
    }
}
