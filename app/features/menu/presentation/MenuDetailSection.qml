import QtQuick
import Quorvel.Kit
import Quorvel.Menu

// One section of a MenuDetailPanel: a divider above 20 px of padding around the content.
Column {
    id: section
    default property alias content: holder.data
    width: parent ? parent.width : implicitWidth
    Rectangle { width: parent.width; height: 1; color: AppTheme.outline }
    Item {
        width: parent.width
        height: holder.childrenRect.height + 40
        Item {
            id: holder
            x: 20
            y: 20
            width: parent.width - 40
            height: childrenRect.height
        }
    }
}
