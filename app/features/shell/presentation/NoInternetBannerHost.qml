import QtQuick
import Quorvel.Kit
import Quorvel

// "No internet connection" above the whole app while offline; the content keeps its slot, so
// the strip coming and going rebuilds nothing.
Item {
    id: host
    property bool offline: false
    default property alias content: slot.data

    ShellBanner {
        id: strip
        objectName: "noInternetBanner"
        visible: host.offline
        width: host.width
        colour: "#B45309"
        icon: "cloud_off"
        message: ShellTexts.noInternetConnection
    }
    Item {
        id: slot
        anchors.top: host.offline ? strip.bottom : host.top
        anchors.left: host.left
        anchors.right: host.right
        anchors.bottom: host.bottom
    }
}
