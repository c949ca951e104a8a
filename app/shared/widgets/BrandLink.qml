import QtQuick
import Quorvel.Kit

// Wraps the brand header. This build has no website link, so it shows its content unchanged.
Item {
    default property alias content: holder.data
    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height
    Item { id: holder; anchors.fill: parent }
}
